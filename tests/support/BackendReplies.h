#pragma once

#include <chrono>
#include <thread>

#include "platform/backend/BackendClient.h"
#include "platform/ui/Runtime.h"

namespace vornik::testing {

// Lets the backend client answer every call it has in flight — real time passes, frames
// do not — and delivers the answers, and whatever they start, through the runtime's I/O
// poll. False when it has not answered within the bound (a broken test, not a slow one).
inline bool AnswerEveryCall(ui::Runtime& runtime, const backend::BackendClient& client,
                            std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (client.Pending() > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime.PollIo();
  }
  return client.Pending() == 0;
}

}  // namespace vornik::testing
