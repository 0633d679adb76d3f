/*
 * Holds a value within a range; SetRange ends in SetValue, so a narrowed range also moves the
 * value and reports the change.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

namespace vornik::ui {

void Slider::SetValue(float value) {
  if (Change(value_, std::clamp(value, minValue_, maxValue_))) OnValueChanged.Raise(value_);
}

void Slider::SetRange(float min, float max) {
  // std::clamp requires the lower bound not to exceed the upper.
  if (min > max) std::swap(min, max);
  minValue_ = min;
  maxValue_ = max;
  Touch();
  SetValue(value_);
}

float Slider::Normalized() const {
  return maxValue_ > minValue_ ? (value_ - minValue_) / (maxValue_ - minValue_) : 0.0f;
}

}  // namespace vornik::ui
