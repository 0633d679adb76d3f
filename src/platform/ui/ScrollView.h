#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

class Element;

// A viewport (its own element) that shows part of a larger content element. The content
// moves with the pointer; past either end it follows with rubber-band resistance and
// springs back after release.
//
// The normalised position is 1 with the content's top at the viewport's top and 0 with
// its bottom at the viewport's bottom (vertical; horizontal: 0 left, 1 right):
//
//   situation                                  | vertical position
//   -------------------------------------------|------------------------------------------
//   at rest at the top / bottom                | 1 / 0
//   content pulled down past its top           | above 1
//   content pulled up past its bottom          | below 0
//   content shorter than the viewport          | scale of the viewport height, 1 at rest
//   after release past an end                  | returns to the end, most of the way within
//                                              | 0.3 s: the pull left shrinks by
//                                              | e^(-frame time / 0.06 s) each frame, and once
//                                              | less than half a unit would be left it stands
//                                              | at the end
//
// OnValueChanged is told every change of the position; OnBeginDrag and OnEndDrag report
// the pointer where the drag began and where it ended.
class ScrollView : public Facet {
 public:
  using Facet::Facet;

  Element* Content() const { return content_; }
  void SetContent(Element* content);
  bool Vertical() const { return vertical_; }
  void SetVertical(bool vertical) { vertical_ = vertical; }
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }

  Vec2 NormalizedPosition() const;
  void SetVerticalNormalizedPosition(float y);
  bool Dragging() const { return dragging_; }

  // Pointer input, driven by the input dispatcher.
  void BeginDrag(Vec2 pointer);
  void Drag(Vec2 pointer);
  void EndDrag(Vec2 pointer);
  // Moves the content by a wheel step within its ends.
  void ScrollBy(float deltaY);
  // Elastic return after release; the runtime calls it once per frame.
  void Step(float deltaTime);

  HandlerList<Vec2> OnValueChanged;
  HandlerList<Vec2> OnBeginDrag;
  HandlerList<Vec2> OnEndDrag;

  // How far the content may move: offset 0 is the top, Range() the bottom.
  float Range() const;
  float Offset() const;

 private:
  void SetOffset(float offset);
  void NotifyIfMoved();
  float ViewHeight() const;
  float ContentHeight() const;

  Element* content_ = nullptr;
  bool vertical_ = true;
  bool horizontal_ = false;
  bool dragging_ = false;
  Vec2 pressPointer_{};
  Vec2 pressContentPosition_{};
  Vec2 lastReported_{-1e9f, -1e9f};
};

}  // namespace vornik::ui
