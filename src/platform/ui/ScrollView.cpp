#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"

namespace vornik::ui {
namespace {

// Distance shown for a pull of `over` past an end: grows ever slower and never reaches
// the viewport's size.
float RubberBand(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // In a view of 1000, a pull of 100 shows about 52 and a pull of 1000 about 355.
  return (1 - 1 / (over * 0.55f / viewSize + 1)) * viewSize;
}

constexpr float SpringTime = 0.06f;  // time constant of the return after release

}  // namespace

void ScrollView::SetContent(Element* content) {
  content_ = content;
  Touch();
}

float ScrollView::ViewHeight() const { return GetElement().LocalRect().height; }

float ScrollView::ContentHeight() const { return content_ != nullptr ? content_->LocalRect().height : 0; }

// Distance of the content's top edge above the viewport's top edge.
float ScrollView::Offset() const {
  if (content_ == nullptr) return 0;
  // Measured in the viewport's own coordinates, so a transform shared by both elements cancels
  // out.
  Affine toView = GetElement().LocalToWorld().Inverse() * content_->LocalToWorld();
  Rect c = content_->LocalRect();
  float contentTop = toView.Apply({c.x, c.yMax()}).y;
  return contentTop - GetElement().LocalRect().yMax();
}

// Negative for content shorter than the viewport: 600 in 1000 gives -400. Callers that need a
// bound raise it to 0.
float ScrollView::Range() const { return ContentHeight() - ViewHeight(); }

void ScrollView::SetOffset(float offset) {
  if (content_ == nullptr) return;
  float delta = offset - Offset();
  if (delta == 0) return;
  content_->SetAnchoredY(content_->AnchoredPosition().y + delta);
  for (Element* follower : followers_) follower->SetAnchoredY(follower->AnchoredPosition().y + delta);
}

Vec2 ScrollView::NormalizedPosition() const {
  if (content_ == nullptr || !vertical_) return {0, 1};
  float range = Range();
  float scale = range > 0 ? range : ViewHeight();
  if (scale <= 0) return {0, 1};
  // With a range of 1000, an offset of 250 gives 0.75.
  return {0, 1 - Offset() / scale};
}

void ScrollView::SetVerticalNormalizedPosition(float y) {
  EndGlide();
  float range = Range();
  float scale = range > 0 ? range : ViewHeight();
  SetOffset((1 - y) * scale);
  NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
  Vec2 now = NormalizedPosition();
  if (!(now == lastReported_)) {
    // Stored before raising, so a handler that sets the same position again causes no second
    // report.
    lastReported_ = now;
    OnValueChanged.Raise(now);
  }
}

double ScrollView::Now() const { return GetElement().GetRuntime().Time(); }

void ScrollView::BeginDrag(Vec2 pointer) {
  EndGlide();
  moveCount_ = 0;
  dragging_ = true;
  pressPointer_ = pointer;
  pressContentPosition_ = {0, Offset()};
  OnBeginDrag.Raise(pointer);
}

void ScrollView::Drag(Vec2 pointer) {
  if (!dragging_ || !vertical_ || content_ == nullptr) return;
  float raw = pressContentPosition_.y + (pointer.y - pressPointer_.y);
  RecordMove(raw);
  float high = std::max(Range(), 0.0f);
  float view = ViewHeight();
  float shown = raw;
  if (raw < 0) {
    shown = -RubberBand(-raw, view);
  } else if (raw > high) {
    shown = high + RubberBand(raw - high, view);
  }
  SetOffset(shown);
  NotifyIfMoved();
}

void ScrollView::EndDrag(Vec2 pointer) {
  if (!dragging_) return;
  Drag(pointer);
  dragging_ = false;
  OnEndDrag.Raise(pointer);
  StartGlide();
}

// One move a frame is kept (the frame's last), so that a window's many pointer events in
// one frame do not push the older frames out.
void ScrollView::RecordMove(float raw) {
  const double now = Now();
  if (moveCount_ > 0 && moves_[moveCount_ - 1].raw == raw) return;  // no move
  if (moveCount_ > 0 && moves_[moveCount_ - 1].time == now) {
    moves_[moveCount_ - 1].raw = raw;
    return;
  }
  if (moveCount_ == MoveCount) {
    std::copy(moves_.begin() + 1, moves_.end(), moves_.begin());
    --moveCount_;
  }
  moves_[moveCount_++] = {now, raw};
}

float ScrollView::ReleaseSpeed() const {
  if (moveCount_ == 0) return 0;
  const Move& last = moves_[moveCount_ - 1];
  if (last.time != Now()) return 0;  // a frame went by without a move: the finger rested
  const Move* first = &last;
  for (std::size_t i = moveCount_ - 1; i-- > 0;) {
    if (last.time - moves_[i].time > GlideWindow + 1e-6) break;
    first = &moves_[i];
  }
  const double span = last.time - first->time;
  if (span <= 0) return 0;
  return static_cast<float>((last.raw - first->raw) / span);
}

void ScrollView::StartGlide() {
  const float speed = ReleaseSpeed();
  moveCount_ = 0;
  if (content_ == nullptr || !vertical_ || Range() <= 0) return;
  const float offset = Offset();
  if (offset < 0 || offset > Range()) return;
  if (std::abs(speed) < MinGlideSpeed) return;
  gliding_ = true;
  glideSpeed_ = std::clamp(speed, -MaxGlideSpeed, MaxGlideSpeed);
}

bool ScrollView::CatchGlide() {
  if (!gliding_) return false;
  glideSpeed_ = 0;
  return true;
}

void ScrollView::EndGlide() {
  gliding_ = false;
  glideSpeed_ = 0;
}

// The speed decays exponentially; the content moves by the speed's integral over the
// frame, so the path does not depend on the frame rate.
void ScrollView::StepGlide(float deltaTime, float offset, float high) {
  const bool past = offset < 0 || offset > high;
  const float time = past ? BounceTime : GlideTime;
  const float decay = std::exp(-deltaTime / time);
  SetOffset(offset + glideSpeed_ * time * (1 - decay));
  glideSpeed_ *= decay;
  if (std::abs(glideSpeed_) < StopGlideSpeed) glideSpeed_ = 0;
}

void ScrollView::ScrollBy(float deltaY) {
  if (!vertical_ || content_ == nullptr) return;
  EndGlide();
  float high = std::max(Range(), 0.0f);
  SetOffset(std::clamp(Offset() + deltaY, 0.0f, high));
  NotifyIfMoved();
}

void ScrollView::Step(float deltaTime) {
  if (content_ == nullptr) {
    EndGlide();
  } else if (!dragging_) {
    float offset = Offset();
    float high = std::max(Range(), 0.0f);
    if (glideSpeed_ != 0) {
      StepGlide(deltaTime, offset, high);
    } else {
      float bound = std::clamp(offset, 0.0f, high);
      if (offset != bound) {
        float over = (offset - bound) * std::exp(-deltaTime / SpringTime);
        SetOffset(std::abs(over) < 0.5f ? bound : bound + over);
      } else {
        gliding_ = false;  // at rest within the ends
      }
    }
  }
  NotifyIfMoved();
}

}  // namespace vornik::ui
