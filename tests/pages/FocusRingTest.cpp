// The focus ring on the real main screen, drawn offscreen: around a keyboard-focused
// control the ring's pixels differ from the same pixels without focus by a contrast of
// at least 3:1 all around the control (a band two pixels wide at least), whatever lies
// around it; a tapped input shows no ring; moving the focus leaves nothing behind.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "MainScreenFixture.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Accessible.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

using Key = ui::InputDispatcher::Key;

double Luminance(render::Rgba c) {
  auto linear = [](std::uint8_t v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(render::Rgba a, render::Rgba b) {
  double la = Luminance(a);
  double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using Pixels = std::vector<render::Rgba>;

enum class State { AddSlide, Panel, Dashboard };

struct RingCase {
  const char* name;
  State state;
  const char* control;  // the label's start in the focus order
};
void PrintTo(const RingCase& c, std::ostream* out) { *out << c.name; }

class FocusRing : public MainScreenTest, public ::testing::WithParamInterface<RingCase> {
 protected:
  FocusRing() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  Pixels Draw() {
    renderer.RenderFull(runtime->Root());
    Pixels out;
    out.reserve(static_cast<std::size_t>(renderer.Width() * renderer.Height()));
    for (int y = 0; y < renderer.Height(); ++y) {
      for (int x = 0; x < renderer.Width(); ++x) out.push_back(renderer.PixelAt(x, y));
    }
    return out;
  }
  void Reach(State state) {
    if (state == State::Panel) {
      Tap("addSlide/addPageButton");
      Settle();
    } else if (state == State::Dashboard) {
      AddProduct("VX1001");
    }
  }
  ui::Element* InOrder(const std::string& label) const {
    for (ui::Element* e : runtime->Input().FocusOrder()) {
      if ((e->Name() + " \"" + ui::AccessibleName(*e) + "\"").starts_with(label)) return e;
    }
    return nullptr;
  }
  // Pixels of the band `from`..`to` pixels outside the control's bounds (output pixels).
  template <class F>
  void ForBand(const ui::Element& control, int from, int to, F f) const {
    ui::Rect b = control.WorldBounds();
    const int x0 = static_cast<int>(std::round(b.x));
    const int x1 = static_cast<int>(std::round(b.x + b.width));
    const int y0 = renderer.Height() - static_cast<int>(std::round(b.y + b.height));
    const int y1 = renderer.Height() - static_cast<int>(std::round(b.y));
    for (int y = y0 - to; y < y1 + to; ++y) {
      for (int x = x0 - to; x < x1 + to; ++x) {
        const bool inside = x >= x0 - from && x < x1 + from && y >= y0 - from && y < y1 + from;
        if (inside || x < 0 || y < 0 || x >= renderer.Width() || y >= renderer.Height()) continue;
        f(static_cast<std::size_t>(y * renderer.Width() + x));
      }
    }
  }

  render::OffscreenRenderer renderer{2400, 1};
};

TEST_P(FocusRing, StandsOutFromWhatSurroundsTheControl) {
  Reach(GetParam().state);
  ui::Element* control = InOrder(GetParam().control);
  ASSERT_NE(control, nullptr);
  const Pixels unfocused = Draw();
  runtime->Input().FocusControl(control, true);
  const Pixels focused = Draw();
  int changed = 0;
  int band = 0;
  ForBand(*control, 0, 9, [&](std::size_t i) {
    ++band;
    if (Contrast(focused[i], unfocused[i]) >= 3) ++changed;
  });
  // At least a band of two pixels all around the control shows the ring at 3:1.
  ui::Rect b = control->WorldBounds();
  const int twoPixelBand = static_cast<int>(2 * 2 * (b.width + b.height + 4));
  EXPECT_GE(changed, twoPixelBand) << changed << " of " << band << " ring pixels";
  // Nothing but the ring changed: the control itself is drawn as before.
  int differing = 0;
  for (std::size_t i = 0; i < focused.size(); ++i) differing += focused[i] == unfocused[i] ? 0 : 1;
  EXPECT_LE(differing, band) << "only the ring's pixels differ";
}

INSTANTIATE_TEST_SUITE_P(MainScreen, FocusRing,
                         ::testing::Values(RingCase{"plus on the add slide", State::AddSlide, "addPageButton"},
                                           RingCase{"page dot in the indicator row", State::AddSlide, "addPage_Toggle"},
                                           RingCase{"blue button on the panel", State::Panel, "checkButton"},
                                           RingCase{"text input on the panel", State::Panel, "serialInput"},
                                           RingCase{"tile on the dashboard", State::Dashboard,
                                                    "generellButton \"Mein Auto,"},
                                           RingCase{"button inside a tile", State::Dashboard, "fuelButton"}),
                         vornik::testing::ByName{});

TEST_F(FocusRing, ATappedInputShowsItsCaretAndNoRing) {
  Tap("addSlide/addPageButton");
  Settle();
  const Pixels before = Draw();
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  ASSERT_EQ(runtime->Input().FocusedControl(), &At("pageCreatorPanel/bodyScroll/body/serialInput"));
  const Pixels after = Draw();
  int changed = 0;
  ForBand(At("pageCreatorPanel/bodyScroll/body/serialInput"), 1, 9,
          [&](std::size_t i) { changed += after[i] == before[i] ? 0 : 1; });
  EXPECT_EQ(changed, 0);
}

// Partial redraws (what the window and the headless app draw every frame) give the same
// pixels as a full redraw while the focus moves and goes.
TEST_F(FocusRing, MovingTheFocusRedrawsWhereTheRingWasAndIs) {
  AddProduct("VX1001");
  renderer.Render(runtime->Root());
  auto partialEqualsFull = [this](const char* step) {
    renderer.Render(runtime->Root());
    Pixels partial;
    for (int y = 0; y < renderer.Height(); ++y) {
      for (int x = 0; x < renderer.Width(); ++x) partial.push_back(renderer.PixelAt(x, y));
    }
    EXPECT_EQ(partial, Draw()) << step;
  };
  for (int i = 0; i < 3; ++i) {
    runtime->Input().KeyDown(Key::Tab);
    partialEqualsFull("tab");
  }
  runtime->Input().KeyDown(Key::Tab, true);
  partialEqualsFull("shift+tab");
  runtime->Input().FocusControl(nullptr, false);
  partialEqualsFull("no focus");
}

}  // namespace
}  // namespace vornik::pages::testing
