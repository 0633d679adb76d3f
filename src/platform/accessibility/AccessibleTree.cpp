/*
 * Builds a snapshot of the shown elements for a screen reader, compares two snapshots to find the
 * events to send, and converts between logical and window or desktop coordinates. The constructor
 * walks the elements depth first into one vector, with an index from id to position, then takes
 * the showing state from what a layer covers, and then sorts children. That order matters, because
 * covering is known only after the whole walk and sorting depends on the showing state. Lookups
 * and CompareTrees work on the finished nodes, matching them by id across trees.
 */
#include "platform/accessibility/AccessibleTree.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Accessible.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/TextInput.h"

namespace vornik::accessibility {

const char* AtSpiRoleName(AtSpiRole role) {
  switch (role) {
    case AtSpiRole::CheckBox:
      return "check box";
    case AtSpiRole::Dialog:
      return "dialog";
    case AtSpiRole::Frame:
      return "frame";
    case AtSpiRole::Image:
      return "image";
    case AtSpiRole::Label:
      return "label";
    case AtSpiRole::PageTab:
      return "page tab";
    case AtSpiRole::Panel:
      return "panel";
    case AtSpiRole::PasswordText:
      return "password text";
    case AtSpiRole::PushButton:
      return "push button";
    case AtSpiRole::Slider:
      return "slider";
    case AtSpiRole::Application:
      return "application";
    case AtSpiRole::Entry:
      return "entry";
  }
  // Reached only by a value outside the enum.
  return "panel";
}

namespace {

// Controls whose name already holds the words inside them.
bool IsLeaf(ui::Role role) {
  return role == ui::Role::Button || role == ui::Role::Toggle || role == ui::Role::TextInput ||
         role == ui::Role::Slider || role == ui::Role::PageIndicator;
}

// Decided by the component, not the role, so an element that is only a slider or a page dot is not
// reported as focusable.
bool TakesFocus(const ui::Element& element) {
  return element.GetButton() != nullptr || element.GetToggle() != nullptr || element.GetTextInput() != nullptr;
}

}  // namespace

AtSpiRole RoleOf(const ui::Element& element) {
  switch (ui::AccessibleRole(element)) {
    case ui::Role::Button:
      return AtSpiRole::PushButton;
    case ui::Role::Toggle:
      return AtSpiRole::CheckBox;
    case ui::Role::TextInput: {
      // The role alone does not promise a text input component, hence the null check; without one
      // the element is a plain entry.
      const ui::TextInput* input = element.GetTextInput();
      const bool password = input != nullptr && input->GetContentType() == ui::TextInput::ContentType::Password;
      return password ? AtSpiRole::PasswordText : AtSpiRole::Entry;
    }
    case ui::Role::Slider:
      return AtSpiRole::Slider;
    case ui::Role::Text:
      return AtSpiRole::Label;
    case ui::Role::Image:
      return AtSpiRole::Image;
    case ui::Role::PageIndicator:
      return AtSpiRole::PageTab;
    case ui::Role::Dialog:
      return AtSpiRole::Dialog;
    // These have no closer role here and become panels. Walk does not expose role none, so for
    // that one the result matters only to direct callers.
    case ui::Role::Tile:
    case ui::Role::None:
      break;
  }
  return AtSpiRole::Panel;
}

StateSet StatesOf(const ui::Element& element) {
  const ui::AccessibleState state = ui::StateOf(element);
  StateSet set = 0;
  // A hidden element has no states at all, not even enabled.
  if (state.hidden) return set;
  set |= Bit(AtSpiState::Visible);
  if (!state.offscreen) set |= Bit(AtSpiState::Showing);
  if (!state.disabled) set |= Bit(AtSpiState::Enabled) | Bit(AtSpiState::Sensitive);
  if (TakesFocus(element) && !state.disabled) set |= Bit(AtSpiState::Focusable);
  if (state.focused) set |= Bit(AtSpiState::Focused);
  const ui::Role role = ui::AccessibleRole(element);
  // A page dot reports its choice as selected, never as checked, even if its state is checkable.
  if (role == ui::Role::PageIndicator) {
    set |= Bit(AtSpiState::Selectable);
    if (element.Accessible().selected) set |= Bit(AtSpiState::Selected);
  } else if (state.checkable) {
    set |= Bit(AtSpiState::Checkable);
    if (state.checked) set |= Bit(AtSpiState::Checked);
  }
  if (element.GetTextInput() != nullptr) {
    set |= Bit(AtSpiState::SingleLine);
    if (!state.disabled) set |= Bit(AtSpiState::Editable);
  }
  // A dialog that is offscreen blocks nothing, so it is not modal. HideCovered later takes the
  // state from dialogs under a higher layer.
  if (role == ui::Role::Dialog && !state.offscreen) set |= Bit(AtSpiState::Modal);
  return set;
}

AccessibleTree::AccessibleTree(ui::Runtime& runtime, std::string windowTitle, bool windowActive) {
  AccessibleNode root;
  root.id = RootId;
  root.role = AtSpiRole::Application;
  // Copied here because the window below takes the string by move.
  root.name = windowTitle;
  root.children = {WindowId};
  const auto screen =
      ui::Rect{0, 0, static_cast<float>(ui::Runtime::ScreenWidth), static_cast<float>(runtime.ScreenHeight())};
  root.bounds = screen;
  AccessibleNode window;
  window.id = WindowId;
  window.parent = RootId;
  window.role = AtSpiRole::Frame;
  window.name = std::move(windowTitle);
  window.bounds = screen;
  window.states =
      Bit(AtSpiState::Visible) | Bit(AtSpiState::Showing) | Bit(AtSpiState::Enabled) | Bit(AtSpiState::Sensitive);
  if (runtime.WindowShown() && windowActive) window.states |= Bit(AtSpiState::Active);
  // The application must be at 0 and the window at 1: Walk starts with parent index 1 and At falls
  // back to that position.
  nodes_.push_back(std::move(root));
  nodes_.push_back(std::move(window));
  index_[RootId] = 0;
  index_[WindowId] = 1;
  ui::Element& top = runtime.Root();
  // The runtime's root element gets no node of its own; its children hang from the window.
  for (std::size_t i = 0; i < top.ChildCount(); ++i) Walk(top.Child(i), 1);
  HideCovered();
  for (AccessibleNode& node : nodes_) OrderChildren(node);
}

namespace {

// A picture over the whole screen that takes the taps (the sign-in, its start-up page).
bool CoversScreen(const ui::Element& element) {
  const ui::Image* image = element.GetImage();
  // A picture that is fully transparent or lets taps through does not cover what lies under it.
  if (image == nullptr || !image->RaycastTarget() || image->GetColor().a <= 0) return false;
  const ui::Rect b = element.WorldBounds();
  const auto height = static_cast<float>(element.GetRuntime().ScreenHeight());
  return b.x <= 0 && b.y <= 0 && b.xMax() >= static_cast<float>(ui::Runtime::ScreenWidth) && b.yMax() >= height;
}

}  // namespace

// Adds the element and its subtree in pre-order. parentIndex is the nearest exposed ancestor, so
// an element that is not exposed passes it on unchanged and its descendants attach there.
// Positions are passed instead of references because push_back may move the nodes.
void AccessibleTree::Walk(ui::Element& element, std::size_t parentIndex) {
  if (!element.ActiveSelf() || element.IsDestroyPending()) return;
  if (const ui::FadeGroup* fade = element.GetFadeGroup(); fade != nullptr && fade->Alpha() <= 0) return;
  // Counted for elements that are not exposed too, since a covering picture without a node still
  // needs a place in the order.
  const int order = drawn_++;
  const ui::Role role = ui::AccessibleRole(element);
  std::string name = role == ui::Role::None ? std::string() : ui::AccessibleName(element);
  const bool exposed = role != ui::Role::None && !(role == ui::Role::Text && name.empty());
  if (exposed) {
    AccessibleNode node;
    node.id = element.Serial();
    node.element = &element;
    node.parent = nodes_[parentIndex].id;
    node.name = std::move(name);
    node.role = RoleOf(element);
    node.states = StatesOf(element);
    node.bounds = element.WorldBounds();
    node.drawOrder = order;
    nodes_[parentIndex].children.push_back(node.id);
    // The size before push_back is the position the node is about to take.
    index_[node.id] = nodes_.size();
    parentIndex = nodes_.size();
    nodes_.push_back(std::move(node));
    if (IsLeaf(role)) {
      // The children of such a control are not walked, so they use no drawing order and its
      // drawEnd is its own order plus one.
      nodes_[parentIndex].drawEnd = drawn_;
      return;
    }
  }
  const std::size_t own = parentIndex;
  for (std::size_t i = 0; i < element.ChildCount(); ++i) Walk(element.Child(i), parentIndex);
  if (exposed) nodes_[own].drawEnd = drawn_;
  const bool covering = role == ui::Role::Dialog ? !ui::StateOf(element).offscreen : CoversScreen(element);
  // This runs after the children, so a covering child has already recorded its higher order; the
  // comparison keeps the parent from overwriting it.
  if (covering && order > coverFirst_) coverFirst_ = order;
}

// Works on the ranges from drawOrder up to, but not including, drawEnd. With the layer at 5, a
// node spanning 1 to 3 loses showing, one spanning 3 to 7 contains the layer and keeps it, and one
// starting at 5 or later is the layer itself or drawn after it.
void AccessibleTree::HideCovered() {
  if (coverFirst_ < 0) return;
  for (AccessibleNode& node : nodes_) {
    const bool above = node.drawOrder < coverFirst_ && node.drawEnd > coverFirst_;  // holds the layer
    if (node.element != nullptr && node.drawOrder < coverFirst_ && !above) {
      // Modal goes as well, so a dialog below the layer no longer claims the input.
      node.states &= ~(Bit(AtSpiState::Showing) | Bit(AtSpiState::Modal));
    }
  }
}

void AccessibleTree::OrderChildren(AccessibleNode& node) {
  // The application's one child is the window, whose element is null and could not be sorted. A
  // single child needs no work, as indexInParent already starts at 0.
  if (node.children.size() < 2 || node.id == RootId) return;
  std::vector<ui::Element*> showing;
  std::vector<ui::Element*> outside;
  for (std::uint64_t id : node.children) {
    const AccessibleNode& child = nodes_[index_.at(id)];
    (Has(child.states, AtSpiState::Showing) ? showing : outside).push_back(child.element);
  }
  ui::SortReadingOrder(showing);
  ui::SortReadingOrder(outside);
  node.children.clear();
  // The list is rebuilt from serials, which are the ids Walk gave these nodes, so the same
  // children return in a new order.
  for (const auto* group : {&showing, &outside}) {
    for (ui::Element* e : *group) node.children.push_back(e->Serial());
  }
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    nodes_[index_.at(node.children[i])].indexInParent = static_cast<int>(i);
  }
}

const AccessibleNode* AccessibleTree::Find(std::uint64_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &nodes_[it->second];
}

const AccessibleNode* AccessibleTree::Focused() const {
  for (const AccessibleNode& node : nodes_) {
    if (Has(node.states, AtSpiState::Focused)) return &node;
  }
  return nullptr;
}

const AccessibleNode& AccessibleTree::At(ui::Vec2 logical) const {
  // Pre-order: what is drawn later (on top, or deeper) comes later.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    // The window and application are skipped by their null element, and covered nodes by the
    // missing showing state, so a point over a layer does not find what lies beneath it.
    if (it->element != nullptr && Has(it->states, AtSpiState::Showing) && it->bounds.Contains(logical)) return *it;
  }
  return nodes_[1];
}

namespace {

// Expects two nodes with the same id. Removals and additions go to separate lists so that the
// caller can place them after the name and state changes of the whole tree.
void CompareNode(const AccessibleNode& was, const AccessibleNode& now, std::vector<TreeChange>& changes,
                 std::vector<TreeChange>& removed, std::vector<TreeChange>& added) {
  if (was.name != now.name) changes.push_back({TreeChange::Kind::Name, now.id});
  // Changes of checkable, selectable or single line alone raise no event.
  constexpr AtSpiState watched[] = {AtSpiState::Showing,   AtSpiState::Visible,   AtSpiState::Enabled,
                                    AtSpiState::Sensitive, AtSpiState::Focusable, AtSpiState::Checked,
                                    AtSpiState::Selected,  AtSpiState::Editable,  AtSpiState::Modal,
                                    AtSpiState::Active,    AtSpiState::Focused};
  for (AtSpiState state : watched) {
    if (Has(was.states, state) != Has(now.states, state)) {
      changes.push_back({TreeChange::Kind::State, now.id, state, Has(now.states, state)});
    }
  }
  // Children that merely change places pass this test but produce no event, since the loops below
  // look at membership and not position.
  if (was.children == now.children) return;
  auto contains = [](const std::vector<std::uint64_t>& ids, std::uint64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // Removals from the last index down, so each index is right when the event arrives.
  for (std::size_t i = was.children.size(); i-- > 0;) {
    if (!contains(now.children, was.children[i])) {
      removed.push_back({TreeChange::Kind::ChildRemoved, now.id, {}, false, static_cast<int>(i), was.children[i]});
    }
  }
  // Additions go upwards for the matching reason: from B to A, B, C, A enters at 0 and C then
  // lands at 2.
  for (std::size_t i = 0; i < now.children.size(); ++i) {
    if (!contains(was.children, now.children[i])) {
      added.push_back({TreeChange::Kind::ChildAdded, now.id, {}, false, static_cast<int>(i), now.children[i]});
    }
  }
}

}  // namespace

std::vector<TreeChange> CompareTrees(const AccessibleTree& before, const AccessibleTree& after) {
  std::vector<TreeChange> changes;
  std::vector<TreeChange> removed;
  std::vector<TreeChange> added;
  for (const AccessibleNode& now : after.Nodes()) {
    // A node found in only one tree has no counterpart to compare. If its parent is in both, the
    // parent's child event reports it.
    if (const AccessibleNode* was = before.Find(now.id)) CompareNode(*was, now, changes, removed, added);
  }
  // All removals precede all additions, so an element that moved to another parent leaves the old
  // one before it appears under the new one.
  changes.insert(changes.end(), removed.begin(), removed.end());
  changes.insert(changes.end(), added.begin(), added.end());
  const AccessibleNode* focusWas = before.Focused();
  const AccessibleNode* focusNow = after.Focused();
  // Losing focus with no new holder gives no focus event, only the state change of the old node if
  // it is still there.
  if (focusNow != nullptr && (focusWas == nullptr || focusWas->id != focusNow->id)) {
    changes.push_back({TreeChange::Kind::Focus, focusNow->id});
  }
  return changes;
}

// Logical y points up and window y down, so yMax gives the top edge. Edges are rounded, not the
// size: at scale 0.5 without offset, x 11 and width 20 span 5.5 to 15.5, which becomes x 5 and
// width 11, covering both partial points.
Extents WindowExtents(ui::Rect logical, const WindowGeometry& g) {
  const float left = g.offsetX + logical.x * g.scale;
  const float right = g.offsetX + logical.xMax() * g.scale;
  const float top = g.offsetY + (static_cast<float>(g.screenHeight) - logical.yMax()) * g.scale;
  const float bottom = g.offsetY + (static_cast<float>(g.screenHeight) - logical.y) * g.scale;
  const int x = static_cast<int>(std::floor(left));
  const int y = static_cast<int>(std::floor(top));
  return {x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y};
}

Extents DesktopExtents(ui::Rect logical, const WindowGeometry& g) {
  // The window corner is a whole number added after rounding, so the size equals that of
  // WindowExtents.
  Extents e = WindowExtents(logical, g);
  e.x += g.x;
  e.y += g.y;
  return e;
}

// Undoes the scaling, offset and y flip of WindowExtents, but not its rounding. With scale 0.5, no
// offset and height 2400, the window point 5, 1124 gives 10, 152.
ui::Vec2 LogicalPoint(int x, int y, bool desktop, const WindowGeometry& g) {
  const float px = static_cast<float>(desktop ? x - g.x : x);
  const float py = static_cast<float>(desktop ? y - g.y : y);
  // Keeps a geometry with scale zero from dividing by zero; one point then counts as one unit.
  const float scale = g.scale > 0 ? g.scale : 1;
  return {(px - g.offsetX) / scale, static_cast<float>(g.screenHeight) - (py - g.offsetY) / scale};
}

}  // namespace vornik::accessibility
