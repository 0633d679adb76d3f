#pragma once

#include <signal.h>

#include <chrono>

namespace vornik::cloud {

// Waits up to `timeout` for one of `signals`, which the calling thread must have blocked;
// answers the signal taken, or 0 when none came in time.
int WaitForSignal(const sigset_t& signals, std::chrono::nanoseconds timeout);

}  // namespace vornik::cloud
