#include <gtest/gtest.h>

#include "score/Test.h"

namespace vornik::score {
namespace {

using ScoreDriver = vornik::score::Test;

// Its own program: the published values are process-wide and any started driver
// overwrites them.
TEST(PublishedScore, IsZeroBeforeAnyDriverStarted) {
  EXPECT_EQ(ScoreDriver::totalScore, 0);
  EXPECT_EQ(ScoreDriver::score0, 0);
  EXPECT_EQ(ScoreDriver::score1, 0);
  EXPECT_EQ(ScoreDriver::score2, 0);
  EXPECT_EQ(ScoreDriver::score3, 0);
  EXPECT_EQ(ScoreDriver::score4, 0);
}

}  // namespace
}  // namespace vornik::score
