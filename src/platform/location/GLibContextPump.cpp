/*
 * Owns a private GLib context and runs its callbacks in bounded, non-waiting rounds; Drain repeats
 * them against a deadline for shutdown.
 */
#include "platform/location/GLibContextPump.h"

#include <glib.h>

#include <thread>

namespace vornik::location {

GLibContextPump::GLibContextPump() : context_(g_main_context_new()) {}

GLibContextPump::~GLibContextPump() { g_main_context_unref(context_); }

int GLibContextPump::Pump(int maxDispatches) {
  Scope scope(*this);
  int dispatched = 0;
  while (dispatched < maxDispatches && g_main_context_iteration(context_, FALSE)) ++dispatched;
  return dispatched;
}

// `inFlight` is a reference because the callbacks that Pump runs lower it between two checks.
bool GLibContextPump::Drain(const int& inFlight, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const int dispatched = Pump();
    if ((dispatched == 0 && inFlight == 0) || std::chrono::steady_clock::now() >= deadline) break;
    // Sleeps only after a round that found nothing, so replies still on the way don't cost a busy
    // loop.
    if (dispatched == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return inFlight <= 0;
}

GLibContextPump::Scope::Scope(const GLibContextPump& pump) : context_(pump.context_) {
  g_main_context_push_thread_default(context_);
}

GLibContextPump::Scope::~Scope() { g_main_context_pop_thread_default(context_); }

}  // namespace vornik::location
