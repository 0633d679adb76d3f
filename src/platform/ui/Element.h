#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Accessible.h"
#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {

class Runtime;
class Image;
class Text;
class TextInput;
class Button;
class Toggle;
class ToggleGroup;
class Slider;
class FadeGroup;
class ScrollView;
class Draggable;
class LongPress;
class MeshRenderer;
class Plot;

// A node of the screen tree. Its rectangle follows from the parent's rectangle through
// the rect transform:
//
//   anchor region = parent rect min + anchorMin..anchorMax × parent rect size
//   size          = anchor region size + sizeDelta
//   pivot point   = anchor region min + anchor region size × pivot + anchoredPosition
//   own rect      = pivot point − size × pivot, of that size (in the parent's space)
//
// Scale and z rotation turn about the pivot and apply to the subtree. The offsets are
// the corners of the own rect relative to the anchor region's corners:
//   offsetMin = anchoredPosition − sizeDelta × pivot
//   offsetMax = anchoredPosition + sizeDelta × (1 − pivot)
// y grows upwards; the root is the logical screen with its origin at the lower left.
class Element {
 public:
  Element(Runtime& runtime, std::string name, Element* parent);
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  Runtime& GetRuntime() const { return runtime_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Slash-separated names from the root's child down to this element.
  std::string Path() const;

  // ---- accessibility (see Accessible.h for the names and roles that follow from facets) ----
  const AccessibleInfo& Accessible() const { return accessible_; }
  void SetAccessibleName(std::string name) { accessible_.name = std::move(name); }
  void SetAccessibleRole(Role role) { accessible_.role = role; }
  void SetAccessibleSelected(bool selected) { accessible_.selected = selected; }

  // ---- tree ----
  Element* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  Element& Child(std::size_t index) const { return *children_[index]; }
  Element& CreateChild(std::string name);
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  // Moves this element under another parent, keeping its rect transform values.
  void SetParent(Element& newParent);
  bool IsAncestorOf(const Element& other) const;

  // Relative path of child names, "a/b/c"; "name[2]" picks the third child called name.
  Element* Find(std::string_view path) const;
  // Depth-first search of the whole subtree (this element excluded) for a name.
  Element* FindDescendant(std::string_view name) const;

  // ---- activity ----
  bool ActiveSelf() const { return active_; }
  void SetActive(bool active);
  bool ActiveInHierarchy() const;
  // Destroy was requested; the element goes at the end of the frame.
  bool IsDestroyPending() const { return destroyPending_; }

  // ---- rect transform ----
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  Vec2 Scale() const { return scale_; }
  float RotationZ() const { return rotationZ_; }
  Vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  Vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2{1, 1} - pivot_); }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetAnchoredX(float x);
  void SetAnchoredY(float y);
  void SetSizeDelta(Vec2 v);
  void SetScale(Vec2 v);
  void SetRotationZ(float degrees);
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Stretch to the parent's full rectangle with the given insets.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The own rectangle in the element's local space (origin at the pivot).
  Rect LocalRect() const;
  // The rectangle in the parent's local space (scale and rotation not applied).
  Rect RectInParent() const;
  // Local space to parent space, and to screen space.
  Affine LocalToParent() const;
  Affine LocalToWorld() const;
  // Axis-aligned bounds of the own rectangle on the screen.
  Rect WorldBounds() const;
  // Whether a screen rectangle of the element or of a descendant (active or not) with an
  // area may hold or touch the point or the rectangle: false only when none can. Hit tests
  // and the focus order skip the subtrees that answer false.
  bool SubtreeMayContain(Vec2 screenPoint) const;
  bool SubtreeMayTouch(const Rect& screenRect) const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;
  Vec2 ScreenToLocal(Vec2 screenPoint) const;

  // ---- facets (at most one of each kind) ----
  Image& AddImage();
  Text& AddText();
  TextInput& AddTextInput();
  Button& AddButton();
  Toggle& AddToggle();
  ToggleGroup& AddToggleGroup();
  Slider& AddSlider();
  FadeGroup& AddFadeGroup();
  ScrollView& AddScrollView();
  Draggable& AddDraggable();
  LongPress& AddLongPress();
  MeshRenderer& AddMeshRenderer();
  Plot& AddPlot();
  Image* GetImage() const { return image_.get(); }
  Text* GetText() const { return text_.get(); }
  TextInput* GetTextInput() const { return textInput_.get(); }
  Button* GetButton() const { return button_.get(); }
  Toggle* GetToggle() const { return toggle_.get(); }
  ToggleGroup* GetToggleGroup() const { return toggleGroup_.get(); }
  Slider* GetSlider() const { return slider_.get(); }
  FadeGroup* GetFadeGroup() const { return fadeGroup_.get(); }
  ScrollView* GetScrollView() const { return scrollView_.get(); }
  Draggable* GetDraggable() const { return draggable_.get(); }
  LongPress* GetLongPress() const { return longPress_.get(); }
  MeshRenderer* GetMeshRenderer() const { return meshRenderer_.get(); }
  Plot* GetPlot() const { return plot_.get(); }

  // ---- components ----
  // Creates a component on this element; it wakes at once (or when the template being
  // copied has been built completely) and starts on the next frame.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  std::size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(std::size_t i) const { return *components_[i]; }

  // Tells the runtime that something visible changed (the renderer draws again).
  void Touch() const;
  // For the renderer's damage tracking: a number no other element of the process has had,
  // and a count that grows with every Touch (of the element or one of its facets) and every
  // change of its transform values but the anchored position alone.
  std::uint64_t Serial() const { return serial_; }
  std::uint64_t Version() const { return version_; }

 private:
  friend class Runtime;
  // What the rect transform gives, computed when first asked and kept until a value it
  // depends on changes: the element's own transform values or those of an ancestor.
  struct Placement {
    Rect rectInParent;
    Rect localRect;
    Affine toParent;
    Affine toWorld;
  };
  const Placement& Placed() const;
  // A transform value of this element changed: its placement and that of its subtree are
  // computed again, and the subtree bounds of it and its ancestors.
  void Moved();
  void ForgetPlacement() const;
  void ForgetSubtreeBoundsUpwards() const;
  const Rect& SubtreeBounds() const;
  void AttachComponent(std::unique_ptr<Component> component);
  std::unique_ptr<Element> DetachChild(Element& child);
  template <class F>
  F& AddFacet(std::unique_ptr<F>& slot);

  Runtime& runtime_;
  std::string name_;
  Element* parent_;
  std::vector<std::unique_ptr<Element>> children_;
  bool active_ = true;
  bool destroyPending_ = false;
  AccessibleInfo accessible_;
  std::uint64_t serial_;
  mutable std::uint64_t version_ = 0;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  Vec2 scale_{1, 1};
  float rotationZ_ = 0;

  // Kept while placed_ / boundsKnown_ are set. An element placed has its ancestors placed,
  // and one whose subtree bounds are known has them known for its whole subtree (so
  // forgetting stops at the first element that holds nothing any more).
  mutable Placement placement_;
  mutable Rect subtreeBounds_;  // width < 0: no rectangle with an area in the subtree
  mutable bool placed_ = false;
  mutable bool boundsKnown_ = false;

  std::unique_ptr<Image> image_;
  std::unique_ptr<Text> text_;
  std::unique_ptr<TextInput> textInput_;
  std::unique_ptr<Button> button_;
  std::unique_ptr<Toggle> toggle_;
  std::unique_ptr<ToggleGroup> toggleGroup_;
  std::unique_ptr<Slider> slider_;
  std::unique_ptr<FadeGroup> fadeGroup_;
  std::unique_ptr<ScrollView> scrollView_;
  std::unique_ptr<Draggable> draggable_;
  std::unique_ptr<LongPress> longPress_;
  std::unique_ptr<MeshRenderer> meshRenderer_;
  std::unique_ptr<Plot> plot_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace vornik::ui
