/*
 * Scrolls content by moving its anchored position and reads the offset back from the geometry
 * instead of storing it. Drags, wheel steps, the spring and direct positioning all go through
 * SetOffset and then NotifyIfMoved, which raises OnValueChanged only for a new position. While a
 * drag is active, Step leaves the content where the pointer put it.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Element.h"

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
  if (delta != 0) content_->SetAnchoredY(content_->AnchoredPosition().y + delta);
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
  float range = Range();
  float scale = range > 0 ? range : ViewHeight();
  // y is not clamped; a value outside 0..1 leaves the content past an end until Step springs it
  // back.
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

void ScrollView::BeginDrag(Vec2 pointer) {
  dragging_ = true;
  pressPointer_ = pointer;
  pressContentPosition_ = {0, Offset()};
  OnBeginDrag.Raise(pointer);
}

void ScrollView::Drag(Vec2 pointer) {
  if (!dragging_ || !vertical_ || content_ == nullptr) return;
  // Computed from the press point, not the last move, so the resistance is not applied on top of
  // itself.
  float raw = pressContentPosition_.y + (pointer.y - pressPointer_.y);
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
  // The last move must come before the flag is cleared, since Drag ignores calls outside a drag.
  Drag(pointer);
  dragging_ = false;
  OnEndDrag.Raise(pointer);
}

void ScrollView::ScrollBy(float deltaY) {
  if (!vertical_ || content_ == nullptr) return;
  float high = std::max(Range(), 0.0f);
  SetOffset(std::clamp(Offset() + deltaY, 0.0f, high));
  NotifyIfMoved();
}

void ScrollView::Step(float deltaTime) {
  if (content_ != nullptr && !dragging_) {
    float offset = Offset();
    float high = std::max(Range(), 0.0f);
    float bound = std::clamp(offset, 0.0f, high);
    if (offset != bound) {
      // Exponential decay makes the return independent of the frame rate: two half steps shrink
      // the pull as much as one whole step.
      float over = (offset - bound) * std::exp(-deltaTime / SpringTime);
      SetOffset(std::abs(over) < 0.5f ? bound : bound + over);
    }
  }
  NotifyIfMoved();
}

}  // namespace vornik::ui
