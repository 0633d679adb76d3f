#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace vornik::tween {
namespace {
// A tween counts as ended within this tolerance, so that frame times that add up to the
// duration end it in that frame and not one later because of rounding.
constexpr double EndTolerance = 1e-6;
}  // namespace

TweenEngine::Handle& TweenEngine::Handle::SetEase(Ease ease) {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->ease = ease;
  }
  return *this;
}

TweenEngine::Handle& TweenEngine::Handle::OnComplete(std::function<void()> callback) {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->onComplete = std::move(callback);
  }
  return *this;
}

bool TweenEngine::Handle::IsActive() const { return engine_ != nullptr && engine_->Find(id_) != nullptr; }

void TweenEngine::Handle::Kill() {
  if (Tween* t = engine_ ? engine_->Find(id_) : nullptr) {
    t->dead = true;
  }
}

TweenEngine::Tween* TweenEngine::Find(Id id) {
  for (auto& t : tweens_) {
    if (t.id == id && !t.dead) return &t;
  }
  return nullptr;
}

const TweenEngine::Tween* TweenEngine::Find(Id id) const {
  for (const auto& t : tweens_) {
    if (t.id == id && !t.dead) return &t;
  }
  return nullptr;
}

TweenEngine::Handle TweenEngine::Add(const void* target, const ui::Element* element, Values start, Values end,
                                     int components, std::function<void(const Values&)> apply, float duration) {
  Id id = nextId_++;
  tweens_.push_back(Tween{id, target, element, start, end, components, std::move(apply), std::max(duration, 0.0f),
                          0, DefaultEase, {}, frame_, false});
  return Handle(this, id);
}

TweenEngine::Handle TweenEngine::MoveX(ui::Element& element, float x, float duration) {
  return Add(&element, &element, {element.AnchoredPosition().x}, {x}, 1,
             [&element](const Values& v) { element.SetAnchoredX(v[0]); }, duration);
}

TweenEngine::Handle TweenEngine::MoveY(ui::Element& element, float y, float duration) {
  return Add(&element, &element, {element.AnchoredPosition().y}, {y}, 1,
             [&element](const Values& v) { element.SetAnchoredY(v[0]); }, duration);
}

TweenEngine::Handle TweenEngine::Size(ui::Element& element, ui::Vec2 size, float duration) {
  ui::Vec2 s = element.SizeDelta();
  return Add(&element, &element, {s.x, s.y}, {size.x, size.y}, 2,
             [&element](const Values& v) { element.SetSizeDelta({v[0], v[1]}); }, duration);
}

TweenEngine::Handle TweenEngine::Scale(ui::Element& element, ui::Vec2 scale, float duration) {
  ui::Vec2 s = element.Scale();
  return Add(&element, &element, {s.x, s.y}, {scale.x, scale.y}, 2,
             [&element](const Values& v) { element.SetScale({v[0], v[1]}); }, duration);
}

TweenEngine::Handle TweenEngine::RotateBy(ui::Element& element, float degrees, float duration) {
  float r = element.RotationZ();
  return Add(&element, &element, {r}, {r + degrees}, 1,
             [&element](const Values& v) { element.SetRotationZ(v[0]); }, duration);
}

TweenEngine::Handle TweenEngine::Fade(ui::FadeGroup& group, float alpha, float duration) {
  return Add(&group, &group.GetElement(), {group.Alpha()}, {alpha}, 1,
             [&group](const Values& v) { group.SetAlpha(v[0]); }, duration);
}

TweenEngine::Handle TweenEngine::Tint(ui::Image& image, ui::Color color, float duration) {
  ui::Color c = image.GetColor();
  return Add(&image, &image.GetElement(), {c.r, c.g, c.b, c.a}, {color.r, color.g, color.b, color.a}, 4,
             [&image](const Values& v) { image.SetColor({v[0], v[1], v[2], v[3]}); }, duration);
}

TweenEngine::Handle TweenEngine::Fill(ui::Image& image, float amount, float duration) {
  return Add(&image, &image.GetElement(), {image.FillAmount()}, {amount}, 1,
             [&image](const Values& v) { image.SetFillAmount(v[0]); }, duration);
}

TweenEngine::Handle TweenEngine::Value(ui::Slider& slider, float value, float duration) {
  return Add(&slider, &slider.GetElement(), {slider.Value()}, {value}, 1,
             [&slider](const Values& v) { slider.SetValue(v[0]); }, duration);
}

void TweenEngine::Kill(const void* target) {
  for (auto& t : tweens_) {
    if (t.target == target) t.dead = true;
  }
}

void TweenEngine::KillElement(const ui::Element* element) {
  for (auto& t : tweens_) {
    if (t.element == element) t.dead = true;
  }
}

void TweenEngine::KillAll() {
  for (auto& t : tweens_) t.dead = true;
}

void TweenEngine::Step(float deltaTime) {
  ++stepDepth_;
  // Index loop: completion callbacks may append tweens, which moves the storage.
  std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (tweens_[i].dead || tweens_[i].bornFrame >= frame_) {
      continue;
    }
    Tween& t = tweens_[i];
    t.elapsed += deltaTime;
    bool finished = t.elapsed >= t.duration - EndTolerance;
    float eased = finished ? 1.0f : Evaluate(t.ease, static_cast<float>(t.elapsed / t.duration));
    Values value{};
    for (int c = 0; c < t.components; ++c) {
      value[c] = finished ? t.end[c] : t.start[c] + (t.end[c] - t.start[c]) * eased;
    }
    auto apply = t.apply;  // keep a copy: the callback below may grow the vector
    apply(value);
    if (finished) {
      tweens_[i].dead = true;
      auto onComplete = std::move(tweens_[i].onComplete);
      if (onComplete) onComplete();
    }
  }
  if (--stepDepth_ == 0) {
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
  }
}

std::size_t TweenEngine::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

std::size_t TweenEngine::ActiveCount(const void* target) const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [target](const Tween& t) { return !t.dead && t.target == target; }));
}

}  // namespace vornik::tween
