#pragma once

#include <cstdint>
#include <random>

namespace vornik {

// The one injectable source of random numbers. The app seeds it from the system; tests
// seed it with a fixed value so that every draw is repeatable.
class Random {
 public:
  Random();
  explicit Random(std::uint64_t seed);

  // Uniform integer in [min, max], both included. min > max is treated as [max, min].
  int Range(int min, int max);
  // Uniform float in the closed range [min, max].
  float Range(float min, float max);

 private:
  std::mt19937_64 engine_;
};

}  // namespace vornik
