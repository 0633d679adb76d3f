// The add-product panel: opening and closing, the duplicate check and its display, the
// create button's state, and what creating a page does to the panel and the strip.

#include <functional>
#include <ostream>

#include "MainScreenFixture.h"
#include "platform/log/Log.h"
#include "screens/Theme.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

// Drives the add-product panel through taps and typed text, and reads the outcome from the page
// manager and its parts. The fixture's helpers bring the panel up and replace the entry; from
// there the tests follow the path of a user: enter a number, check it, accept the terms, create
// the page. An acceptance holds for the text it was given to, so an edit calls for a new check
// before a page can be created. Animated values are read after Seconds for a point in or just past
// an animation, and after Settle for the resting state.
constexpr ui::Color Taken = ui::Color::Rgba8(233, 200, 34);

class AddProductPanel : public MainScreenTest {
 protected:
  // The button that opens the panel sits on the add slide, so that slide is brought in first when
  // its toggle is off. A failed ASSERT_TRUE returns from this helper alone; the calling test goes
  // on.
  void OpenPanel() {
    if (!manager->GetParts().addPage_Toggle->IsOn()) {
      Tap("toggleGroup/addPage_Toggle");
      Settle();
    }
    Tap("addSlide/addPageButton");
    Settle();
    ASSERT_TRUE(manager->isOpen());
  }

  // Clears the field first so that nothing of the previous entry stays in front of the new one.
  // For an empty text the cleared field itself is the entry.
  void Enter(const std::string& text) {
    manager->GetParts().serialInput->SetText("");
    if (!text.empty()) TypeSerial(text);
  }

  float PanelY() const { return manager->GetParts().pageCreatorPanel->AnchoredPosition().y; }
  float PanelAlpha() const { return manager->GetParts().pageCreatorPanelAlpha->Alpha(); }
  bool CreateEnabled() const { return manager->GetParts().createButton->Interactable(); }
  // Scale of the result symbol: (0, 0) while it is hidden, (1, 1) once it has bounced in.
  ui::Vec2 SymbolScale() const { return manager->GetParts().checkImageInner->GetElement().Scale(); }
};

// A screen height and the y at which the open panel must rest. 2410 / -20 is -120.5 and gives
// -120, 2430 / -20 is -121.5 and gives -121; rounding down would give -121 and -122.
struct HeightCase {
  const char* name;
  int height;
  float open;  // H / (-20), truncated toward zero
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's bytes.
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class PanelPositions : public AddProductPanel, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PanelPositions, PanelOpensAndClosesAtItsPositions) {
  const HeightCase& c = GetParam();
  Build(c.height);
  // The closed panel rests 350 beyond the full height: -2750 for 2400, -2270 for 1920.
  const float closed = static_cast<float>(-c.height - 350);
  EXPECT_FLOAT_EQ(PanelY(), closed);
  EXPECT_FLOAT_EQ(PanelAlpha(), 0);
  EXPECT_FALSE(manager->isOpen());
  EXPECT_FALSE(CreateEnabled());
  EXPECT_TRUE(manager->GetParts().checkButton->Interactable());

  // Leftover text is planted in both fields, so the expectations after the tap can pass only if
  // opening clears them.
  manager->GetParts().check_feedback->SetText("old");
  manager->GetParts().serialInput->SetText("old");
  manager->CheckPageCount();
  Settle();
  Tap("addSlide/addPageButton");
  EXPECT_TRUE(manager->isOpen());
  EXPECT_EQ(manager->GetParts().check_feedback->GetText(), " ");
  EXPECT_EQ(manager->GetParts().serialInput->GetText(), "");
  // Partway through the opening the panel must lie strictly between its two resting positions,
  // which rules out a jump straight to the end.
  Seconds(0.2f);
  EXPECT_GT(PanelY(), closed);
  EXPECT_LT(PanelY(), c.open);
  Settle();
  EXPECT_FLOAT_EQ(PanelY(), c.open);
  EXPECT_FLOAT_EQ(PanelAlpha(), 1);

  Tap("pageCreatorPanel/closeButton");
  // The open flag drops with the tap itself; position and alpha reach their closed values only
  // after the animation.
  EXPECT_FALSE(manager->isOpen());
  Settle();
  EXPECT_FLOAT_EQ(PanelY(), closed);
  EXPECT_FLOAT_EQ(PanelAlpha(), 0);
  // A plain close leaves the strip where it is.
  ExpectStrip(-1);
}

// The first two heights divide by 20 without a remainder; the last two leave a half and so pin the
// direction of the rounding.
INSTANTIATE_TEST_SUITE_P(AddProductPanel, PanelPositions,
                         ::testing::Values(HeightCase{"height_2400", 2400, -120}, HeightCase{"height_1920", 1920, -96},
                                           HeightCase{"height_2410_truncates", 2410, -120},
                                           HeightCase{"height_2430_truncates_toward_zero", 2430, -121}),
                         vornik::testing::ByName{});

// An entry is refused when it is a substring of a known number, with case respected. "1234" lies
// inside "AB1234" and is refused; "AB12345" merely contains a known number and "ab1234" differs in
// case, so both pass. The empty string is part of every string and is refused as well.
TEST_F(AddProductPanel, CheckRefusesEveryNumberThatIsPartOfAKnownOne) {
  AddProduct("AB1234");
  AddProduct("XY9");
  OpenPanel();
  struct Case {
    const char* entry;
    bool accepted;
  };
  const Case cases[] = {
      {"1234", false},   {"AB12", false}, {"AB1234", false}, {"XY9", false},
      {"AB12345", true}, {"", false},     {"ab1234", true},  {"Y", false},
  };
  // The entries share one panel, so each check must also replace the text, sprite and colours that
  // the previous one left.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entry '") + c.entry + "'");
    Enter(c.entry);
    // Created per entry and after the typing, so the counts below cover this one check.
    LogCapture log;
    Tap("pageCreatorPanel/bodyScroll/body/checkButton");
    const std::string number = c.entry;
    EXPECT_EQ(manager->currentSerialNumber(), number);
    EXPECT_EQ(manager->isSerialAccepted(), c.accepted);
    EXPECT_EQ(manager->isAvailible(), c.accepted);
    // Every check writes each known number, once, in page order.
    EXPECT_EQ(log.Count("AB1234"), 1u);
    EXPECT_EQ(log.Count("XY9"), 1u);
    if (c.accepted) {
      EXPECT_EQ(manager->GetParts().check_feedback->GetText(), "Seriennummer '" + number + "' ist verfügbar.");
      EXPECT_EQ(manager->GetParts().checkImageInner->GetSprite().path, "Sprites/check_ok");
      EXPECT_EQ(manager->GetParts().checkImage->GetColor(), screens::theme::Success);
      EXPECT_EQ(manager->GetParts().checkImageInner->GetColor(), screens::theme::Success);
    } else {
      // With pages present, the empty entry gets this text too, with nothing between the quotes.
      EXPECT_EQ(manager->GetParts().check_feedback->GetText(),
                "Du hast das Produkt mit dieser Seriennummer '" + number + "' bereits hinzugefügt.");
      EXPECT_EQ(manager->GetParts().checkImageInner->GetSprite().path, "Sprites/check_taken");
      EXPECT_EQ(manager->GetParts().checkImage->GetColor(), Taken);
      EXPECT_EQ(manager->GetParts().checkImageInner->GetColor(), Taken);
    }
    // The result's 0.3 s fill replaces the slow one at once; the symbol bounces in.
    EXPECT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 0);
    EXPECT_EQ(SymbolScale(), (ui::Vec2{0, 0}));
    // Just past the 0.3 s fill, so both the fill and the bounce must have reached their end.
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 1);
    EXPECT_EQ(SymbolScale(), (ui::Vec2{1, 1}));
  }
}

// Nothing typed is never available, also before the first page (with pages, the table
// above shows the substring rule calling it taken): a page without a number could not be
// stored and would be gone after a restart.
TEST_F(AddProductPanel, AnEmptyEntryIsNeverAvailable) {
  OpenPanel();
  // With the terms accepted, the refused check is what must keep the create button off below.
  if (!manager->GetParts().agbToggle->IsOn()) Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
  Tap("pageCreatorPanel/bodyScroll/body/checkButton");
  EXPECT_FALSE(manager->isSerialAccepted());
  EXPECT_FALSE(manager->isAvailible());
  EXPECT_EQ(manager->GetParts().check_feedback->GetText(), PageManager::EmptySerialText);
  EXPECT_EQ(manager->GetParts().checkImageInner->GetSprite().path, "Sprites/check_taken");
  EXPECT_FALSE(manager->GetParts().createButton->Interactable());
  Seconds(0.35f);
  EXPECT_TRUE(manager->allPageViews.empty()) << "no page was made";
}

// Create is enabled while two conditions hold together: the terms are on and the current text has
// been accepted. The steps share one panel and build on each other. A tap on the terms flips the
// toggle rather than setting it, so adding or dropping one such step inverts the ones after it;
// hence the forced start with the terms off.
TEST_F(AddProductPanel, CreateButtonFollowsEditsChecksAndTheTerms) {
  AddProduct("KNOWN7");
  OpenPanel();
  if (manager->GetParts().agbToggle->IsOn()) Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
  ASSERT_FALSE(manager->GetParts().agbToggle->IsOn());
  // These two wrap their argument in an action for later, so nothing is typed or tapped while the
  // table is being built.
  auto type = [this](const char* text) { return [this, text] { TypeSerial(text); }; };
  auto tap = [this](const char* path) { return [this, path] { Tap(path); }; };
  struct Step {
    const char* name;
    std::function<void()> action;
    bool createEnabled;
  };
  // An edit revokes the acceptance, and switching the terms off and on does not bring it back. A
  // check made with the terms off is remembered, so switching them on is then enough to enable the
  // button.
  const Step steps[] = {
      {"type a new number", [this] { TypeSerial("Q1"); }, false},
      {"terms on, not checked yet", tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"), false},
      {"check accepts", tap("pageCreatorPanel/bodyScroll/body/checkButton"), true},
      {"edit the number", type("2"), false},
      {"terms off", tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"), false},
      {"terms on again, still unchecked", tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"), false},
      {"check again", tap("pageCreatorPanel/bodyScroll/body/checkButton"), true},
      {"terms off disables", tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"), false},
      {"check with terms off", tap("pageCreatorPanel/bodyScroll/body/checkButton"), false},
      {"terms on enables", tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"), true},
      {"a known number", [this] { Enter("KNOWN"); }, false},
      {"check refuses", tap("pageCreatorPanel/bodyScroll/body/checkButton"), false},
      {"terms off and on",
       [this] {
         Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
         Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    EXPECT_EQ(CreateEnabled(), step.createEnabled);
    EXPECT_TRUE(manager->GetParts().checkButton->Interactable());
  }
  EXPECT_EQ(manager->currentSerialNumber(), "KNOWN");
  // A press on the disabled create button creates nothing.
  Tap("pageCreatorPanel/bodyScroll/body/createButton");
  Settle();
  // The one view is that of KNOWN7, added at the start.
  EXPECT_EQ(manager->allPageViews.size(), 1u);
  EXPECT_TRUE(manager->isOpen());
}

TEST_F(AddProductPanel, EditingClearsTheAcceptanceAndTheFeedback) {
  OpenPanel();
  TypeSerial("Z9");
  Tap("pageCreatorPanel/bodyScroll/body/checkButton");
  ASSERT_TRUE(manager->isSerialAccepted());
  // The field is tapped again after the check button so that the Backspace goes to the entry.
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  runtime->Input().Backspace();
  EXPECT_FALSE(manager->isSerialAccepted());
  EXPECT_EQ(manager->currentSerialNumber(), "Z");
  EXPECT_EQ(manager->GetParts().check_feedback->GetText(), " ");
}

// Creating works in two stages. The page and its place in the strip exist as soon as the button is
// tapped, while the entry, the check display and the feedback are reset once the panel has
// finished closing. isClose() is true during that stretch and false again afterwards.
TEST_F(AddProductPanel, CreatingClosesAndResetsThePanelAndShowsTheNewPage) {
  AddProduct("FIRST1");
  OpenPanel();
  TypeSerial("SECOND2");
  Tap("pageCreatorPanel/bodyScroll/body/checkButton");
  if (!manager->GetParts().agbToggle->IsOn()) Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
  // Lets the fill reach 1, so that the 0 expected at the end proves a reset and not a fill that
  // never ran.
  Seconds(0.35f);
  ASSERT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 1);
  ASSERT_TRUE(CreateEnabled());

  Tap("pageCreatorPanel/bodyScroll/body/createButton");
  ASSERT_EQ(manager->allPageViews.size(), 2u);
  ExpectAligned();
  // The new page, index 1 behind FIRST1, is in place without waiting for an animation.
  EXPECT_FLOAT_EQ(ViewX(1), 0);
  EXPECT_TRUE(manager->isClose());
  EXPECT_FALSE(manager->isOpen());
  // Until the panel has closed, it keeps its state.
  Seconds(0.2f);
  EXPECT_EQ(manager->GetParts().serialInput->GetText(), "SECOND2");
  EXPECT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 1);

  Settle();
  EXPECT_FALSE(manager->isClose());
  EXPECT_FALSE(manager->isOpen());
  EXPECT_FLOAT_EQ(PanelY(), -2400.0f - 350.0f);
  EXPECT_FLOAT_EQ(PanelAlpha(), 0);
  EXPECT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 0);
  EXPECT_EQ(SymbolScale(), (ui::Vec2{0, 0}));
  EXPECT_EQ(manager->GetParts().serialInput->GetText(), "");
  EXPECT_EQ(manager->GetParts().check_feedback->GetText(), " ");
  EXPECT_FALSE(CreateEnabled());
  Settle();
  EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), W);
  ExpectStrip(1);
}

// The reset belongs to creating, not to closing: after a plain close the fill and the symbol still
// show the result, and the strip stays on the add slide.
TEST_F(AddProductPanel, PlainCloseKeepsTheCheckResult) {
  OpenPanel();
  TypeSerial("R5");
  Tap("pageCreatorPanel/bodyScroll/body/checkButton");
  Settle();
  Tap("pageCreatorPanel/closeButton");
  Settle();
  EXPECT_FLOAT_EQ(manager->GetParts().checkImage->FillAmount(), 1);
  EXPECT_EQ(SymbolScale(), (ui::Vec2{1, 1}));
  EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), 0);
  EXPECT_TRUE(manager->allPageViews.empty());
}

}  // namespace
}  // namespace vornik::pages::testing
