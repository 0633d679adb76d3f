#pragma once

#include <array>
#include <cstddef>
#include <vector>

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
// A release with speed lets the content glide on (frame time t, speed v in units a
// second, the pointer's speed when the finger lifted):
//
//   situation                                  | glide
//   -------------------------------------------|------------------------------------------
//   release: the finger's speed                | its moves over the last GlideWindow (0.1 s)
//                                              | of frame time up to the release
//   release after a frame without a move, or   | none: the finger had come to rest
//   with every move inside one frame           |
//   release past an end, or content no longer  | none: the spring returns it as above
//   than the viewport                          |
//   |v| < MinGlideSpeed (150) at release       | none
//   |v| > MaxGlideSpeed (20000)                | starts at MaxGlideSpeed
//   each frame inside the ends                 | v shrinks by e^(-t / 0.35 s), the content
//                                              | moves the integral of it (a glide from v
//                                              | travels v × 0.35 s in all)
//   each frame past an end (the bounce)        | v shrinks by e^(-t / 0.03 s)
//   |v| < StopGlideSpeed (30)                  | the speed ends; past an end the spring
//                                              | returns it as after a drag
//   a press on the view or inside it           | the speed ends at once (the press is no tap,
//                                              | InputDispatcher.h); a return goes on
//   a drag, the wheel, the keys, a set position| the glide ends; the step is exact
//
// Gliding() holds from the release until the content rests within its ends, the bounce's
// return included, so that gestures can tell the finger's pulls from the glide's.
//
// OnValueChanged is told every change of the position; OnBeginDrag and OnEndDrag report
// the pointer where the drag began and where it ended.
class ScrollView : public Facet {
 public:
  static constexpr float GlideWindow = 0.1f;
  static constexpr float MinGlideSpeed = 150;
  static constexpr float MaxGlideSpeed = 20000;
  static constexpr float StopGlideSpeed = 30;
  static constexpr float GlideTime = 0.35f;   // time constant of the slowing inside the ends
  static constexpr float BounceTime = 0.03f;  // and past them

  using Facet::Facet;

  Element* Content() const { return content_; }
  void SetContent(Element* content);
  // An element that moves with the content without being part of it (a header above the
  // content's first row): every move of the content moves it by as much. It must live as
  // long as the scroll view (a sibling of the content, say).
  void AddFollower(Element* follower) { followers_.push_back(follower); }
  bool Vertical() const { return vertical_; }
  void SetVertical(bool vertical) { vertical_ = vertical; }
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }

  Vec2 NormalizedPosition() const;
  void SetVerticalNormalizedPosition(float y);
  bool Dragging() const { return dragging_; }
  bool Gliding() const { return gliding_; }
  // The glide's speed in units a second (positive: the content moves up), 0 at rest.
  float GlideSpeed() const { return glideSpeed_; }
  // A press caught the content: the glide's speed ends. Answers whether it was gliding.
  bool CatchGlide();

  // Pointer input, driven by the input dispatcher.
  void BeginDrag(Vec2 pointer);
  void Drag(Vec2 pointer);
  void EndDrag(Vec2 pointer);
  // Moves the content by a wheel step within its ends.
  void ScrollBy(float deltaY);
  // The glide and the elastic return after release; the runtime calls it once per frame.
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
  void RecordMove(float raw);
  float ReleaseSpeed() const;
  void StartGlide();
  void StepGlide(float deltaTime, float offset, float high);
  void EndGlide();
  double Now() const;
  float ViewHeight() const;
  float ContentHeight() const;

  Element* content_ = nullptr;
  std::vector<Element*> followers_;
  bool vertical_ = true;
  bool horizontal_ = false;
  bool dragging_ = false;
  Vec2 pressPointer_{};
  Vec2 pressContentPosition_{};
  Vec2 lastReported_{-1e9f, -1e9f};
  // The finger's recent moves: the unresisted offset it asked for, at a frame time.
  struct Move {
    double time;
    float raw;
  };
  static constexpr std::size_t MoveCount = 16;
  std::array<Move, MoveCount> moves_{};
  std::size_t moveCount_ = 0;  // how many of moves_ hold moves, the newest at moveCount_-1
  bool gliding_ = false;
  float glideSpeed_ = 0;
};

}  // namespace vornik::ui
