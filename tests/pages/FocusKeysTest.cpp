// The keyboard on the real main screen: which controls Tab reaches in each state of the
// screen and in which order, what Enter and Space press, and how the arrow keys move
// between pages (by the swipe's rules, and not through a panel that covers the page).

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/Box.h"
#include "MainScreenFixture.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/ScrollView.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

using Key = ui::InputDispatcher::Key;

// A control of an order as "element-name \"accessible name\"": tiles share their element
// names and differ by what they say.
std::string Label(const ui::Element& e) { return e.Name() + " \"" + ui::AccessibleName(e) + "\""; }

class KeyboardTest : public MainScreenTest {
 protected:
  std::vector<std::string> Order() const {
    std::vector<std::string> labels;
    for (ui::Element* e : runtime->Input().FocusOrder()) labels.push_back(Label(*e));
    return labels;
  }
  // The control of the current order whose label starts with `label`.
  ui::Element& InOrder(const std::string& label) const {
    for (ui::Element* e : runtime->Input().FocusOrder()) {
      if (Label(*e).starts_with(label)) return *e;
    }
    ADD_FAILURE() << label << " is not in the focus order";
    return *screen;
  }
  bool Press(Key key, bool shift = false) { return runtime->Input().KeyDown(key, shift); }
  std::string FocusedLabel() const {
    const ui::Element* focused = runtime->Input().FocusedControl();
    return focused != nullptr ? Label(*focused) : "none";
  }
  void OpenPanel() {
    Tap("addSlide/addPageButton");
    Settle();
    ASSERT_TRUE(manager->isOpen());
  }
};

// ---- the order in each state of the screen ----

enum class State { AddSlide, AddProductPanel, Dashboard, TileCreatorSheet, CarPanel };

struct OrderCase {
  const char* name;
  State state;
  std::vector<std::string> order;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class FocusOrder : public KeyboardTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  void Reach(State state) {
    switch (state) {
      case State::AddSlide:
        return;
      case State::AddProductPanel:
        OpenPanel();
        TypeSerial("VX1001");
        Tap("pageCreatorPanel/bodyScroll/body/checkButton");
        Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle");
        Settle();
        ASSERT_TRUE(manager->GetParts().createButton->Interactable());
        return;
      case State::Dashboard:
        AddProduct("VX1001");
        return;
      case State::TileCreatorSheet:
        AddProduct("VX1001");
        dashboard::BoxManager::allBoxManagers.at(0)->BoxCreator();
        Settle();
        return;
      case State::CarPanel:
        AddProduct("VX1001");
        Tap(InOrder("generellButton \"Mein Auto,"));
        Settle();
        return;
    }
  }
};

TEST_P(FocusOrder, TabReachesWhatATapCanInReadingOrder) {
  const OrderCase& c = GetParam();
  Reach(c.state);
  EXPECT_EQ(Order(), c.order);
  // Tab walks exactly that order and comes round to its start; Shift+Tab walks it back.
  std::vector<std::string> forward;
  for (std::size_t i = 0; i <= c.order.size(); ++i) {
    Press(Key::Tab);
    forward.push_back(FocusedLabel());
  }
  std::vector<std::string> expected = c.order;
  expected.push_back(c.order.front());
  EXPECT_EQ(forward, expected);
  Press(Key::Tab, true);
  EXPECT_EQ(FocusedLabel(), c.order.back()) << "Shift+Tab from the first goes to the last";
  Press(Key::Tab, true);
  EXPECT_EQ(FocusedLabel(), c.order[c.order.size() - 2]);
  EXPECT_TRUE(runtime->Input().FocusVisible());
}

INSTANTIATE_TEST_SUITE_P(
    MainScreen, FocusOrder,
    ::testing::Values(
        // The closed panel below the screen and its faded controls are out of reach.
        OrderCase{"add slide",
                  State::AddSlide,
                  {"addPageButton \"Produkt hinzufügen\"", "addPage_Toggle \"Seite: Produkt hinzufügen\""}},
        // The panel covers the add slide and the indicator row: only its own controls.
        OrderCase{"add-product panel",
                  State::AddProductPanel,
                  {"closeButton \"Schließen\"", "serialInput \"Seriennummer\"", "checkButton \"Prüfen\"",
                   "agbToggle \"Ich akzeptiere die Nutzungsbedingungen.\"", "createButton \"Produkt anlegen\""}},
        // The tiles in view row by row (the fuel tile's button after its tile), then the
        // indicator row; the add slide behind the page is covered, and so is the
        // navigation tile, beneath the indicator band at the page's top.
        OrderCase{"dashboard",
                  State::Dashboard,
                  {"editButton \"Bearbeiten\"", "generellButton \"Tank groß, 0/750 km\"", "fuelButton \"Tankstellen\"",
                   "generellButton \"Mein Auto, 0 km, 120, 0 km/h, 0 l\"", "generellButton \"Score, 0, Punkte\"",
                   "PageIndicator \"Seite 1 von 1\"", "addPage_Toggle \"Seite: Produkt hinzufügen\""}},
        // The sheet covers the tiles; the header above it and the indicator row stay.
        // The sheet and its scrim cover the whole page and the indicator row steps aside.
        OrderCase{
            "tile creator sheet",
            State::TileCreatorSheet,
            {"closeSheetButton \"Schließen\"", "premadeButton_0 \"Navigation\"", "premadeButton_1 \"Dein Auto\"",
             "premadeButton_2 \"Unterhaltung\"", "premadeButton_3 \"Tank klein\"", "premadeButton_4 \"Status\"",
             "premadeButton_5 \"Vornik Score\"", "premadeButton_6 \"Karte & Termine\"", "premadeButton_7 \"Tank groß\"",
             "premadeButton_8 \"E-Fuel\"", "customButton \"Eigene Kachel\"", "randomButton \"Zufällige Kachel\""}},
        OrderCase{
            "car panel",
            State::CarPanel,
            {"closeButton \"Schließen\"", "Inspektion \"Inspektion\"", "Bremsen \"Bremsen\"", "AdBlue \"AdBlue\"",
             "Ölwechsel \"Ölwechsel\"", "Wartung \"Wartung\"", "Garantie \"Garantie\"", "historyButton \"Verlauf\""}}),
    vornik::testing::ByName{});

// ---- focus by pointer and keyboard ----

TEST_F(KeyboardTest, ATappedInputKeepsItsPlaceInTheOrderWithoutARingAndATapElsewhereEndsTheFocus) {
  OpenPanel();
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  EXPECT_EQ(FocusedLabel(), "serialInput \"Seriennummer\"");
  EXPECT_FALSE(runtime->Input().FocusVisible()) << "the caret shows a tapped input";
  EXPECT_EQ(ui::StateWords(ui::StateOf(At("pageCreatorPanel/bodyScroll/body/serialInput"))), "focused");
  Press(Key::Tab);
  EXPECT_EQ(FocusedLabel(), "checkButton \"Prüfen\"");
  EXPECT_TRUE(runtime->Input().FocusVisible());
  EXPECT_EQ(runtime->Input().Focused(), nullptr) << "typing no longer goes to the input";
  runtime->Input().TypeText("x");
  EXPECT_EQ(manager->GetParts().serialInput->GetText(), "");
  Tap("pageCreatorPanel/title");
  EXPECT_EQ(FocusedLabel(), "none");
  EXPECT_FALSE(runtime->Input().FocusVisible());
}

// ---- Enter and Space ----

struct ActivationCase {
  const char* name;
  Key key;
};
void PrintTo(const ActivationCase& c, std::ostream* out) { *out << c.name; }

class Activation : public KeyboardTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(Activation, PressesTheFocusedButtonAndTogglesTheFocusedToggle) {
  const Key key = GetParam().key;
  Press(Key::Tab);
  ASSERT_EQ(FocusedLabel(), "addPageButton \"Produkt hinzufügen\"");
  EXPECT_TRUE(Press(key));
  Settle();
  EXPECT_TRUE(manager->isOpen()) << "the plus opened the panel";
  EXPECT_EQ(FocusedLabel(), "closeButton \"Schließen\"") << "the focus moved into the panel";
  EXPECT_TRUE(runtime->Input().FocusVisible());
  // The plus is under the panel: focused there from code, the key does not press it blind
  // (that would close the panel).
  ui::Element& plus = At("addSlide/addPageButton");
  runtime->Input().FocusControl(&plus, true);
  EXPECT_FALSE(Press(key));
  Settle();
  EXPECT_TRUE(manager->isOpen());

  ui::Toggle& terms = *manager->GetParts().agbToggle;
  while (FocusedLabel() != "agbToggle \"Ich akzeptiere die Nutzungsbedingungen.\"") ASSERT_TRUE(Press(Key::Tab));
  EXPECT_TRUE(Press(key));
  EXPECT_TRUE(terms.IsOn());
  EXPECT_TRUE(Press(key));
  EXPECT_FALSE(terms.IsOn());
}

INSTANTIATE_TEST_SUITE_P(Keys, Activation,
                         ::testing::Values(ActivationCase{"enter", Key::Enter}, ActivationCase{"space", Key::Space}),
                         vornik::testing::ByName{});

TEST_F(KeyboardTest, EnterSubmitsAFocusedInputAndSpaceLeavesItToTheTypedText) {
  OpenPanel();
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  std::string submitted = "-";
  manager->GetParts().serialInput->OnSubmit.Add([&](const std::string& text) { submitted = text; });
  runtime->Input().TypeText("VX 1");
  EXPECT_FALSE(Press(Key::Space));
  EXPECT_EQ(manager->GetParts().serialInput->GetText(), "VX 1");
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(submitted, "VX 1");
}

TEST_F(KeyboardTest, WithNothingFocusedEnterAndSpacePressNothing) {
  EXPECT_FALSE(Press(Key::Enter));
  EXPECT_FALSE(Press(Key::Space));
  Settle();
  EXPECT_FALSE(manager->isOpen());
}

// ---- Up and Down scroll ----

TEST_F(KeyboardTest, DownScrollsTheDashboardSoTabReachesTheTilesBelowAndUpScrollsBack) {
  AddProduct("VX1001");
  Settle();
  const std::vector<std::string> top = Order();
  const ui::ScrollView& scroll = *manager->allPageViews.at(0)->Find("pageScroll")->GetScrollView();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Press(Key::Down));
  EXPECT_FLOAT_EQ(scroll.Offset(), std::min(3 * ui::InputDispatcher::ScrollKeyStep, scroll.Range()));
  Settle();
  const std::vector<std::string> scrolled = Order();
  std::vector<std::string> cameIntoView;
  for (const std::string& label : scrolled) {
    if (std::find(top.begin(), top.end(), label) == top.end()) cameIntoView.push_back(label);
  }
  EXPECT_FALSE(cameIntoView.empty()) << "tiles below the first screen came into reach";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Press(Key::Up));
  Settle();
  EXPECT_FLOAT_EQ(scroll.Offset(), 0);
  EXPECT_EQ(Order(), top);
  // An input with the focus keeps the keys for itself.
  Tap("toggleGroup/addPage_Toggle");
  Settle();
  OpenPanel();
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  EXPECT_FALSE(Press(Key::Down));
}

// ---- arrows between pages ----

// Each row: the key and where the strip stands after it (-1: the add slide), beginning on
// the first of two pages. The rows run in order; a swipe would go the same way.
struct PageStep {
  Key key;
  int inView;
  bool acted;
};

TEST_F(KeyboardTest, ArrowKeysMoveBetweenPagesAsSwipesDo) {
  AddProduct("VX1001");
  AddProduct("VX2002");
  Press(Key::Left);
  Settle();
  ExpectStrip(0);
  const PageStep steps[] = {
      {Key::Left, 0, false},                            // nothing before the first page, as for a swipe
      {Key::Right, 1, true},   {Key::Right, -1, true},  // past the last page: the add slide
      {Key::Right, -1, false},                          // nothing after the add slide
      {Key::Left, 1, true},    {Key::Left, 0, true},
  };
  int row = 0;
  for (const PageStep& step : steps) {
    SCOPED_TRACE("row " + std::to_string(row++));
    EXPECT_EQ(Press(step.key), step.acted);
    Settle();
    ExpectStrip(step.inView);
  }
}

// An open panel takes the input: opened by the keyboard, the focus moves into it with its
// ring and nothing beneath it (the header's "Bearbeiten", the tiles, the page indicators)
// takes a tap, Tab or Enter; closed, the focus goes back to the control that opened it.
// Each panel of a page, opened from its tile or button.
TEST_F(KeyboardTest, AnOpenPanelTakesTheInputAndTheFocusGoesInAndBack) {
  struct Case {
    const char* name;
    const char* opener;  // the label of the control that opens it
    const char* panel;   // the panel below the page
  };
  const Case cases[] = {
      {"car panel", "generellButton \"Mein Auto,", "car_content_view"},
      {"fuel panel", "fuelButton \"Tankstellen\"", "fuel_content_view"},
  };
  AddProduct("VX1001");
  ui::Element& page = dashboard::BoxManager::allBoxManagers.at(0)->GetElement();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Element& opener = InOrder(c.opener);
    runtime->Input().FocusControl(&opener, true);
    ASSERT_TRUE(Press(Key::Enter));
    Settle();
    const ui::Element* panel = page.Find(c.panel);
    ASSERT_NE(panel, nullptr);
    const ui::Element* focused = runtime->Input().FocusedControl();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(panel->IsAncestorOf(*focused)) << "focus on " << FocusedLabel();
    EXPECT_TRUE(runtime->Input().FocusVisible());
    for (ui::Element* control : runtime->Input().FocusOrder()) {
      EXPECT_TRUE(panel->IsAncestorOf(*control)) << Label(*control) << " beneath the panel is in the order";
    }
    Tap(*page.Find("headerRow/editButton"));
    Settle();
    EXPECT_FALSE(dashboard::Box::edit) << "\"Bearbeiten\" beneath the panel took a tap";
    EXPECT_EQ(runtime->Input().ControlAt({540, 90}), nullptr) << "the page indicators beneath the panel";

    EXPECT_TRUE(runtime->Input().Back());
    Settle();
    EXPECT_EQ(runtime->Input().FocusedControl(), &opener) << "back on the opener, not " << FocusedLabel();
    EXPECT_TRUE(runtime->Input().FocusVisible());
  }
}

TEST_F(KeyboardTest, ArrowKeysDoNotMoveThePagesUnderAPanelNorWhileTyping) {
  AddProduct("VX1001");
  Tap(InOrder("generellButton \"Mein Auto,"));
  Settle();
  Press(Key::Right);
  Settle();
  ExpectStrip(0);
  Tap(InOrder("closeButton \"Schließen\""));
  Settle();

  Tap("toggleGroup/addPage_Toggle");
  Settle();
  OpenPanel();
  EXPECT_FALSE(Press(Key::Left)) << "the add-product panel covers the add slide";
  Settle();
  ExpectStrip(-1);
  EXPECT_TRUE(manager->isOpen());
  Tap("pageCreatorPanel/bodyScroll/body/serialInput");
  EXPECT_FALSE(Press(Key::Left)) << "the keys belong to the text being edited";
  Tap("pageCreatorPanel/closeButton");
  Settle();
  EXPECT_TRUE(Press(Key::Left));
  Settle();
  ExpectStrip(0);
}

}  // namespace
}  // namespace vornik::pages::testing
