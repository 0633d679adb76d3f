#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

// Reports a press that is held still on the element or its subtree. The input dispatcher
// times the held press with the frame time (Runtime::Step):
//
//   while the pointer is down                         | result
//   --------------------------------------------------|------------------------------------
//   held for Seconds() without moving past the drag   | OnLongPress raised once, with the
//   threshold                                         | press position, in the frame that
//                                                     | reaches Seconds()
//   released earlier                                  | no long press; a tap clicks as usual
//   moved past the drag threshold earlier             | no long press; the drag goes on
//   released after the long press                     | no click of the pressed control
//   several long-press elements above the press       | the nearest one (innermost) only
//
// An element with this facet takes presses itself, so a press on its empty area reaches it
// instead of what lies below.
class LongPress : public Facet {
 public:
  using Facet::Facet;

  float Seconds() const { return seconds_; }
  void SetSeconds(float seconds) { seconds_ = seconds; }

  HandlerList<Vec2> OnLongPress;

 private:
  float seconds_ = 0.8f;
};

}  // namespace vornik::ui
