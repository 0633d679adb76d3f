// The desktop's keys on the real main screen, as the window feeds them: Esc closes the
// open add-product panel first and quits only when nothing is open; Ctrl+Q, Ctrl+W and
// every close request of the window quit; Tab, Shift+Tab, Enter, Space and the arrows
// reach the focus and the pages.
#include <gtest/gtest.h>

#include <cstring>

#include "pages/MainScreenFixture.h"
#include "platform/render/InputTranslator.h"
#include "platform/render/ViewMapping.h"

namespace vornik::pages::testing {
namespace {

using Outcome = render::InputTranslator::Outcome;

SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event WindowEvent(Uint8 which) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event QuitEvent() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  return e;
}

struct KeyCase {
  const char* name;
  bool panelOpen;
  SDL_Event event;
  Outcome outcome;
  bool panelOpenAfter;
};

class Keys : public MainScreenTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  Outcome Feed(const SDL_Event& event) {
    return translator.Handle(event, *runtime, render::ViewMapping::Fit(2400, 432, 960));
  }
  render::InputTranslator translator;
};

TEST_P(Keys, EscClosesThePanelFirstAndTheOthersQuit) {
  const KeyCase& c = GetParam();
  if (c.panelOpen) {
    Tap("toggleGroup/addPage_Toggle");
    Settle();
    Tap("addSlide/addPageButton");
    Settle();
    ASSERT_TRUE(manager->isOpen);
  }
  EXPECT_EQ(Feed(c.event), c.outcome);
  Settle();
  EXPECT_EQ(manager->isOpen, c.panelOpenAfter);
  if (c.panelOpen && !c.panelOpenAfter) {
    EXPECT_FLOAT_EQ(manager->GetParts().pageCreatorPanel->AnchoredPosition().y, -2400 - 350) << "slid out";
    EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Quit) << "the second Esc quits";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, Keys,
    ::testing::Values(KeyCase{"esc_on_the_main_screen", false, KeyDown(SDLK_ESCAPE), Outcome::Quit, false},
                      KeyCase{"esc_with_the_panel_open", true, KeyDown(SDLK_ESCAPE), Outcome::Input, false},
                      KeyCase{"ctrl_q", false, KeyDown(SDLK_q, KMOD_LCTRL), Outcome::Quit, false},
                      KeyCase{"ctrl_w_with_the_panel_open", true, KeyDown(SDLK_w, KMOD_RCTRL), Outcome::Quit, true},
                      KeyCase{"q_alone_is_no_quit", false, KeyDown(SDLK_q), Outcome::Ignored, false},
                      KeyCase{"window_close_request", true, WindowEvent(SDL_WINDOWEVENT_CLOSE), Outcome::Quit, true},
                      KeyCase{"quit_request", false, QuitEvent(), Outcome::Quit, false}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

class WindowKeys : public MainScreenTest {
 protected:
  Outcome Feed(const SDL_Event& event) {
    return translator.Handle(event, *runtime, render::ViewMapping::Fit(2400, 432, 960));
  }
  std::string Focused() const {
    const ui::Element* e = runtime->Input().FocusedControl();
    return e != nullptr ? e->Name() : "none";
  }
  render::InputTranslator translator;
};

TEST_F(WindowKeys, TabEnterSpaceAndArrowsReachTheFocusAndThePages) {
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Focused(), "addPageButton");
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB, KMOD_LSHIFT)), Outcome::Input);
  EXPECT_EQ(Focused(), "addPage_Toggle") << "Shift+Tab goes back round to the last";
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Feed(KeyDown(SDLK_KP_ENTER)), Outcome::Input);
  Settle();
  ASSERT_TRUE(manager->isOpen) << "Enter pressed the plus";
  EXPECT_EQ(Feed(KeyDown(SDLK_RETURN)), Outcome::Ignored) << "the plus is under the panel now";

  while (Focused() != "agbToggle") ASSERT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Feed(KeyDown(SDLK_SPACE)), Outcome::Input);
  EXPECT_TRUE(manager->GetParts().agbToggle->IsOn());
  EXPECT_EQ(Feed(KeyDown(SDLK_LEFT)), Outcome::Ignored) << "the panel covers the add slide";
  EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Input);
  Settle();
  EXPECT_FALSE(manager->isOpen);

  AddProduct("VX1001");
  ASSERT_EQ(Feed(KeyDown(SDLK_RIGHT)), Outcome::Input);
  Settle();
  EXPECT_TRUE(manager->GetParts().addPage_Toggle->IsOn()) << "past the last page: the add slide";
  EXPECT_EQ(Feed(KeyDown(SDLK_RIGHT)), Outcome::Ignored);
  ASSERT_EQ(Feed(KeyDown(SDLK_LEFT)), Outcome::Input);
  Settle();
  EXPECT_TRUE(manager->allToggles.at(0)->IsOn());
}

}  // namespace
}  // namespace vornik::pages::testing
