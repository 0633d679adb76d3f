#include <gtest/gtest.h>

#include <ostream>

#include "platform/tween/Easing.h"

namespace vornik::tween {

// Curves print by name in failure messages.
void PrintTo(Ease ease, std::ostream* os) {
  switch (ease) {
    case Ease::Linear:
      *os << "Linear";
      return;
    case Ease::InQuad:
      *os << "InQuad";
      return;
    case Ease::OutQuad:
      *os << "OutQuad";
      return;
    case Ease::InOutQuad:
      *os << "InOutQuad";
      return;
    case Ease::OutCubic:
      *os << "OutCubic";
      return;
    case Ease::OutBounce:
      *os << "OutBounce";
      return;
  }
  *os << "Ease(" << static_cast<int>(ease) << ")";
}

namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Easing, CurvesHaveTheirShape) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.2f, 0.3025f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      // Out-bounce in its third and fourth arcs, 7.5625 (t - 2.25/2.75)^2 + 0.9375 and
      // 7.5625 (t - 2.625/2.75)^2 + 0.984375, on both sides of each arc's top.
      {Ease::OutBounce, 0.8f, 0.94f},
      {Ease::OutBounce, 0.88f, 0.9664f},
      {Ease::OutBounce, 0.95f, 0.98453125f},
      {Ease::OutBounce, 0.99f, 0.99388125f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << ::testing::PrintToString(c.ease) << " at " << c.t;
  }
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBounce}) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << ::testing::PrintToString(e);
    EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << ::testing::PrintToString(e);
  }
  // Out-bounce touches 1 and falls back: it is not monotonic.
  EXPECT_GT(Evaluate(Ease::OutBounce, 0.36f), Evaluate(Ease::OutBounce, 0.5f));
}

}  // namespace
}  // namespace vornik::tween
