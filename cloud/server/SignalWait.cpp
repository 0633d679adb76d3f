/*
 * Takes one of a set of blocked signals synchronously, measuring against a fixed deadline so that
 * interruptions do not lengthen the wait.
 */
#include "cloud/server/SignalWait.h"

#include <cerrno>
#include <ctime>

namespace vornik::cloud {

int WaitForSignal(const sigset_t& signals, std::chrono::nanoseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Recomputed on each round: with 5 s asked and an interruption after 2 s, the next wait gets
    // about 3 s.
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return 0;
    }
    const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                        static_cast<long>(left.count() % 1'000'000'000)};
    const int signal = sigtimedwait(&signals, nullptr, &wait);
    if (signal > 0) {
      return signal;
    }
    if (errno == EAGAIN) {
      return 0;
    }
    // EINTR: another signal interrupted the wait; wait out the rest.
  }
}

}  // namespace vornik::cloud
