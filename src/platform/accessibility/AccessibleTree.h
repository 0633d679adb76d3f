#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/accessibility/AtSpiNumbers.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {
class Element;
class Runtime;
}  // namespace vornik::ui

namespace vornik::accessibility {

// One object a screen reader sees: the application, its window or a shown element.
struct AccessibleNode {
  std::uint64_t id = 0;                 // the element's serial; RootId / WindowId for the two above
  ui::Element* element = nullptr;       // null for the application and the window
  std::uint64_t parent = 0;             // the parent's id (the window's is RootId)
  std::vector<std::uint64_t> children;  // in reading order
  int indexInParent = 0;
  std::string name;
  AtSpiRole role = AtSpiRole::Panel;
  StateSet states = 0;
  ui::Rect bounds;    // logical screen units, y up
  int drawOrder = 0;  // place in drawing order (later is drawn above)
  int drawEnd = 0;    // the drawing order after its subtree
};

// The element tree as a screen reader is given it, taken from the runtime at one moment
// (nothing of it is kept by the runtime; a tree is made when a client asks and thrown away
// when the frame goes on, so its element pointers are used only within that frame).
//
//   element                                                  | exposed
//   ---------------------------------------------------------|---------------------------
//   inactive, destroy pending, under a fade group at alpha 0  | no, nor anything below it
//   role none (layout, decoration), a text without words      | no; its exposed descendants
//                                                            | go to its nearest exposed
//                                                            | ancestor
//   inside a button, toggle, input, slider or page dot        | no: the control's name holds
//                                                            | its words
//   otherwise                                                | yes
//
// What an open layer covers is not showing: while a picture over the whole screen that
// takes the taps (the sign-in, its start-up page) or an open panel (a dialog) is on it, everything drawn before it and
// outside it loses the showing state, as a tap cannot reach it either.
// Children are in reading order: those on the screen first, in rows from the top down,
// each left to right; then those shown outside it (another page of the strip, a panel
// moved below the screen) in the same order.
class AccessibleTree {
 public:
  static constexpr std::uint64_t RootId = ~std::uint64_t{0};
  static constexpr std::uint64_t WindowId = RootId - 1;

  // `windowActive`: the window has the desktop's keyboard focus (it is then active).
  AccessibleTree(ui::Runtime& runtime, std::string windowTitle, bool windowActive = true);

  // The application first, the window second, then every exposed element, each after
  // its parent.
  const std::vector<AccessibleNode>& Nodes() const { return nodes_; }
  const AccessibleNode* Find(std::uint64_t id) const;
  // The node with the keyboard focus, or null.
  const AccessibleNode* Focused() const;
  // The topmost, deepest node on the screen whose bounds hold the logical point, or the
  // window when none does.
  const AccessibleNode& At(ui::Vec2 logical) const;

 private:
  void Walk(ui::Element& element, std::size_t parentIndex);
  void HideCovered();
  void OrderChildren(AccessibleNode& node);

  std::vector<AccessibleNode> nodes_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  int drawn_ = 0;        // elements walked so far
  int coverFirst_ = -1;  // drawing order of the topmost covering layer
};

// The AT-SPI2 role and states of an element as it stands now.
AtSpiRole RoleOf(const ui::Element& element);
StateSet StatesOf(const ui::Element& element);

// What changed between two trees, in the order a client should hear it: names, states,
// children removed, children added, then the focus.
struct TreeChange {
  enum class Kind { Name, State, ChildRemoved, ChildAdded, Focus };
  Kind kind;
  std::uint64_t node;       // the object the event is about (the parent for a child)
  AtSpiState state{};       // Kind::State
  bool on = false;          // Kind::State
  int index = 0;            // the child's index (before a removal, after an addition)
  std::uint64_t child = 0;  // Kind::ChildRemoved, Kind::ChildAdded
};
std::vector<TreeChange> CompareTrees(const AccessibleTree& before, const AccessibleTree& after);

// Where the logical screen lies on the desktop, in desktop points.
struct WindowGeometry {
  int x = 0;  // the window's top left corner on the desktop
  int y = 0;
  float scale = 1;    // points per logical unit
  float offsetX = 0;  // the logical screen's top left corner within the window
  float offsetY = 0;
  int screenHeight = 2400;
  bool focused = true;  // the window has the desktop's keyboard focus
};

struct Extents {
  int x = 0;  // top left, y down
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Extents&) const = default;
};

// A logical rectangle in window or desktop points (y down, rounded outwards).
Extents WindowExtents(ui::Rect logical, const WindowGeometry& geometry);
Extents DesktopExtents(ui::Rect logical, const WindowGeometry& geometry);
// A point given in window or desktop points, in logical units.
ui::Vec2 LogicalPoint(int x, int y, bool desktop, const WindowGeometry& geometry);

}  // namespace vornik::accessibility
