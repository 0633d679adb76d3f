#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

// A value between a minimum and a maximum, drawn as a filled bar.
class Slider : public Facet {
 public:
  using Facet::Facet;

  float Value() const { return value_; }
  void SetValue(float value);  // clamped into min..max; raises OnValueChanged on a change
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  void SetRange(float min, float max);
  // Position of the value in the range, 0..1.
  float Normalized() const;

  HandlerList<float> OnValueChanged;

 private:
  float value_ = 0;
  float minValue_ = 0;
  float maxValue_ = 1;
};

}  // namespace vornik::ui
