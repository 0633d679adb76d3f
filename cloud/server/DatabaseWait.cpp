#include "cloud/server/DatabaseWait.h"

#include <cstdio>

#include "cloud/server/SignalWait.h"

namespace vornik::cloud {
namespace {

constexpr WaitDuration FirstPause{500};
constexpr WaitDuration LongestPause{10000};

// A database's reason may span lines (libpq's messages do, indented with tabs); the log
// takes one line, with one space for each run of line breaks and tabs.
std::string OneLine(const std::string& text) {
  std::string line;
  // Remembers that the last character was a break, so "a\r\n\tb" gives one space: "a b".
  bool inBreak = false;
  for (char c : text) {
    const bool breaks = c == '\n' || c == '\r' || c == '\t';
    if (breaks && !inBreak) {
      line.push_back(' ');
    } else if (!breaks) {
      line.push_back(c);
    }
    inBreak = breaks;
  }
  return line;
}

std::string Seconds(WaitDuration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

// Sleeps for `duration` unless one of the blocked `signals` arrives first.
bool PauseUnlessStopped(const sigset_t& signals, WaitDuration duration) {
  return WaitForSignal(signals, duration) == 0;
}

}  // namespace

std::optional<WaitDuration> NextPause(int failedTries, WaitDuration elapsed, WaitDuration limit) {
  if (elapsed >= limit) {
    return std::nullopt;
  }
  WaitDuration pause = FirstPause;
  for (int k = 1; k < failedTries && pause < LongestPause; ++k) {
    pause *= 2;
  }
  return std::min({pause, LongestPause, limit - elapsed});
}

OpenedStore OpenWhenReachable(const StoreOpening& opening) {
  for (int failed = 1;; ++failed) {
    auto opened = opening.open();
    if (opened.Ok()) {
      return {std::move(opened).Value(), false, ""};
    }
    if (opened.Error().kind == StoreError::Kind::Incompatible) {
      return {nullptr, false, opened.Error().message};
    }
    const std::string reason = OneLine(opened.Error().message);
    const auto pause = NextPause(failed, opening.elapsed(), opening.limit);
    if (!pause) {
      if (opening.limit.count() == 0) {
        return {nullptr, false, "cannot reach the database (not waiting: --db-wait-seconds 0): " + reason};
      }
      return {nullptr, false,
              "the database did not answer within " + Seconds(opening.limit) + " (" + std::to_string(failed) +
                  " tries): " + reason};
    }
    if (opening.log) {
      opening.log("waiting for the database: try " + std::to_string(failed) + " failed: " + reason + "; next try in " +
                  Seconds(*pause));
    }
    if (!opening.pause(*pause)) {
      return {nullptr, true, ""};
    }
  }
}

OpenedStore OpenStoreAtStart(const StoreLocation& location, const StoreTuning& tuning, int waitSeconds,
                             const sigset_t& stopSignals, const ServiceLog& log) {
  if (location.kind != StoreLocation::Kind::Postgres) {
    auto opened = OpenStore(location, tuning, log);
    if (!opened.Ok()) {
      return {nullptr, false, opened.Error().message};
    }
    return {std::move(opened).Value(), false, ""};
  }
  const auto start = std::chrono::steady_clock::now();
  StoreOpening opening{
      [&] { return OpenStore(location, tuning, log); },
      std::chrono::duration_cast<WaitDuration>(std::chrono::seconds(waitSeconds)),
      [start] { return std::chrono::duration_cast<WaitDuration>(std::chrono::steady_clock::now() - start); },
      [&stopSignals](WaitDuration pause) { return PauseUnlessStopped(stopSignals, pause); }, log};
  return OpenWhenReachable(opening);
}

}  // namespace vornik::cloud
