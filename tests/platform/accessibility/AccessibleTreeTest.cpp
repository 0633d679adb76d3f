// The tree a screen reader is given, built from a small runtime of each kind of element.
#include "platform/accessibility/AccessibleTree.h"

#include <gtest/gtest.h>

#include "platform/accessibility/AtSpiBridge.h"
#include "platform/accessibility/AtSpiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::accessibility {
namespace {

// Adds a named 200 by 100 child and hands back a reference to it. The parent owns the child, so
// the reference is good only while the runtime lives. A larger y lies higher on the screen, which
// the reading-order test relies on.
ui::Element& Placed(ui::Element& parent, const std::string& name, ui::Vec2 at) {
  ui::Element& e = parent.CreateChild(name);
  e.SetAnchoredPosition(at);
  e.SetSizeDelta({200, 100});
  return e;
}

// Each row builds one element directly under the root, and one tree is then taken of them all. The
// elements share the same spot, so they overlap; role and parent must come out right regardless of
// what covers what.
TEST(AccessibleTreeTest, EveryKindOfElementHasItsRole) {
  ui::Runtime runtime;
  ui::Element& root = runtime.Root();
  struct Row {
    const char* name;
    // Turns the bare placed element into the kind under test. It runs before the tree is built,
    // because the tree shows the elements as they were at its construction.
    std::function<void(ui::Element&)> make;
    AtSpiRole role;
  };
  const Row rows[] = {
      {"button", [](ui::Element& e) { e.AddButton(); }, AtSpiRole::PushButton},
      {"toggle", [](ui::Element& e) { e.AddToggle(); }, AtSpiRole::CheckBox},
      {"entry", [](ui::Element& e) { e.AddTextInput().SetPlaceholder("Name"); }, AtSpiRole::Entry},
      {"password", [](ui::Element& e) { e.AddTextInput().SetContentType(ui::TextInput::ContentType::Password); },
       AtSpiRole::PasswordText},
      {"slider", [](ui::Element& e) { e.AddSlider(); }, AtSpiRole::Slider},
      {"label", [](ui::Element& e) { e.AddText().SetText("Hallo"); }, AtSpiRole::Label},
      {"image",
       [](ui::Element& e) {
         e.AddImage();
         e.SetAccessibleName("Logo");
       },
       AtSpiRole::Image},
      {"dot",
       [](ui::Element& e) {
         e.AddButton();
         // An explicitly set role wins over the one the control implies: this element has a
         // button, yet it must be reported as a page tab and not as a push button.
         e.SetAccessibleRole(ui::Role::PageIndicator);
       },
       AtSpiRole::PageTab},
      {"panel", [](ui::Element& e) { e.SetAccessibleRole(ui::Role::Dialog); }, AtSpiRole::Dialog},
      {"tile", [](ui::Element& e) { e.SetAccessibleRole(ui::Role::Tile); }, AtSpiRole::Panel},
  };
  for (const Row& row : rows) row.make(Placed(root, row.name, {0, 0}));
  AccessibleTree tree(runtime, "Vornik");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ui::Element* element = nullptr;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
      // The row keeps no reference to its element, so it is found again by name. Names must stay
      // unique in the table: with a duplicate the last match would be checked for both rows.
      if (root.Child(i).Name() == row.name) element = &root.Child(i);
    }
    ASSERT_NE(element, nullptr);
    // Nodes are looked up by the element's serial number, not by its name or position.
    const AccessibleNode* node = tree.Find(element->Serial());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, row.role);
    // The runtime's root element is represented by the window node, so its direct children name
    // WindowId as their parent.
    EXPECT_EQ(node->parent, AccessibleTree::WindowId);
  }
  EXPECT_EQ(tree.Find(AccessibleTree::RootId)->role, AtSpiRole::Application);
  EXPECT_EQ(tree.Find(AccessibleTree::WindowId)->role, AtSpiRole::Frame);
}

// One element per situation, all set up before the tree is taken. The heights differ on purpose,
// since the same elements also serve the reading-order check at the end.
TEST(AccessibleTreeTest, StatesFollowTheControlAndTheScreen) {
  ui::Runtime runtime;
  ui::Element& root = runtime.Root();
  ui::Element& off = Placed(root, "off", {0, 0});
  off.AddToggle().SetIsOn(false);
  ui::Element& on = Placed(root, "on", {0, 200});
  on.AddToggle().SetIsOn(true);
  ui::Element& disabled = Placed(root, "disabled", {0, 400});
  disabled.AddButton().SetInteractable(false);
  ui::Element& away = Placed(root, "away", {5000, 0});  // shown, outside the screen
  away.AddButton();
  ui::Element& hidden = Placed(root, "hidden", {0, 600});
  hidden.AddButton();
  hidden.SetActive(false);
  ui::Element& input = Placed(root, "input", {0, -200});
  input.AddTextInput();
  runtime.Input().FocusControl(&input, true);
  AccessibleTree tree(runtime, "Vornik");
  // Dereferences the lookup without a check, so it may be used only for elements that are in the
  // tree. The inactive element is not, and is therefore looked up directly below.
  auto states = [&tree](const ui::Element& e) { return tree.Find(e.Serial())->states; };
  EXPECT_TRUE(Has(states(off), AtSpiState::Checkable));
  EXPECT_FALSE(Has(states(off), AtSpiState::Checked));
  EXPECT_TRUE(Has(states(on), AtSpiState::Checked));
  // A control that can't be used loses both states, so focus is not offered on it either.
  EXPECT_FALSE(Has(states(disabled), AtSpiState::Enabled));
  EXPECT_FALSE(Has(states(disabled), AtSpiState::Focusable));
  // Visible and Showing differ here: the element is active, which makes it visible, but at x 5000
  // no part of it is on the screen, so it is not showing.
  EXPECT_TRUE(Has(states(away), AtSpiState::Visible));
  EXPECT_FALSE(Has(states(away), AtSpiState::Showing));
  // An inactive element gets no node at all, rather than a node without the visible state.
  EXPECT_EQ(tree.Find(hidden.Serial()), nullptr);
  EXPECT_TRUE(Has(states(input), AtSpiState::Focused));
  EXPECT_TRUE(Has(states(input), AtSpiState::Editable));
  ASSERT_NE(tree.Focused(), nullptr);
  EXPECT_EQ(tree.Focused()->element, &input);
  // Reading order: on the screen, top down; then what lies outside it.
  const std::vector<std::uint64_t>& children = tree.Find(AccessibleTree::WindowId)->children;
  // By height the order is 400, 200, 0, -200. The element at x 5000 has y 0 like "off", yet comes
  // last because being off the screen outweighs its height. The inactive one is missing.
  const std::vector<std::uint64_t> expected{disabled.Serial(), on.Serial(), off.Serial(), input.Serial(),
                                            away.Serial()};
  EXPECT_EQ(children, expected);
}

TEST(AccessibleTreeTest, AnOpenPanelCoversWhatLiesBelowIt) {
  ui::Runtime runtime;
  ui::Element& root = runtime.Root();
  ui::Element& below = Placed(root, "below", {0, 0});
  below.AddButton();
  // Created after the button and stretched over the root, so it lies on top of it. Creating it
  // first would change what covers what.
  ui::Element& panel = root.CreateChild("panel");
  panel.Stretch();
  panel.SetAccessibleRole(ui::Role::Dialog);
  ui::Element& close = Placed(panel, "close", {0, 0});
  close.AddButton();
  AccessibleTree tree(runtime, "Vornik");
  // The dialog role is enough to make the panel modal; nothing else on it is set.
  EXPECT_TRUE(Has(tree.Find(panel.Serial())->states, AtSpiState::Modal));
  EXPECT_TRUE(Has(tree.Find(close.Serial())->states, AtSpiState::Showing));
  EXPECT_EQ(tree.Find(close.Serial())->parent, panel.Serial());
  // The covered button keeps its node, since the lookup still succeeds, and loses only the showing
  // state.
  EXPECT_FALSE(Has(tree.Find(below.Serial())->states, AtSpiState::Showing));
}

TEST(AccessibleTreeTest, ChangesBetweenTwoTreesAreFoundInOrder) {
  ui::Runtime runtime;
  ui::Element& root = runtime.Root();
  ui::Element& label = Placed(root, "label", {0, 0});
  label.AddText().SetText("vorher");
  ui::Element& toggle = Placed(root, "toggle", {0, 300});
  toggle.AddToggle();
  ui::Element& gone = Placed(root, "gone", {0, 600});
  gone.AddButton();
  // Has to be taken before the edits below. It keeps the names and states of this moment,
  // otherwise the comparison would find no difference.
  AccessibleTree before(runtime, "Vornik");
  label.GetText()->SetText("nachher");
  toggle.GetToggle()->SetIsOn(true);
  gone.SetActive(false);
  ui::Element& added = Placed(root, "added", {0, -300});
  added.AddButton();
  runtime.Input().FocusControl(&toggle, true);
  AccessibleTree after(runtime, "Vornik");
  const std::vector<TreeChange> changes = CompareTrees(before, after);
  // Gives the index of the first change of this kind that concerns the node, whether as the
  // changed node itself or as the child added or removed. If there is none it gives the size of
  // the list, so "less than n" below means "found".
  auto find = [&changes](TreeChange::Kind kind, std::uint64_t node) {
    return std::find_if(changes.begin(), changes.end(),
                        [&](const TreeChange& c) { return c.kind == kind && (c.node == node || c.child == node); }) -
           changes.begin();
  };
  const auto n = static_cast<std::ptrdiff_t>(changes.size());
  EXPECT_LT(find(TreeChange::Kind::Name, label.Serial()), n);
  EXPECT_LT(find(TreeChange::Kind::State, toggle.Serial()), n);
  // Removals are reported before additions. Together with the next check this also proves that the
  // removal was found, as its index is below one that is itself below n.
  EXPECT_LT(find(TreeChange::Kind::ChildRemoved, gone.Serial()), find(TreeChange::Kind::ChildAdded, added.Serial()));
  EXPECT_LT(find(TreeChange::Kind::ChildAdded, added.Serial()), n);
  // The focus change closes the list, so a listener hears of it after the other changes have been
  // announced.
  EXPECT_EQ(find(TreeChange::Kind::Focus, toggle.Serial()), n - 1);
  EXPECT_TRUE(CompareTrees(after, after).empty());
  // The window losing the desktop's focus is no longer active.
  AccessibleTree unfocused(runtime, "Vornik", false);
  const std::vector<TreeChange> left = CompareTrees(after, unfocused);
  // Exactly one change: the toggle keeps its focus in the tree, and only the window's own state
  // differs.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].node, AccessibleTree::WindowId);
  EXPECT_EQ(left[0].state, AtSpiState::Active);
  EXPECT_FALSE(left[0].on);
}

TEST(AccessibleTreeTest, ExtentsAreInDesktopPoints) {
  // The logical screen 1080 × 2400 at half a point per unit, 10 points from the window's
  // left edge, the window at (100, 50) on the desktop.
  const WindowGeometry g{100, 50, 0.5f, 10, 0, 2400};
  // The logical y axis points up and the window's points down. The top edge is 2300 + 100 = 2400,
  // the full height, so it lands at 0. The left edge is 0 × 0.5 + 10 = 10, and the size is halved
  // to 100 by 50.
  EXPECT_EQ(WindowExtents({0, 2300, 200, 100}, g), (Extents{10, 0, 100, 50}));
  // The same rectangle moved by the window's place: 10 + 100 = 110 and 0 + 50 = 50.
  EXPECT_EQ(DesktopExtents({0, 2300, 200, 100}, g), (Extents{110, 50, 100, 50}));
  // The way back from a desktop point: (160 - 100 - 10) / 0.5 = 100, and 2400 - (100 - 50) / 0.5 =
  // 2300.
  const ui::Vec2 back = LogicalPoint(160, 100, true, g);
  EXPECT_FLOAT_EQ(back.x, 100);
  EXPECT_FLOAT_EQ(back.y, 2300);
}

TEST(AccessibleTreeTest, EventNamesMatchTheRegisteredListeners) {
  struct Row {
    const char* registered;
    const char* event;
    bool matches;
  };
  // Letter case and hyphens don't count, and an empty registration takes every event. A shorter
  // name matches only at whole parts between colons, so "object:state" must not match
  // "object:state-changed:focused" although it is a textual prefix of it.
  const Row rows[] = {
      {"object:state-changed:focused", "object:state-changed:focused", true},
      {"Object:StateChanged:Focused", "object:state-changed:focused", true},
      {"object:state-changed", "object:state-changed:checked", true},
      {"object:", "object:children-changed:add", true},
      {"", "focus:", true},
      {"focus:", "focus:", true},
      {"object:state-changed:checked", "object:state-changed:focused", false},
      {"object:state", "object:state-changed:focused", false},
      {"window:", "object:announcement", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EventMatches(row.registered, row.event), row.matches) << row.registered << " / " << row.event;
  }
}

TEST(AccessibleTreeTest, TextOffsetsCountCharactersNotBytes) {
  // Five characters in seven bytes of UTF-8, as ü and ß take two each.
  const std::string text = "Grüße";
  EXPECT_EQ(CharacterCount(text), 5);
  // G and r take one byte each and ü two, so the fourth character starts at byte 4. An offset past
  // the end is held at the end of the text.
  EXPECT_EQ(ByteOffset(text, 3), 4u);
  EXPECT_EQ(ByteOffset(text, 99), text.size());
  // Start is included and end is not: characters 2 and 3, ü and ß, are replaced. Equal offsets
  // insert without removing anything, and an end of -1 reaches to the end of the text.
  EXPECT_EQ(ReplaceCharacters(text, 2, 4, "ss"), "Grsse");
  EXPECT_EQ(ReplaceCharacters(text, 5, 5, "!"), "Grüße!");
  EXPECT_EQ(ReplaceCharacters(text, 1, -1, ""), "G");
  EXPECT_EQ(AtSpiObjects::IdOf(AtSpiObjects::PathOf(42)), 42u);
  EXPECT_EQ(AtSpiObjects::IdOf(AtSpiObjects::PathOf(AccessibleTree::RootId)), AccessibleTree::RootId);
  // The whole last part of the path must be a number; reading 12 and dropping the rest would
  // address the wrong element.
  EXPECT_FALSE(AtSpiObjects::IdOf("/org/a11y/atspi/accessible/12x").has_value());
  EXPECT_FALSE(AtSpiObjects::IdOf("/org/a11y/atspi/accessible/0").has_value());
}

}  // namespace
}  // namespace vornik::accessibility
