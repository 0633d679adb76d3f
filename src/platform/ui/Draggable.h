#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

// Receives drags that start on the element or its subtree. Begin reports the pointer
// where it went down, end where it was released (screen coordinates).
class Draggable : public Facet {
 public:
  using Facet::Facet;

  HandlerList<Vec2> OnBeginDrag;
  HandlerList<Vec2> OnDrag;
  HandlerList<Vec2> OnEndDrag;
};

}  // namespace vornik::ui
