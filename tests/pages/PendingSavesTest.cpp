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
  EXPECT_TRUE(saves.Want({"user", "A1", "v1"}));
  EXPECT_TRUE(saves.Due(100).empty()) << "in flight: nothing is due";
  for (float pause : {5.0f, 10.0f, 20.0f, 40.0f, 60.0f, 60.0f}) {
    saves.Failed("A1", "v1");
    EXPECT_FLOAT_EQ(saves.PauseOf("A1"), pause);
    EXPECT_TRUE(saves.Failing("A1"));
    EXPECT_NEAR(SecondsUntilDue(saves), pause, 2 * Frame) << pause;
  }
  EXPECT_EQ(saves.Stored("A1", "v1"), std::nullopt);
  EXPECT_TRUE(saves.Empty());
}

TEST(PendingSaves, ANewerDocumentReplacesTheWaitingOneAndStartsAfresh) {
  PendingSaves saves;
  ASSERT_TRUE(saves.Want({"user", "A1", "v1"}));
  saves.Failed("A1", "v1");
  ASSERT_EQ(saves.Due(5).size(), 1u);
  saves.Failed("A1", "v1");
  EXPECT_TRUE(saves.Want({"user", "A1", "v2"})) << "nothing in flight: the newer one goes at once";
  EXPECT_TRUE(saves.Due(100).empty()) << "the newer one is in flight";
  // Answers for the older text change nothing now.
  saves.Failed("A1", "v1");
  EXPECT_EQ(saves.Stored("A1", "v1"), std::nullopt);
  EXPECT_EQ(saves.Unconfirmed(), (std::vector<Document>{{"user", "A1", "v2"}}));
  saves.Failed("A1", "v2");
  EXPECT_FLOAT_EQ(saves.PauseOf("A1"), 5) << "its own failures count from one";
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "A1", "v2"}}));
}

// Each store of a page is based on the version the one before it made, so a page has one
// request on its way at a time; the newest document follows the answer at once.
TEST(PendingSaves, OneRequestOfAPageTravelsAtATime) {
  PendingSaves saves;
  ASSERT_TRUE(saves.Want({"user", "A1", "v1"}));
  EXPECT_FALSE(saves.Want({"user", "A1", "v2"}));
  EXPECT_FALSE(saves.Want({"user", "A1", "v3"}));
  EXPECT_TRUE(saves.InFlight("A1"));
  EXPECT_EQ(saves.Stored("A1", "v1"), (Document{"user", "A1", "v3"})) << "the newest follows, the one between is gone";
  EXPECT_TRUE(saves.Due(100).empty()) << "v3 is in flight";
  EXPECT_EQ(saves.Stored("A1", "v3"), std::nullopt);
  EXPECT_TRUE(saves.Empty());

  // A newer document behind a failed one waits for the pause and then goes in its place.
  ASSERT_TRUE(saves.Want({"user", "B2", "w1"}));
  EXPECT_FALSE(saves.Want({"user", "B2", "w2"}));
  saves.Failed("B2", "w1");
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "B2", "w2"}}));
}

TEST(PendingSaves, AHeldDocumentIsKeptAndNeverDueUntilReleased) {
  PendingSaves saves;
  ASSERT_TRUE(saves.Want({"user", "A1", "v1"}));
  saves.Failed("A1", "v1");
  saves.Hold("A1");  // a deletion of the page is on its way
  EXPECT_TRUE(saves.Due(100).empty());
  EXPECT_FALSE(saves.Want({"user", "A1", "v2"})) << "a held page sends nothing";
  saves.Release("A1");  // the deletion was refused: the retry goes as it would have
  EXPECT_TRUE(saves.Due(5 - 2 * Frame).empty()) << "its pause goes on from where it was";
  EXPECT_EQ(saves.Due(2 * Frame), (std::vector<Document>{{"user", "A1", "v2"}}));

  // Refused by the backend (another device's change): held until the user chooses.
  saves.Refused("A1", "v2");
  EXPECT_FALSE(saves.InFlight("A1"));
  EXPECT_TRUE(saves.Due(100).empty());
  EXPECT_EQ(saves.Of("A1"), (Document{"user", "A1", "v2"}));
  EXPECT_FALSE(saves.Want({"C3", "C3", "c"}, true));
  EXPECT_TRUE(saves.Due(100).empty()) << "kept held from the start";
  saves.Release("A1");
  saves.RetryNow("A1");
  EXPECT_EQ(saves.Due(Frame), (std::vector<Document>{{"user", "A1", "v2"}}));
}

TEST(PendingSaves, PagesWaitApartAndAForgottenOneIsNeverDue) {
  PendingSaves saves;
  saves.Want({"user", "A1", "a"});
  saves.Want({"user", "B2", "b"});
  saves.Want({"user", "C3", "c"});
  saves.Failed("B2", "b");
  ASSERT_EQ(saves.Due(5), (std::vector<Document>{{"user", "B2", "b"}}));
  saves.Failed("B2", "b");  // its second failure: 10 s
  saves.Failed("A1", "a");  // its first: 5 s
  saves.Forget("C3");
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "A1", "a"}}));
  EXPECT_EQ(saves.Due(5), (std::vector<Document>{{"user", "B2", "b"}}));
  saves.Forget("A1");
  saves.Failed("A1", "a");  // a late answer for a forgotten page
  EXPECT_EQ(saves.Unconfirmed(), (std::vector<Document>{{"user", "B2", "b"}}));
}

}  // namespace
}  // namespace vornik::pages
