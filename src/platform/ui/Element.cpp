/*
 * Keeps the tree of screen elements and works out where each one lies on the screen. Parents own
 * their children, and setters store a value only if it differs, then drop whatever was computed
 * from it and tell the runtime to draw again. Placements and subtree bounds are computed lazily: a
 * query asks Placed(), which places the ancestors first, while SubtreeBounds() gathers rectangles
 * from the children up. Both caches rest on one rule: an element that holds a result has ancestors
 * placed, or descendants bounded, as well. Code that changes geometry or the child list must
 * therefore forget the bounds upwards before it forgets placements downwards.
 */
#include "platform/ui/Element.h"

#include <atomic>

#include <algorithm>
#include <charconv>

#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Plot.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {

namespace {

// Serials are unique in the process, not only in one runtime: a renderer that draws one
// tree after another (tests do) must not take an element of the new tree for one of the old.
std::uint64_t NextSerial() {
  // The atomic counter gives distinct numbers even to elements built on different threads. The
  // first serial is 1.
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

}  // namespace

// Only stores the parent link; the parent's child list is filled by CreateChild, which also marks
// the change. A null parent makes this the root.
Element::Element(Runtime& runtime, std::string name, Element* parent)
    : runtime_(runtime), name_(std::move(name)), parent_(parent), serial_(NextSerial()) {}

Element::~Element() {
  // Children first, so that facets referring upwards (toggles to their group) go before
  // the things they refer to.
  children_.clear();
  // Components go while the facets of this element still exist, since those are members destroyed
  // after this body.
  components_.clear();
  // The runtime's list holds plain pointers, so the entry has to leave before the scroll view
  // itself is destroyed.
  if (scrollView_ != nullptr) std::erase(runtime_.scrollViews_, scrollView_.get());
}

// The root contributes nothing, so its child "page" has the path "page" and a child of that
// "page/tile". No index is written for siblings of the same name, so Find on the path yields the
// first of them.
std::string Element::Path() const {
  if (parent_ == nullptr) return {};
  std::string up = parent_->Path();
  return up.empty() ? name_ : up + "/" + name_;
}

// The returned reference stays valid when the child list grows, because the list holds pointers to
// the elements. Ancestors whose bounds were known must forget them, as the new child's rectangle
// is not in them yet.
Element& Element::CreateChild(std::string name) {
  children_.push_back(std::make_unique<Element>(runtime_, std::move(name), this));
  ForgetSubtreeBoundsUpwards();
  Touch();
  return *children_.back();
}

std::size_t Element::SiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

// The index is the final position, counted after the element was taken out: in A B C D, moving A
// to 2 leaves B C D, then gives B C A D. Too large an index means last. Bounds and placements
// stay, since order affects neither.
void Element::SetSiblingIndex(std::size_t index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  std::size_t from = SiblingIndex();
  index = std::min(index, siblings.size() - 1);
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
  Touch();
}

void Element::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(parent_->children_.size() - 1);
}

// Hands ownership to the caller and leaves the child's parent_ as it was, so the caller has to set
// it. Null when the element is not a direct child.
std::unique_ptr<Element> Element::DetachChild(Element& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &child) {
      auto owned = std::move(*it);
      children_.erase(it);
      ForgetSubtreeBoundsUpwards();
      return owned;
    }
  }
  return nullptr;
}

void Element::SetParent(Element& newParent) {
  // The root cannot be moved, and putting an element under itself or its own descendant would cut
  // a cycle loose from the tree. IsAncestorOf does not count the element itself, hence the
  // separate test.
  if (parent_ == nullptr || &newParent == parent_ || IsAncestorOf(newParent) || &newParent == this) return;
  auto owned = parent_->DetachChild(*this);
  parent_ = &newParent;
  newParent.children_.push_back(std::move(owned));
  newParent.ForgetSubtreeBoundsUpwards();
  // The same transform values give another rectangle under the new parent, so the whole subtree is
  // placed anew.
  Moved();
}

bool Element::IsAncestorOf(const Element& other) const {
  for (const Element* e = other.parent_; e != nullptr; e = e->parent_) {
    if (e == this) return true;
  }
  return false;
}

namespace {
// Splits "name[3]" into the name and the index 3; plain names have index 0.
std::pair<std::string_view, std::size_t> ParseStep(std::string_view step) {
  // For "dot[2]" the bracket is at 3 and the digits are the one character between the brackets.
  // With "dot[]", "dot[x]" or a number too large for the index, the whole step counts as a plain
  // name.
  if (step.size() > 2 && step.back() == ']') {
    auto open = step.rfind('[');
    if (open != std::string_view::npos) {
      std::size_t index = 0;
      auto digits = step.substr(open + 1, step.size() - open - 2);
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (ec == std::errc() && ptr == digits.data() + digits.size()) {
        return {step.substr(0, open), index};
      }
    }
  }
  return {step, 0};
}
}  // namespace

// An empty path gives this element, and empty steps are skipped, so "a//b" equals "a/b". Each step
// settles on one child and never goes back to try a sibling of the same name. Inactive children
// are found too.
Element* Element::Find(std::string_view path) const {
  const Element* current = this;
  while (!path.empty() && current != nullptr) {
    auto slash = path.find('/');
    auto step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (step.empty()) continue;
    auto [name, index] = ParseStep(step);
    const Element* next = nullptr;
    std::size_t seen = 0;
    for (const auto& child : current->children_) {
      // The count rises only on a matching name: for "dot[1]" the first dot compares 0 with 1, the
      // second 1 with 1 and is taken.
      if (child->name_ == name && seen++ == index) {
        next = child.get();
        break;
      }
    }
    current = next;
  }
  return const_cast<Element*>(current);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Element* Element::FindDescendant(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (Element* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

void Element::SetActive(bool active) {
  if (active_ != active) {
    active_ = active;
    Touch();
  }
}

bool Element::ActiveInHierarchy() const {
  for (const Element* e = this; e != nullptr; e = e->parent_) {
    // An element waiting for destruction counts as inactive at once, with its subtree, although it
    // stays in the tree until the frame ends.
    if (!e->active_ || e->destroyPending_) return false;
  }
  return true;
}

namespace {
// Whether the value was new (and is now set).
template <class T>
bool Change(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void Element::SetAnchorMin(Vec2 v) {
  if (Change(anchorMin_, v)) Moved();
}
void Element::SetAnchorMax(Vec2 v) {
  if (Change(anchorMax_, v)) Moved();
}
void Element::SetAnchors(Vec2 min, Vec2 max) {
  SetAnchorMin(min);
  SetAnchorMax(max);
}
void Element::SetPivot(Vec2 v) {
  if (Change(pivot_, v)) Moved();
}
// Only the element's place changes, not its looks: its version stays (the renderer sees
// the move in its transform), so a scrolled page's elements stay what was drawn, moved.
void Element::SetAnchoredPosition(Vec2 v) {
  if (!Change(anchoredPosition_, v)) return;
  ForgetSubtreeBoundsUpwards();
  ForgetPlacement();
  runtime_.MarkChanged();
}
void Element::SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition_.y}); }
void Element::SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition_.x, y}); }
void Element::SetSizeDelta(Vec2 v) {
  if (Change(sizeDelta_, v)) Moved();
}
void Element::SetScale(Vec2 v) {
  if (Change(scale_, v)) Moved();
}
void Element::SetRotationZ(float degrees) {
  if (Change(rotationZ_, degrees)) Moved();
}

// Moves the lower left corner and keeps the upper right one. With pivot 0.5, size 100 and position
// 0 the corners are -50 and 50; setting -40 gives offset 10, size 90 and position 5, so the
// corners are -40 and 50.
void Element::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - OffsetMin();
  SetSizeDelta(sizeDelta_ - offset);
  SetAnchoredPosition(anchoredPosition_ + offset * (Vec2{1, 1} - pivot_));
}

// The mirror case: from the same start, setting 70 gives offset 20, size 120 and position 10, so
// the corners are -50 and 70.
void Element::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - OffsetMax();
  SetSizeDelta(sizeDelta_ + offset);
  SetAnchoredPosition(anchoredPosition_ + offset * pivot_);
}

void Element::Stretch(float left, float bottom, float right, float top) {
  SetAnchors({0, 0}, {1, 1});
  SetOffsetMin({left, bottom});
  // Insets count inwards but offsets count right and up, hence the signs. Left 10 and right 20 in
  // a parent 400 wide give a size delta of -30, so a width of 370.
  SetOffsetMax({-right, -top});
}

namespace {

// The rectangle of an element in its parent's space, from the parent's local rectangle.
Rect RectWithin(const Rect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                Vec2 sizeDelta) {
  Vec2 parentMin{parentRect.x, parentRect.y};
  Vec2 parentSize{parentRect.width, parentRect.height};
  Vec2 regionMin = parentMin + parentSize * anchorMin;
  Vec2 regionSize = parentSize * (anchorMax - anchorMin);
  Vec2 size = regionSize + sizeDelta;
  // The anchored position shifts the pivot point, not a corner. For a parent from 0 to 400,
  // anchors 0 and 1, pivot 0.5, size delta -30 and position -5, the pivot point is 195, the width
  // 370 and the left edge 10.
  Vec2 pivotPoint = regionMin + regionSize * pivot + anchoredPosition;
  Vec2 min = pivotPoint - size * pivot;
  return {min.x, min.y, size.x, size.y};
}

// Translation to the pivot point × rotation × scale, written out; without a rotation no
// sine or cosine is taken (the product with the identity is the same, exactly).
Affine PivotTransform(Vec2 pivotPoint, float rotationDegrees, Vec2 scale) {
  if (rotationDegrees == 0) return {scale.x, 0, 0, scale.y, pivotPoint.x, pivotPoint.y};
  return Affine::Translation(pivotPoint) * Affine::RotationDegrees(rotationDegrees) * Affine::Scaling(scale);
}

// Screen rectangles compared with the bounds of a subtree are taken this much larger, so
// that a point the exact test puts on an edge is never culled by rounding.
constexpr float CullMargin = 0.5f;

}  // namespace

const Element::Placement& Element::Placed() const {
  if (placed_) return placement_;
  if (parent_ == nullptr) {
    placement_.rectInParent = RectWithin({0, 0, 0, 0}, anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_);
    // The root's local rectangle starts at its lower left corner, not at its pivot as for the
    // others, and its scale and rotation are not used.
    placement_.localRect = {0, 0, sizeDelta_.x, sizeDelta_.y};
    placement_.toParent = {};
    placement_.toWorld = {};
  } else {
    // This call places every ancestor that is not placed yet, which is what lets ForgetPlacement
    // stop early.
    const Placement& up = parent_->Placed();
    const Rect r = RectWithin(up.localRect, anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_);
    placement_.rectInParent = r;
    placement_.localRect = {-pivot_.x * r.width, -pivot_.y * r.height, r.width, r.height};
    placement_.toParent = PivotTransform({r.x + r.width * pivot_.x, r.y + r.height * pivot_.y}, rotationZ_, scale_);
    placement_.toWorld = up.toWorld * placement_.toParent;
  }
  placed_ = true;
  return placement_;
}

void Element::Moved() {
  ForgetSubtreeBoundsUpwards();  // first: the walk up stops at an element that knows none
  ForgetPlacement();
  Touch();
}

void Element::ForgetPlacement() const {
  // An element that is not placed has no placed descendant, so nothing below it needs clearing.
  // Repeated moves between two queries thus cost one walk of the subtree.
  if (!placed_) return;
  placed_ = false;
  boundsKnown_ = false;
  for (const auto& child : children_) child->ForgetPlacement();
}

void Element::ForgetSubtreeBoundsUpwards() const {
  for (const Element* e = this; e != nullptr && e->boundsKnown_; e = e->parent_) e->boundsKnown_ = false;
}

const Rect& Element::SubtreeBounds() const {
  if (boundsKnown_) return subtreeBounds_;
  const Placement& placed = Placed();
  // A maximum below the minimum means nothing was added yet; the first rectangle then replaces the
  // values, so that the point 0, 0 does not slip into the bounds.
  float minX = 0, minY = 0, maxX = -1, maxY = -1;
  auto add = [&](const Rect& r) {
    if (maxX < minX) {
      minX = r.x, minY = r.y, maxX = r.xMax(), maxY = r.yMax();
      return;
    }
    minX = std::min(minX, r.x), minY = std::min(minY, r.y);
    maxX = std::max(maxX, r.xMax()), maxY = std::max(maxY, r.yMax());
  };
  if (placed.localRect.width > 0 && placed.localRect.height > 0) add(placed.toWorld.Bounds(placed.localRect));
  // Children count whether active or not, which is why SetActive need not forget any bounds. A
  // parent without an area adds nothing itself but still passes on its children's rectangles.
  for (const auto& child : children_) {
    const Rect& below = child->SubtreeBounds();
    if (below.width >= 0) add(below);
  }
  subtreeBounds_ = maxX < minX ? Rect{0, 0, -1, -1} : Rect{minX, minY, maxX - minX, maxY - minY};
  boundsKnown_ = true;
  return subtreeBounds_;
}

bool Element::SubtreeMayContain(Vec2 screenPoint) const {
  return SubtreeMayTouch({screenPoint.x, screenPoint.y, 0, 0});
}

bool Element::SubtreeMayTouch(const Rect& screenRect) const {
  const Rect& b = SubtreeBounds();
  if (b.width < 0) return false;
  // Edges count as touching, on top of the margin: with bounds from 100 to 200, a rectangle ending
  // at 99.6 still passes, as 99.6 is at least 99.5.
  return screenRect.x <= b.xMax() + CullMargin && screenRect.xMax() >= b.x - CullMargin &&
         screenRect.y <= b.yMax() + CullMargin && screenRect.yMax() >= b.y - CullMargin;
}

Rect Element::RectInParent() const { return Placed().rectInParent; }

Rect Element::LocalRect() const { return Placed().localRect; }

Affine Element::LocalToParent() const { return Placed().toParent; }

Affine Element::LocalToWorld() const { return Placed().toWorld; }

Rect Element::WorldBounds() const {
  const Placement& placed = Placed();
  return placed.toWorld.Bounds(placed.localRect);
}

Vec2 Element::ScreenToLocal(Vec2 screenPoint) const { return LocalToWorld().Inverse().Apply(screenPoint); }

// Takes the point into local space rather than testing the screen bounds, so the empty corners
// around a rotated element do not count. Activity is not looked at.
bool Element::ContainsScreenPoint(Vec2 screenPoint) const {
  const Placement& placed = Placed();
  const Rect& local = placed.localRect;
  if (local.width <= 0 || local.height <= 0) return false;
  const Affine& toWorld = placed.toWorld;
  // Scaled to nothing (a symbol that pops in from scale 0): it covers no point at all.
  if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;
  return local.Contains(toWorld.Inverse().Apply(screenPoint));
}

// Asking again for a facet that exists returns the same one and marks no change.
template <class F>
F& Element::AddFacet(std::unique_ptr<F>& slot) {
  if (!slot) {
    slot = std::make_unique<F>(*this);
    Touch();
  }
  return *slot;
}

Image& Element::AddImage() { return AddFacet(image_); }
Text& Element::AddText() { return AddFacet(text_); }
TextInput& Element::AddTextInput() { return AddFacet(textInput_); }
Button& Element::AddButton() { return AddFacet(button_); }
Toggle& Element::AddToggle() { return AddFacet(toggle_); }
ToggleGroup& Element::AddToggleGroup() { return AddFacet(toggleGroup_); }
Slider& Element::AddSlider() { return AddFacet(slider_); }
FadeGroup& Element::AddFadeGroup() { return AddFacet(fadeGroup_); }
ScrollView& Element::AddScrollView() {
  // Registers only on first creation, so the runtime lists each scroll view once.
  if (scrollView_ == nullptr) runtime_.scrollViews_.push_back(&AddFacet(scrollView_));
  return *scrollView_;
}
Draggable& Element::AddDraggable() { return AddFacet(draggable_); }
LongPress& Element::AddLongPress() { return AddFacet(longPress_); }
MeshRenderer& Element::AddMeshRenderer() { return AddFacet(meshRenderer_); }
Plot& Element::AddPlot() { return AddFacet(plot_); }

void Element::AttachComponent(std::unique_ptr<Component> component) {
  // The owner is set and the component listed before the runtime hears of it, because Awake may
  // run at once and use GetElement() or look up components.
  component->element_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  runtime_.OnComponentAttached(ref);
}

void Element::Touch() const {
  ++version_;
  runtime_.MarkChanged();
}

}  // namespace vornik::ui
