#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Expected.h"

namespace vornik::history {

// The six channels of one car-data reply, as the dashboard holds them (whole numbers in
// floats); the position is its two numbers.
struct CarReading {
  float fuel = 0;
  float speed = 0;
  float position1 = 0;
  float position2 = 0;
  float temperature = 0;
  float km = 0;
  float averageSpeed = 0;
  friend bool operator==(const CarReading&, const CarReading&) = default;
};

// One kept row: a reading, or identical consecutive readings stored once, from the time of
// the first to the time of the last (milliseconds since 1970 UTC).
struct HistoryRow {
  std::int64_t firstMs = 0;
  std::int64_t lastMs = 0;
  CarReading reading;
  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// Readings further apart than this have a gap between them: the car did not answer (or
// the app was not running) in between. Three request intervals, at least two minutes; an
// interval of 0 (no requests of its own) counts as the default 30 s.
constexpr std::int64_t GapLimitMs(int carDataIntervalSeconds) {
  const std::int64_t interval = carDataIntervalSeconds > 0 ? carDataIntervalSeconds : 30;
  const std::int64_t limit = 3 * interval * 1000;
  return limit > 120'000 ? limit : 120'000;
}

// The readings of a page that a load found (oldest first), or why there are none.
using HistoryLoad = Expected<std::vector<HistoryRow>>;

// The car's history kept on the device, per product page (serial number). Components
// reach it through Services::history. Nothing here waits for the disk: writes are queued
// and done by the store's own thread, and answers arrive in Poll, on the UI thread.
class CarHistory {
 public:
  virtual ~CarHistory() = default;

  // Keeps a reading of `serial` taken at `unixMs`; one identical to the page's last kept
  // one, within the gap limit of it, only extends that row's time span.
  virtual void Record(const std::string& serial, std::int64_t unixMs, const CarReading& reading) = 0;
  // Forgets every reading of the page (the page was deleted).
  virtual void Remove(const std::string& serial) = 0;
  // The rows of `serial` that reach into [fromMs, toMs], oldest first.
  virtual void Load(const std::string& serial, std::int64_t fromMs, std::int64_t toMs,
                    std::function<void(HistoryLoad)> done) = 0;
  // Writes every row of `serial` as CSV to `path` (a new file, 0600); `done` gets
  // whether the file was written, or why not.
  virtual void Export(const std::string& serial, const std::string& path, std::function<void(Expected<void>)> done) = 0;
  // Delivers the answers that are ready (once per frame).
  virtual void Poll() = 0;
  // Loads and exports whose answers have not been delivered yet.
  virtual std::size_t Pending() const = 0;
};

}  // namespace vornik::history
