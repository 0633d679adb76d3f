#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/random/Random.h"
#include "platform/ui/Component.h"
#include "score/Statistics.h"

namespace vornik::score {

class StatsRadarChart;

// The score values a driver published, as one value (Test::Published).
struct PublishedScore {
  int totalScore = 0;
  std::array<int, 5> statistics{};  // score0 .. score4
};

// The total score: the product of the five statistics divided by 10 in integer
// arithmetic, remainder dropped (24 for all at 3, 10000 for all at 10).
int TotalScore(int score0, int score1, int score2, int score3, int score4);

// The debug-log line of the published score values.
std::string ScoreLogLine(int totalScore, int score0, int score1, int score2, int score3, int score4);

// The score demo driver. When it starts it fills its statistics with random values,
// publishes them and the total score process-wide, logs them and hands the statistics to
// the radar chart. Its three operations are the score panel's buttons; they change the
// statistics (and through the change notification the chart) but never the published
// values, which only a start-up computes. With several drivers the last to start wins.
class Test : public ui::Component {
 public:
  // Published values; 0 until a driver has started.
  inline static int totalScore = 0;
  inline static int score0 = 0;
  inline static int score1 = 0;
  inline static int score2 = 0;
  inline static int score3 = 0;
  inline static int score4 = 0;

  // The published values, read here for every reader (the tiles, the score panel, the
  // leaderboard post).
  static PublishedScore Published() { return {totalScore, {score0, score1, score2, score3, score4}}; }

  Test() = default;
  // A driver that hands its statistics to `chart` when it starts.
  explicit Test(StatsRadarChart* chart) : radarChart(chart) {}

  void Start() override;

  void StatPlus();
  void StatMinus();
  void RandomStat();

  // Layout-given: the chart that draws this driver's statistics.
  void SetRadarChart(StatsRadarChart* chart) { radarChart = chart; }
  StatsRadarChart* RadarChart() const { return radarChart; }
  // Null until the driver has started.
  const Statistics* Stats() const { return stats.get(); }

 private:
  Random& RandomSource();
  void Publish();

  StatsRadarChart* radarChart = nullptr;
  // Shared so that the chart can hold a weak reference that notices when it is gone.
  std::shared_ptr<Statistics> stats;
  std::optional<Random> fallbackRandom_;
};

}  // namespace vornik::score
