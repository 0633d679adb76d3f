/*
 * Drives the retry bookkeeping for saves by passing in elapsed seconds, so no real clock is
 * involved. A sent document is in flight until an answer comes: a failure starts a pause, while
 * success or forgetting removes it. Due advances the time and hands out the documents whose pause
 * is over, which puts them in flight again. Answers are matched by page name and text, so one for
 * an older text has no effect.
 */
#include "pages/PendingSaves.h"

#include <gtest/gtest.h>

namespace vornik::pages {
namespace {

using Document = PendingSaves::Document;

constexpr float Frame = 1.0f / 60;

// Frames of 1/60 s until the document comes due; -1 when it does not within `limit` s.
float SecondsUntilDue(PendingSaves& saves, float limit = 120) {
  for (int frame = 1; frame <= static_cast<int>(limit / Frame); ++frame) {
    if (!saves.Due(Frame).empty()) return static_cast<float>(frame) * Frame;
  }
  return -1;
}

TEST(PendingSaves, APauseGrowsFromFiveSecondsDoublingToAMinute) {
  struct Step {
    int failures;
    float pause;
  };
  // The pause is 5 s doubled per further failure: 5, 10, 20, 40, then 80 cut to 60. Twenty
  // failures check that the limit still holds far beyond that point.
  for (Step step : {Step{1, 5}, Step{2, 10}, Step{3, 20}, Step{4, 40}, Step{5, 60}, Step{6, 60}, Step{20, 60}}) {
    EXPECT_FLOAT_EQ(PendingSaves::PauseAfter(step.failures), step.pause) << step.failures;
  }
}

TEST(PendingSaves, AFailedDocumentComesDueAfterEachPauseUntilItIsStored) {
  PendingSaves saves;
  saves.Sent({"user", "A1", "v1"});
  EXPECT_TRUE(saves.Due(100).empty()) << "in flight: nothing is due";
  for (float pause : {5.0f, 10.0f, 20.0f, 40.0f, 60.0f, 60.0f}) {
    // No new Sent is needed between rounds, because a document handed out by Due counts as sent
    // again.
    saves.Failed("A1", "v1");
    EXPECT_FLOAT_EQ(saves.PauseOf("A1"), pause);
    EXPECT_NEAR(SecondsUntilDue(saves), pause, 2 * Frame) << pause;
  }
  saves.Stored("A1", "v1");
  EXPECT_TRUE(saves.Empty());
}

TEST(PendingSaves, ANewerDocumentReplacesTheWaitingOneAndStartsAfresh) {
  PendingSaves saves;
  saves.Sent({"user", "A1", "v1"});
  saves.Failed("A1", "v1");
  saves.Failed("A1", "v1");  // a second failure of the same request counts as the next
  saves.Sent({"user", "A1", "v2"});
  EXPECT_TRUE(saves.Due(100).empty()) << "the newer one is in flight";
  // Answers for the older text change nothing now.
  saves.Failed("A1", "v1");
  saves.Stored("A1", "v1");
  EXPECT_EQ(saves.Unconfirmed(), (std::vector<Document>{{"user", "A1", "v2"}}));
  saves.Failed("A1", "v2");
  // Carrying on from the two failures of v1 would have given 20 s.
  EXPECT_FLOAT_EQ(saves.PauseOf("A1"), 5) << "its own failures count from one";
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "A1", "v2"}}));
}

TEST(PendingSaves, PagesWaitApartAndAForgottenOneIsNeverDue) {
  PendingSaves saves;
  saves.Sent({"user", "A1", "a"});
  saves.Sent({"user", "B2", "b"});
  saves.Sent({"user", "C3", "c"});
  saves.Failed("A1", "a");
  saves.Failed("B2", "b");
  saves.Failed("B2", "b");
  saves.Forget("C3");
  // A1 failed once and waits 5 s, B2 failed twice and waits 10 s. The two calls add up, so B2
  // comes due on the second, and A1 is not handed out again while unanswered.
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "A1", "a"}}));
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "B2", "b"}}));
  saves.Forget("A1");
  saves.Failed("A1", "a");  // a late answer for a forgotten page
  EXPECT_EQ(saves.Unconfirmed(), (std::vector<Document>{{"user", "B2", "b"}}));
}

}  // namespace
}  // namespace vornik::pages
