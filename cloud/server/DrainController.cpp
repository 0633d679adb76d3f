#include "cloud/server/DrainController.h"

#include <algorithm>
#include <string>

namespace vornik::cloud {
namespace {

// How often step 2 looks whether the last request has been answered.
constexpr std::chrono::milliseconds Poll{10};

std::string Seconds(std::chrono::milliseconds time) {
  const auto whole = time.count() / 1000;
  const auto tenths = time.count() % 1000 / 100;
  return std::to_string(whole) + (tenths != 0 ? "." + std::to_string(tenths) : "") + " s";
}

}  // namespace

DrainController::DrainController(Settings settings, Target target, ServiceLog log)
    : settings_(settings), target_(std::move(target)), log_(std::move(log)) {}

DrainController::Outcome DrainController::Run(const SignalWait& waitForSignal) {
  target_.beginDrain();
  log_("draining: /v1/health answers 503 for " + Seconds(settings_.drain) +
       ", then no new connections (a second signal stops at once)");
  if (settings_.drain.count() > 0 && waitForSignal(settings_.drain)) {
    return Finish(true);
  }
  target_.stopAccepting();
  const std::size_t waiting = target_.inFlight();
  log_("stopping: no new connections; " + std::to_string(waiting) + " requests in flight, waiting up to " +
       Seconds(settings_.stop));
  const auto end = std::chrono::steady_clock::now() + settings_.stop;
  while (target_.inFlight() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    if (waitForSignal(std::min(left, Poll))) {
      return Finish(true);
    }
  }
  return Finish(false);
}

DrainController::Outcome DrainController::Finish(bool forced) {
  const Outcome outcome{forced, target_.inFlight()};
  if (outcome.cut > 0) {
    log_("stopped " + std::string(forced ? "at once by a second signal" : "after waiting " + Seconds(settings_.stop)) +
         ": " + std::to_string(outcome.cut) + " requests in flight were cut off");
  } else {
    log_("stopped: every request in flight was answered");
  }
  target_.stop();
  return outcome;
}

}  // namespace vornik::cloud
