#pragma once

#include <functional>

namespace vornik::ui {

class Element;

// Builds a subtree below a fresh root element: children, facets and components. Copying
// a template (Runtime::Instantiate) runs it for a new element under the chosen parent;
// the caller then finds the parts it needs by name.
using Template = std::function<void(Element& root)>;

}  // namespace vornik::ui
