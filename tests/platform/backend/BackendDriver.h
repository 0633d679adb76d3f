#pragma once

#include <chrono>
#include <thread>

#include "BackendPrinters.h"
#include "platform/backend/BackendClient.h"

namespace vornik::backend::testing {

// Runs frame steps (Poll) until every call of the client has been answered; bounded so
// that a lost reply fails the test instead of hanging it.
inline bool DrainReplies(BackendClient& client, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (client.Pending() > 0) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client.Poll();
  }
  return true;
}

// Records what the callbacks of one call delivered.
template <class Value>
struct Outcome {
  bool succeeded = false;
  bool failed = false;
  Value value{};
  BackendError error;
  int calls = 0;

  auto OnSuccess() {
    return [this](const Value& v) {
      ++calls;
      succeeded = true;
      value = v;
    };
  }
  auto OnError() {
    return [this](const BackendError& e) {
      ++calls;
      failed = true;
      error = e;
    };
  }
};

struct Done {};

template <>
struct Outcome<Done> {
  bool succeeded = false;
  bool failed = false;
  BackendError error;
  int calls = 0;
  std::function<void()> OnSuccess() {
    return [this] {
      ++calls;
      succeeded = true;
    };
  }
  auto OnError() {
    return [this](const BackendError& e) {
      ++calls;
      failed = true;
      error = e;
    };
  }
};

}  // namespace vornik::backend::testing
