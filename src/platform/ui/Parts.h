#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/log/Log.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"

namespace vornik::ui {

// How a controller finds its parts: by the name the screen description gave them.
//
//   T                          | found as
//   ---------------------------|------------------------------------------------------
//   Element                    | the first element of that name below `root`
//   a facet (Button, Text, ...) | that element's facet of the kind
//   a component                | that element's component of the type
//
// The search is depth-first in drawing order and skips `root` itself. A part that is
// not there (no element of the name, or no such facet on it) is one debug-log line and
// nullptr; the controller then carries on without it.
template <class T>
T* FindPart(const Element& root, std::string_view name) {
  Element* element = root.FindDescendant(name);
  T* part = nullptr;
  if (element != nullptr) {
    if constexpr (std::is_same_v<T, Element>) {
      part = element;
    } else if constexpr (std::is_same_v<T, Image>) {
      part = element->GetImage();
    } else if constexpr (std::is_same_v<T, Text>) {
      part = element->GetText();
    } else if constexpr (std::is_same_v<T, TextInput>) {
      part = element->GetTextInput();
    } else if constexpr (std::is_same_v<T, Button>) {
      part = element->GetButton();
    } else if constexpr (std::is_same_v<T, Toggle>) {
      part = element->GetToggle();
    } else if constexpr (std::is_same_v<T, ToggleGroup>) {
      part = element->GetToggleGroup();
    } else if constexpr (std::is_same_v<T, Slider>) {
      part = element->GetSlider();
    } else if constexpr (std::is_same_v<T, FadeGroup>) {
      part = element->GetFadeGroup();
    } else if constexpr (std::is_same_v<T, ScrollView>) {
      part = element->GetScrollView();
    } else if constexpr (std::is_same_v<T, MeshRenderer>) {
      part = element->GetMeshRenderer();
    } else if constexpr (std::is_same_v<T, Plot>) {
      part = element->GetPlot();
    } else {
      static_assert(std::is_base_of_v<Component, T>, "FindPart finds elements, facets and components");
      part = element->GetComponent<T>();
    }
  }
  if (part == nullptr) {
    Log::Write("No part named " + std::string(name) + " below '" + root.Path() + "'");
  }
  return part;
}

}  // namespace vornik::ui
