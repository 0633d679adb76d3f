#pragma once

#include <chrono>

typedef struct _GMainContext GMainContext;

namespace vornik::location {

// A GLib main context of our own, iterated from the frame step instead of by a GLib main
// loop. Work begun inside a Scope (D-Bus calls, proxies) delivers its callbacks to this
// context, so they run only inside Pump, on the frame's thread.
//
//   | call    | effect                                                              |
//   |---------|---------------------------------------------------------------------|
//   | Pump()  | dispatches what is ready now, in at most `maxDispatches` rounds (a   |
//   |         | source that is always ready cannot hold the frame); never waits,     |
//   |         | also not when nothing is ready                                      |
//   | Drain() | pumps until nothing is ready and no call is in flight, or the limit |
//   |         | has passed (a shutdown's wait for cancelled calls and the idle       |
//   |         | callbacks that release their data); true when it settled             |
//   | Scope   | makes the context the thread's default while it lives (nested work  |
//   |         | started from a callback inside Pump lands here too)                  |
class GLibContextPump {
 public:
  GLibContextPump();
  ~GLibContextPump();
  GLibContextPump(const GLibContextPump&) = delete;
  GLibContextPump& operator=(const GLibContextPump&) = delete;

  // Returns the number of rounds that dispatched something.
  int Pump(int maxDispatches = 64);
  // `inFlight` counts the calls whose callbacks have not come yet.
  bool Drain(const int& inFlight, std::chrono::steady_clock::duration limit);
  GMainContext* Context() const { return context_; }

  class Scope {
   public:
    explicit Scope(const GLibContextPump& pump);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    GMainContext* context_;
  };

 private:
  GMainContext* context_;
};

}  // namespace vornik::location
