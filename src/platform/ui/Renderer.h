#pragma once

namespace vornik::ui {

class Element;

// Draws the screen tree. The runtime calls it at the end of a frame in which something
// visible changed.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(const Element& root) = 0;
};

}  // namespace vornik::ui
