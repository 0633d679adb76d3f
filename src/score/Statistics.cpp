/*
 * Holds five clamped integers and tells registered handlers when they are set. The increase and
 * decrease helpers go through SetStatAmount with the current value plus or minus one, so they
 * clamp and notify in the same way. Reads and writes both pick their statistic in GetSingleStat,
 * which keeps the fallback to the first one in one place.
 */
#include "score/Statistics.h"

#include <utility>

namespace vornik::score {

Statistics::SingleStatistic::SingleStatistic(int statAmount) : stat(Min_Stat) { SetStatAmount(statAmount); }

void Statistics::SingleStatistic::SetStatAmount(int statAmount) {
  if (statAmount < Min_Stat) {
    stat = Min_Stat;
  } else if (statAmount > Max_Stat) {
    stat = Max_Stat;
  } else {
    stat = statAmount;
  }
}

float Statistics::SingleStatistic::GetStatNormalized() const {
  // The casts matter: in integer division every value below Max_Stat would give 0.
  return static_cast<float>(stat) / static_cast<float>(Max_Stat);
}

Statistics::Statistics(int statAmount1, int statAmount2, int statAmount3, int statAmount4, int statAmount5)
    : stat1(statAmount1), stat2(statAmount2), stat3(statAmount3), stat4(statAmount4), stat5(statAmount5) {}

void Statistics::SetStatAmount(Type statType, int statAmount) {
  SelectStat(statType).SetStatAmount(statAmount);
  OnStatsChanged.Raise(*this, EventArgs{});
}

void Statistics::IncreaseStatAmount(Type statType) { SetStatAmount(statType, GetStatAmount(statType) + 1); }

void Statistics::DecreaseStatAmount(Type statType) { SetStatAmount(statType, GetStatAmount(statType) - 1); }

int Statistics::GetStatAmount(Type statType) const { return GetSingleStat(statType).GetStatAmount(); }

float Statistics::GetStatNormalized(Type statType) const { return GetSingleStat(statType).GetStatNormalized(); }

const Statistics::SingleStatistic& Statistics::GetSingleStat(Type statType) const {
  switch (statType) {
    case Type::two:
      return stat2;
    case Type::three:
      return stat3;
    case Type::four:
      return stat4;
    case Type::five:
      return stat5;
    case Type::one:
    default:
      return stat1;
  }
}

Statistics::SingleStatistic& Statistics::SelectStat(Type statType) {
  // Dropping const is valid because this method is itself non-const, so the statistic belongs to a
  // modifiable object.
  return const_cast<SingleStatistic&>(std::as_const(*this).GetSingleStat(statType));
}

// The caller keeps the id, since a std::function cannot be compared and so cannot be found again
// by value.
Statistics::HandlerId Statistics::AddStatsChangedHandler(ChangeHandler handler) {
  return OnStatsChanged.Add(std::move(handler));
}

void Statistics::RemoveStatsChangedHandler(HandlerId id) { OnStatsChanged.Remove(id); }

}  // namespace vornik::score
