#pragma once

// A car history on a real file with a fixed week of readings, for the screens that show it.
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "history/ChartSettings.h"
#include "platform/clock/WallClock.h"
#include "platform/history/SqliteCarHistory.h"
#include "platform/ui/Runtime.h"
#include "support/ScratchFolder.h"

namespace vornik::screens::testing {

// 2027-01-03 06:18:11 UTC, a Sunday; the clock shows it one hour east of UTC (07:18:11).
inline constexpr std::int64_t HistoryNow = 1'798'957'091'000;
inline constexpr int HistoryOffset = 3600;
inline constexpr std::int64_t HistoryMinute = 60'000;
inline constexpr std::int64_t HistoryDay = 1440 * HistoryMinute;
// The car answered every five minutes; it was away for six hours three days ago.
inline constexpr std::int64_t HistoryStep = 5 * HistoryMinute;
inline constexpr std::int64_t GapFrom = HistoryNow - 3 * HistoryDay - 6 * 60 * HistoryMinute;
inline constexpr std::int64_t GapTo = HistoryNow - 3 * HistoryDay;
// The newest reading, twenty minutes before now.
inline constexpr std::int64_t LastReading = HistoryNow - 20 * HistoryMinute;

// The fuel falls evenly from 610 l eight days ago to 450 l at the newest reading; the car
// drives at 50..89 km/h from 7 to 9 and from 17 to 18 o'clock local time.
inline float FuelAt(std::int64_t ms) {
  const double share = static_cast<double>(ms - (HistoryNow - 8 * HistoryDay)) /
                       static_cast<double>(LastReading - (HistoryNow - 8 * HistoryDay));
  return static_cast<float>(std::round(610 - 160 * share));
}
inline float SpeedAt(std::int64_t ms) {
  const std::int64_t local = (ms / 1000 + HistoryOffset) % 86400;
  const int hour = static_cast<int>(local / 3600);
  const int minute = static_cast<int>(local / 60 % 60);
  return (hour >= 7 && hour < 9) || hour == 17 ? static_cast<float>(50 + minute % 40) : 0;
}

struct CarHistoryFixture {
  vornik::testing::ScratchFolder folder{"vornik-history-screen"};
  ManualWallClock clock;
  std::unique_ptr<history::SqliteCarHistory> store;
  std::set<std::string> filled;

  CarHistoryFixture() {
    clock.SetUtcOffset(HistoryOffset);
    clock.SetUnixMs(HistoryNow);
    history::SqliteCarHistoryOptions options;
    options.path = folder / "history.sqlite";
    options.gapLimitMs = history::GapLimitMs(300);
    options.utcOffsetAt = [this](std::int64_t ms) { return clock.UtcOffsetSeconds(ms); };
    store = std::make_unique<history::SqliteCarHistory>(options);
  }
  // The readings of the week (and a day before it) for `serial`, once.
  void FillWeek(const std::string& serial) {
    if (!filled.insert(serial).second) return;
    float km = 86000;
    for (std::int64_t t = HistoryNow - 8 * HistoryDay; t <= LastReading; t += HistoryStep) {
      if (t > GapFrom && t < GapTo) continue;
      const float speed = SpeedAt(t);
      km += std::round(speed / 12);
      store->Record(serial, t, {FuelAt(t), speed, 48, 11, 21, km, speed > 0 ? 64.0f : 0.0f});
    }
    store->WaitUntilWritten();
  }
  // Gives the runtime the store, the clock and the gap limit of five-minute readings.
  void Attach(ui::Runtime& runtime) {
    runtime.GetServices().history = store.get();
    runtime.GetServices().wallClock = &clock;
    runtime.GetServices().settings.Provide(history::ChartSettings{history::GapLimitMs(300)});
    runtime.AddPoller([this] { store->Poll(); });
  }
};

}  // namespace vornik::screens::testing
