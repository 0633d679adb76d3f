#pragma once

#include <cstdint>

namespace vornik {

// A time of day on the user's local clock.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The wall clock, for what the user reads as a time or a date and for the times readings
// are kept under (never for timing: durations come from the frame time). The app uses the
// system's clock in the local time zone; tests set the time.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual TimeOfDay Now() const = 0;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t UnixMs() const = 0;
  // How far the local clock is ahead of UTC at that instant, in seconds (east positive).
  // May be called from any thread.
  virtual int UtcOffsetSeconds(std::int64_t unixMs) const = 0;
};

// The system's clock in the local time zone.
class SystemWallClock final : public WallClock {
 public:
  TimeOfDay Now() const override;
  std::int64_t UnixMs() const override;
  int UtcOffsetSeconds(std::int64_t unixMs) const override;
};

// A clock that shows the time it was last set to. Set gives only the time of day;
// SetUnixMs gives the instant, and the time of day follows from it and the offset.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(TimeOfDay time = {}) : time_(time) {}
  void Set(TimeOfDay time) { time_ = time; }
  void SetUnixMs(std::int64_t unixMs);
  void SetUtcOffset(int seconds) { offset_ = seconds; }
  TimeOfDay Now() const override { return time_; }
  std::int64_t UnixMs() const override { return unixMs_; }
  int UtcOffsetSeconds(std::int64_t) const override { return offset_; }

 private:
  TimeOfDay time_;
  std::int64_t unixMs_ = 0;
  int offset_ = 0;
};

}  // namespace vornik
