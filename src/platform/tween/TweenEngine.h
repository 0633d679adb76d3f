#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tween/Easing.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {
class Element;
class FadeGroup;
class Image;
class Slider;
}  // namespace vornik::ui

namespace vornik::tween {

// Frame-driven tweens: each animates one property of a target from its value at creation
// to an end value over a duration. The engine never reads a clock.
//
//   rule                                   | behaviour
//   ---------------------------------------|--------------------------------------------
//   first advance                          | the first frame step after the one in which
//                                          | the tween was made (made between frames: the next)
//   each step                              | elapsed += frame time; value = start + (end −
//                                          | start) × ease(elapsed / duration)
//   end                                    | elapsed ≥ duration: the end value is set exactly,
//                                          | then the completion callback runs once
//   zero duration                          | completes at its first step
//   Kill(target)                           | stops the target's tweens where they are; no
//                                          | end value, no completion callback
//   two tweens on one target and property  | both run; each writes every step, so the one
//                                          | that ends last decides the final value
//   RotateBy                               | adds the angle to the rotation at creation
//   order within a step                    | creation order; callbacks may make or kill tweens
//
// The target of a transform tween (MoveX, MoveY, Size, Scale, RotateBy) is the element;
// of Fade the fade group, of Fill and Tint the image, of Value the slider.
class TweenEngine {
 public:
  using Id = std::uint64_t;

  class Handle {
   public:
    Handle() = default;
    Handle(TweenEngine* engine, Id id) : engine_(engine), id_(id) {}
    Handle& SetEase(Ease ease);
    Handle& OnComplete(std::function<void()> callback);
    bool IsActive() const;
    void Kill();
    Id GetId() const { return id_; }

   private:
    TweenEngine* engine_ = nullptr;
    Id id_ = 0;
  };

  Handle MoveX(ui::Element& element, float x, float duration);
  Handle MoveY(ui::Element& element, float y, float duration);
  Handle Size(ui::Element& element, ui::Vec2 size, float duration);
  Handle Scale(ui::Element& element, ui::Vec2 scale, float duration);
  Handle RotateBy(ui::Element& element, float degrees, float duration);
  Handle Fade(ui::FadeGroup& group, float alpha, float duration);
  Handle Tint(ui::Image& image, ui::Color color, float duration);
  Handle Fill(ui::Image& image, float amount, float duration);
  Handle Value(ui::Slider& slider, float value, float duration);

  // Stops every tween of the target without completing it.
  void Kill(const void* target);
  // Stops every tween that animates the element or one of its facets.
  void KillElement(const ui::Element* element);
  void KillAll();

  // Called by the runtime: a frame begins, then the tweens advance by its frame time.
  void BeginFrame() { ++frame_; }
  void Step(float deltaTime);

  std::size_t ActiveCount() const;
  std::size_t ActiveCount(const void* target) const;

 private:
  using Values = std::array<float, 4>;
  struct Tween {
    Id id;
    const void* target;
    const ui::Element* element;
    Values start;
    Values end;
    int components;
    std::function<void(const Values&)> apply;
    float duration;
    double elapsed = 0;  // summed in double: many float frame times must reach the duration exactly
    Ease ease = DefaultEase;
    std::function<void()> onComplete;
    long long bornFrame;
    bool dead = false;
  };

  Handle Add(const void* target, const ui::Element* element, Values start, Values end, int components,
             std::function<void(const Values&)> apply, float duration);
  Tween* Find(Id id);
  const Tween* Find(Id id) const;

  std::vector<Tween> tweens_;
  Id nextId_ = 1;
  long long frame_ = 0;
  int stepDepth_ = 0;
};

}  // namespace vornik::tween
