#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace vornik::ui {

// Awaitables of a routine. A routine is resumed by the runtime once per frame, in the
// frame step's routine phase:
//
//   co_await ...         | resumes in the routine phase of
//   ---------------------|-----------------------------------------------------------
//   NextFrame{}          | the next frame
//   WaitSeconds{s}       | the first later frame at which the frame time summed since the
//                        | wait began is at least s (a 5 s wait at 1/60 s: 300 frames later)
//   WaitUntil{condition} | the first later frame in whose routine phase condition() is true
//
// A routine runs synchronously from its start up to its first co_await.
//
// Write a condition that captures anything with a destructor (a shared_ptr, a string) as a
// named local before the co_await, never as a lambda inside the co_await expression:
//     auto done = [request] { return request->IsDone(); };
//     co_await WaitUntil{done};
// g++ 12 mishandles such a closure when it is a temporary of the co_await expression and
// releases its captures twice.
struct NextFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, Seconds, Until };
    Wait wait = Wait::None;
    double remaining = 0;
    std::function<bool()> condition;
    long long suspendedAt = 0;  // frame number in which the routine suspended
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame) {
      wait = Wait::Frame;
      return {};
    }
    std::suspend_always await_transform(WaitSeconds w) {
      wait = Wait::Seconds;
      remaining = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitUntil&& w) {
      wait = Wait::Until;
      condition = std::move(w.condition);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle GetHandle() const { return handle_; }

 private:
  void Reset() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

}  // namespace vornik::ui
