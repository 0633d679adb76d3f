#pragma once

namespace vornik {

// A time of day on the user's local clock.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The wall clock, for what the user reads as a time of day (never for timing: durations
// come from the frame time). The app uses the system's local time; tests set the time.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual TimeOfDay Now() const = 0;
};

// The system's clock in the local time zone.
class SystemWallClock final : public WallClock {
 public:
  TimeOfDay Now() const override;
};

// A clock that shows the time it was last set to.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(TimeOfDay time = {}) : time_(time) {}
  void Set(TimeOfDay time) { time_ = time; }
  TimeOfDay Now() const override { return time_; }

 private:
  TimeOfDay time_;
};

}  // namespace vornik
