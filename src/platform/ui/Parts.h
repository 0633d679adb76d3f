#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ui/Component.h"
#include "platform/ui/Element.h"

namespace vornik::ui {

// What happens when a screen lacks a part its controller needs. The report is one log
// line ("LoginManager below 'login' is disabled: no part feedback, loginButton"); then
// the handler runs. Without a handler a debug build stops there (an assertion) and a
// release build goes on without the controller. Test programs set a handler that stops
// too (tests/support), so a screen that lacks a part fails where it is built.
using MissingPartsHandler = void (*)(const std::string& report);
// Sets the handler (nullptr: the default above) and returns the one set before.
MissingPartsHandler SetMissingPartsHandler(MissingPartsHandler handler);

// The part of type T on an element found by name: itself, a facet or a component.
template <class T>
T* PartOn(Element& element) {
  if constexpr (std::is_same_v<T, Element>) {
    return &element;
  } else if constexpr (std::is_same_v<T, Image>) {
    return element.GetImage();
  } else if constexpr (std::is_same_v<T, Text>) {
    return element.GetText();
  } else if constexpr (std::is_same_v<T, TextInput>) {
    return element.GetTextInput();
  } else if constexpr (std::is_same_v<T, Button>) {
    return element.GetButton();
  } else if constexpr (std::is_same_v<T, Toggle>) {
    return element.GetToggle();
  } else if constexpr (std::is_same_v<T, ToggleGroup>) {
    return element.GetToggleGroup();
  } else if constexpr (std::is_same_v<T, Slider>) {
    return element.GetSlider();
  } else if constexpr (std::is_same_v<T, FadeGroup>) {
    return element.GetFadeGroup();
  } else if constexpr (std::is_same_v<T, ScrollView>) {
    return element.GetScrollView();
  } else if constexpr (std::is_same_v<T, Draggable>) {
    return element.GetDraggable();
  } else if constexpr (std::is_same_v<T, LongPress>) {
    return element.GetLongPress();
  } else if constexpr (std::is_same_v<T, MeshRenderer>) {
    return element.GetMeshRenderer();
  } else if constexpr (std::is_same_v<T, Plot>) {
    return element.GetPlot();
  } else {
    static_assert(std::is_base_of_v<Component, T>, "a part is an element, a facet or a component");
    return element.GetComponent<T>();
  }
}

// The one way a controller finds its parts: by the names the screen description gave
// them (the constants of the screen's names header, screens/parts/), when the screen
// attaches the controller (AttachController below).
//
//   T                           | found as
//   ----------------------------|------------------------------------------------------
//   Element                     | the first element of that name below the root
//   a facet (Button, Text, ...) | that element's facet of the kind
//   a component                 | that element's component of the type
//
// The search is depth-first in drawing order and skips the root itself. A part that is
// not there (no element of the name, or no such facet on it) is noted; Complete() tells
// whether any was, and reports them once. A part found within another part that was
// not there is not there either.
class PartFinder {
 public:
  PartFinder(const Element& root, std::string_view controller) : root_(root), controller_(controller) {}

  template <class T>
  T* Find(std::string_view name) {
    return Find<T>(&root_, name);
  }
  template <class T>
  T* Find(const Element* within, std::string_view name) {
    Element* element = within != nullptr ? within->FindDescendant(name) : nullptr;
    T* part = element != nullptr ? PartOn<T>(*element) : nullptr;
    if (part == nullptr) Note(within, name);
    return part;
  }

  // True when every part asked for was found; otherwise reports the missing ones.
  bool Complete();
  // The element the parts are found below (for what comes with the screen besides its
  // elements, such as its runtime's pictures).
  const Element& Root() const { return root_; }

 private:
  void Note(const Element* within, std::string_view name);

  const Element& root_;
  std::string controller_;
  std::string missing_;
};

// Attaches a controller to `host` with the parts C::FindParts(PartFinder&) finds below
// `root` (passed to C's constructor first, then `args`). When a part is missing the
// screen is broken: the report above, and the controller is left off (nullptr), so no
// controller ever runs without its parts and none checks them.
template <class C, class... Args>
C* AttachController(Element& host, const Element& root, std::string_view controller, Args&&... args) {
  PartFinder finder(root, controller);
  auto parts = C::FindParts(finder);
  if (!finder.Complete()) return nullptr;
  return &host.AddComponent<C>(std::move(parts), std::forward<Args>(args)...);
}

}  // namespace vornik::ui
