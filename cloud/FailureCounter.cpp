/*
 * Counts failures in fixed time windows and turns the counts into verdicts. The functions hold no
 * state: the caller passes in the stored counters, the limits and the clock, and gets back a
 * verdict or a changed counter. A counter stores its window's start but not its length, so the
 * same `windowMs` has to go to every call.
 */
#include "cloud/FailureCounter.h"

#include <algorithm>

namespace vornik::cloud {
namespace {

// The end is exclusive: a window of 500 that starts at 1000 is open at 1499 and closed at 1500.
bool Open(const FailureCounter& counter, std::int64_t nowMs, std::int64_t windowMs) {
  return counter.windowStartMs > nowMs - windowMs;
}

}  // namespace

std::string AddressCounterKey(const std::string& normalEmail) { return "address:" + normalEmail; }

std::string AddressFromClientCounterKey(const std::string& normalEmail, const std::string& clientId) {
  return AddressCounterKey(normalEmail) + "\nclient:" + clientId;
}

std::string MarkCounterKey(const std::string& markHash) { return "mark:" + markHash; }

std::string ClientCounterKey(const std::string& clientId) { return "client:" + clientId; }

std::vector<std::string> AccountCounterParams(const std::string& normalEmail, const std::string& entityId) {
  return {AddressCounterKey(normalEmail), AddressFromClientCounterKey(normalEmail, ""), MarkCounterKey(""), entityId};
}

AttemptVerdict DecideAttempt(const std::vector<AttemptLimit>& limits,
                             const std::vector<std::optional<FailureCounter>>& current, std::int64_t nowMs,
                             std::int64_t windowMs) {
  AttemptVerdict verdict{true, 0};
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const auto& counter = i < current.size() ? current[i] : std::nullopt;
    if (!counter || !Open(*counter, nowMs, windowMs) || counter->count < limits[i].maxFailures) {
      continue;
    }
    std::int64_t wait = 0;
    if (limits[i].slowDownBaseMs <= 0) {
      // Above 0 whenever the window is open, so a full lock-out counter always refuses.
      wait = counter->windowStartMs + windowMs - nowMs;
    } else if (nowMs < counter->nextAllowedMs) {
      wait = counter->nextAllowedMs - nowMs;
    }
    if (wait > 0) {
      verdict.granted = false;
      verdict.retryAfterMs = std::max(verdict.retryAfterMs, wait);
      verdict.slowedDown = verdict.slowedDown || limits[i].slowDownBaseMs > 0;
    }
  }
  return verdict;
}

FailureCounter WithFailure(const AttemptLimit& limit, const std::optional<FailureCounter>& current, std::int64_t nowMs,
                           std::int64_t windowMs) {
  FailureCounter next;
  if (current && Open(*current, nowMs, windowMs)) {
    next = *current;
    ++next.count;
  } else {
    next = {nowMs, 1, 0};
  }
  if (limit.slowDownBaseMs > 0 && next.count >= limit.maxFailures) {
    // The cap of 40 keeps the shift below the width of 64 bits. With a limit of 5 and a base of
    // 1000, the fifth failure waits 1000 ms, the sixth 2000 and the seventh 4000, up to
    // `slowDownMaxMs`.
    const int doublings = std::min(next.count - limit.maxFailures, 40);
    const std::int64_t wait = std::min(limit.slowDownMaxMs, limit.slowDownBaseMs << doublings);
    next.nextAllowedMs = nowMs + std::max<std::int64_t>(wait, 0);
  }
  return next;
}

FailureCounter WithoutFailure(const FailureCounter& current, std::int64_t nowMs, std::int64_t windowMs) {
  FailureCounter next = current;
  if (!Open(current, nowMs, windowMs)) {
    // The old start stays, so the window remains closed and the next failure opens a new one.
    return {current.windowStartMs, 0, 0};
  }
  next.count = std::max(0, next.count - 1);
  return next;
}

}  // namespace vornik::cloud
