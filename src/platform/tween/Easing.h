#pragma once

namespace vornik::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBounce };

// The default easing of every tween.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Maps the elapsed fraction t in 0..1 to the eased fraction; 0 → 0 and 1 → 1 for every curve.
float Evaluate(Ease ease, float t);

}  // namespace vornik::tween
