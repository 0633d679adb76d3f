#include "platform/random/Random.h"

#include <cmath>
#include <utility>

namespace vornik {

Random::Random() : engine_(std::random_device{}()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

int Random::Range(int min, int max) {
  if (min > max) {
    std::swap(min, max);
  }
  return std::uniform_int_distribution<int>(min, max)(engine_);
}

float Random::Range(float min, float max) {
  if (min > max) {
    std::swap(min, max);
  }
  // uniform_real_distribution is half-open; widen the upper end by one step so that
  // max itself can be drawn.
  float upper = std::nextafter(max, max + 1.0f);
  float value = std::uniform_real_distribution<float>(min, upper)(engine_);
  return value > max ? max : value;
}

}  // namespace vornik
