#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "cloud/ServiceLog.h"

namespace vornik::cloud {

// The graceful stop of vornik-server after SIGTERM or SIGINT:
//
//   | step | what happens                                                         | then                 |
//   |------|----------------------------------------------------------------------|----------------------|
//   | 1    | BeginDrain: health answers 503 `draining`, answers close their       | wait `drain`         |
//   |      | connections, the service manager is told STOPPING=1                  |                      |
//   | 2    | StopAccepting: new connections are refused                          | wait until no request|
//   |      |                                                                      | is in flight, at most|
//   |      |                                                                      | `stop`               |
//   | 3    | Stop: the rest ends                                                  | exit                 |
//
// A further stop signal during steps 1 and 2 goes to step 3 at once. The outcome says
// how many requests step 3 cut off (0 when every request in flight was answered).
class DrainController {
 public:
  struct Settings {
    std::chrono::milliseconds drain{5000};
    std::chrono::milliseconds stop{20000};
  };
  struct Target {
    std::function<void()> beginDrain;
    std::function<void()> stopAccepting;
    std::function<std::size_t()> inFlight;
    std::function<void()> stop;
  };
  // Waits up to the time given for a further stop signal; true when one came.
  using SignalWait = std::function<bool(std::chrono::milliseconds)>;

  struct Outcome {
    bool forced = false;  // a second signal ended the wait
    std::size_t cut = 0;  // requests still in flight at Stop
  };

  DrainController(Settings settings, Target target, ServiceLog log);

  // Runs the three steps; returns after Stop.
  Outcome Run(const SignalWait& waitForSignal);

 private:
  Outcome Finish(bool forced);

  const Settings settings_;
  const Target target_;
  const ServiceLog log_;
};

}  // namespace vornik::cloud
