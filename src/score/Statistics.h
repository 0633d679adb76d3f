#pragma once

#include <functional>

#include "platform/ui/HandlerList.h"

namespace vornik::score {

// The event data of a statistics change; it carries nothing.
struct EventArgs {};

// The five driving statistics, each clamped into Min_Stat..Max_Stat. Every change made
// through SetStatAmount (and the increase/decrease helpers) notifies the change handlers,
// also when clamping kept the old value; construction notifies nobody.
class Statistics {
 public:
  // Selects a statistic; any value outside one..five selects the first one.
  enum class Type : int { one = 0, two, three, four, five };

  // One bounded integer value.
  class SingleStatistic {
   public:
    explicit SingleStatistic(int statAmount);
    void SetStatAmount(int statAmount);
    int GetStatAmount() const { return stat; }
    // The value over Max_Stat in single precision: 3 gives 0.3, 10 gives 1.0.
    float GetStatNormalized() const;

   private:
    int stat;
  };

  using ChangeHandler = std::function<void(const Statistics& sender, const EventArgs& e)>;
  using HandlerId = ui::HandlerList<const Statistics&, const EventArgs&>::Id;

  inline static int Min_Stat = 3;
  inline static int Max_Stat = 10;

  Statistics(int statAmount1, int statAmount2, int statAmount3, int statAmount4, int statAmount5);

  void SetStatAmount(Type statType, int statAmount);
  void IncreaseStatAmount(Type statType);
  void DecreaseStatAmount(Type statType);
  int GetStatAmount(Type statType) const;
  float GetStatNormalized(Type statType) const;
  const SingleStatistic& GetSingleStat(Type statType) const;

  HandlerId AddStatsChangedHandler(ChangeHandler handler);
  void RemoveStatsChangedHandler(HandlerId id);

 private:
  SingleStatistic& SelectStat(Type statType);

  ui::HandlerList<const Statistics&, const EventArgs&> OnStatsChanged;
  SingleStatistic stat1;
  SingleStatistic stat2;
  SingleStatistic stat3;
  SingleStatistic stat4;
  SingleStatistic stat5;
};

// The five statistics in the order one..five.
inline constexpr Statistics::Type AllStatTypes[] = {Statistics::Type::one, Statistics::Type::two,
                                                    Statistics::Type::three, Statistics::Type::four,
                                                    Statistics::Type::five};

}  // namespace vornik::score
