// The car values on screen between layout runs: a reply redraws them where it lands, the
// car-data interval keeps them current, and the age line says how old they are.
#include <cmath>

#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "dashboard/CarDataSchedule.h"
#include "platform/clock/WallClock.h"
#include "platform/history/CarHistory.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "score/Test.h"

namespace vornik::dashboard {

// Every interval of frame time one request through the same routine as every other; the
// refresh lock is not touched, and nothing runs while the window is minimised or hidden.
// A frame longer than the interval still sends one request only.
void BoxManager::AdvanceCarDataInterval(float deltaTime) {
  const float interval = GetRuntime().GetServices().settings.Get<CarDataSchedule>().intervalSeconds;
  if (interval <= 0 || !GetRuntime().WindowShown()) return;
  carData_.carDataTimer += deltaTime;
  if (carData_.carDataTimer < interval) return;
  carData_.carDataTimer = std::fmod(carData_.carDataTimer, interval);
  RequestCarData();
}

// A reply that gave values is drawn at once on this page's tiles, so a page never shows
// the values of the reply before; one that gave none, or only the values the tiles show
// already, leaves them as they were (every re-flow asks the car, and a page of 64
// tiles gets 66 replies while it loads, mostly the same).
void BoxManager::ShowArrivedCarValues(int valuesRead, bool changed) {
  if (valuesRead > 0 && changed) {
    for (Box* box : layout_.allManagerBoxes) box->RefreshCarValues();
  }
  const WallClock* clock = GetRuntime().GetServices().wallClock;
  const TimeOfDay now = clock != nullptr ? clock->Now() : SystemWallClock{}.Now();
  carData_.carValuesAge = carData_.carValuesAge.AfterReply(valuesRead, now);
  ShowCarDataAge();
  MarkStaleValues();
}

// The values stay as they were; only the age line tells that the car did not answer.
void BoxManager::ShowCarDataFailure() {
  carData_.carValuesAge = carData_.carValuesAge.AfterFailure();
  ShowCarDataAge();
  MarkStaleValues();
}

void BoxManager::MarkStaleValues() {
  const bool stale =
      CarValuesStale(carData_.carValuesAge, GetRuntime().GetServices().settings.Get<CarDataSchedule>().intervalSeconds);
  if (stale == carData_.carValuesStale) return;
  carData_.carValuesStale = stale;
  for (Box* box : layout_.allManagerBoxes) box->ShowValuesAge();
}

// The values as they stand after a reply go into the page's history, under its serial
// number and the wall clock's time; the store only queues them.
void BoxManager::RecordCarValues() {
  const Services& services = GetRuntime().GetServices();
  if (services.history == nullptr || page_.boxManagerLayoutName.empty()) return;
  const std::int64_t now = services.wallClock != nullptr ? services.wallClock->UnixMs() : SystemWallClock{}.UnixMs();
  const vehicle::CarValues& v = carData_.carValues;
  services.history->Record(page_.boxManagerLayoutName, now,
                           {v.FuelAmount_01, v.CurrentSpeed_02, v.GPSLocation_03_1, v.GPSLocation_03_2,
                            v.Temperature_04, v.KMOverall_05, v.AverageSpeed_06});
}

TileValues BoxManager::ValuesForTiles() const {
  return {carData_.carValues, carData_.carValuesAge, carData_.carValuesStale, score::Test::Published().totalScore};
}

void BoxManager::ShowCarDataAge() { parts_.carDataAge->SetText(CarDataAgeText(carData_.carValuesAge)); }

}  // namespace vornik::dashboard
