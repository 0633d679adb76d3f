#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/random/Random.h"
#include "platform/ui/MeshRenderer.h"
#include "score/Statistics.h"
#include "score/Test.h"

namespace vornik::score {

// A statistic selector prints by its name; one outside one..five as its number.
inline void PrintTo(Statistics::Type type, std::ostream* os) {
  static constexpr const char* names[] = {"one", "two", "three", "four", "five"};
  int index = static_cast<int>(type);
  if (index >= 0 && index < 5) {
    *os << names[index];
  } else {
    *os << "Type(" << index << ")";
  }
}

}  // namespace vornik::score

namespace vornik::score::scoretest {

inline std::vector<int> Values(const Statistics& stats) {
  std::vector<int> values;
  for (Statistics::Type type : AllStatTypes) values.push_back(stats.GetStatAmount(type));
  return values;
}

// The six published values as (total, s0..s4).
inline std::vector<int> Published() {
  return {Test::totalScore, Test::score0, Test::score1, Test::score2, Test::score3, Test::score4};
}

// What a driver's start draws from a source seeded with `seed`: one draw in 3..10 per
// statistic, in the order one..five.
inline std::vector<int> FirstDraws(std::uint64_t seed) {
  Random random(seed);
  std::vector<int> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(random.Range(3, 10));
  return draws;
}

// The tip of every axis of a radar mesh whose statistics hold `values`, by the closed
// form x = 220 n sin a, y = 220 n cos a (computed in double as the reference).
inline std::vector<ui::Vec2> ExpectedTips(const std::vector<int>& values) {
  std::vector<ui::Vec2> tips;
  for (std::size_t k = 0; k < values.size(); ++k) {
    double a = 72.0 * static_cast<double>(k) * 3.14159265358979323846 / 180.0;
    double r = 220.0 * values[k] / 10.0;
    tips.push_back({static_cast<float>(r * std::sin(a)), static_cast<float>(r * std::cos(a))});
  }
  return tips;
}

}  // namespace vornik::score::scoretest
