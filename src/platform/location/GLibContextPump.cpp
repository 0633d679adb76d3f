/*
 * Owns a private GLib main context and dispatches its ready sources on request. Scope pushes the
 * context as thread default and pops it again, so scopes must end in reverse order on the thread
 * that opened them.
 */
#include "platform/location/GLibContextPump.h"

#include <glib.h>

namespace vornik::location {

GLibContextPump::GLibContextPump() : context_(g_main_context_new()) {}

GLibContextPump::~GLibContextPump() { g_main_context_unref(context_); }

int GLibContextPump::Pump(int maxDispatches) {
  Scope scope(*this);
  int dispatched = 0;
  while (dispatched < maxDispatches && g_main_context_iteration(context_, FALSE)) ++dispatched;
  return dispatched;
}

GLibContextPump::Scope::Scope(const GLibContextPump& pump) : context_(pump.context_) {
  g_main_context_push_thread_default(context_);
}

GLibContextPump::Scope::~Scope() { g_main_context_pop_thread_default(context_); }

}  // namespace vornik::location
