#include "score/Test.h"

#include "platform/log/Log.h"
#include "platform/Services.h"
#include "platform/ui/Runtime.h"
#include "score/StatsRadarChart.h"

namespace vornik::score {

int TotalScore(int score0, int score1, int score2, int score3, int score4) {
  // At most 10^5 for values up to 10: well inside 32 bits.
  return score0 * score1 * score2 * score3 * score4 / 10;
}

std::string ScoreLogLine(int totalScore, int score0, int score1, int score2, int score3, int score4) {
  return "Score " + std::to_string(totalScore) + " s0: " + std::to_string(score0) + " s1: " + std::to_string(score1) +
         " s2: " + std::to_string(score2) + " s3: " + std::to_string(score3) + " s4: " + std::to_string(score4);
}

void Test::Start() {
  stats = std::make_shared<Statistics>(1, 3, 5, 7, 10);
  // No handler is registered yet, so these changes notify nobody.
  RandomStat();
  Publish();
  Log::Write(ScoreLogLine(totalScore, score0, score1, score2, score3, score4));
  if (radarChart != nullptr) {
    radarChart->SetStats(stats);
  }
}

void Test::Publish() {
  score0 = stats->GetStatAmount(Statistics::Type::one);
  score1 = stats->GetStatAmount(Statistics::Type::two);
  score2 = stats->GetStatAmount(Statistics::Type::three);
  score3 = stats->GetStatAmount(Statistics::Type::four);
  score4 = stats->GetStatAmount(Statistics::Type::five);
  totalScore = TotalScore(score0, score1, score2, score3, score4);
}

void Test::StatPlus() {
  if (!stats) {
    return;
  }
  for (Statistics::Type type : AllStatTypes) {
    stats->IncreaseStatAmount(type);
  }
}

void Test::StatMinus() {
  if (!stats) {
    return;
  }
  for (Statistics::Type type : AllStatTypes) {
    stats->DecreaseStatAmount(type);
  }
}

void Test::RandomStat() {
  if (!stats) {
    return;
  }
  Random& random = RandomSource();
  for (Statistics::Type type : AllStatTypes) {
    stats->SetStatAmount(type, random.Range(Statistics::Min_Stat, Statistics::Max_Stat));
  }
}

Random& Test::RandomSource() {
  if (Random* platformRandom = GetRuntime().GetServices().random) {
    return *platformRandom;
  }
  // A runtime without a random service (a bare test runtime or a tool) still gets a
  // working demo: a source of our own, seeded from the system.
  if (!fallbackRandom_) {
    fallbackRandom_.emplace();
  }
  return *fallbackRandom_;
}

}  // namespace vornik::score
