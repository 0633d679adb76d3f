/*
 * Checks that GLib callbacks run when the test drives the pump, and that driving it stays bounded
 * in time and in number of callbacks. The tests attach sources to the pump's context, or begin a
 * D-Bus call inside a Scope, and give the callback a pointer to a local counter or struct. They
 * then call Pump or Drain and compare its return value with what the callbacks changed.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/location/GLibContextPump.h"
#include "PrivateBus.h"

namespace vornik::location {
namespace {

gboolean Count(gpointer data) {
  ++*static_cast<int*>(data);
  return G_SOURCE_REMOVE;
}

// Hands the source over: g_source_attach takes a reference of its own, so after the unref the
// context alone keeps the source alive, until Count removes it or the context goes.
void Attach(GSource* source, GMainContext* context, int* counter) {
  g_source_set_callback(source, Count, counter, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
}

TEST(GLibContextPump, DispatchesOnlyWhatIsReadyAndNeverWaits) {
  GLibContextPump pump;
  int idle = 0, later = 0;
  Attach(g_idle_source_new(), pump.Context(), &idle);
  // Not ready for 30 s, so a Pump that waited for it would overrun the one second allowed below.
  Attach(g_timeout_source_new_seconds(30), pump.Context(), &later);
  EXPECT_EQ(idle, 0);  // nothing runs outside Pump

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pump.Pump(), 1);
  EXPECT_EQ(pump.Pump(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(later, 0);
}

// A source that is always ready cannot hold the frame: each Pump gives it a bounded turn.
TEST(GLibContextPump, AnAlwaysReadySourceGetsABoundedTurn) {
  GLibContextPump pump;
  int count = 0;
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
      },
      &count, nullptr);
  g_source_attach(source, pump.Context());
  EXPECT_EQ(pump.Pump(3), 3);
  EXPECT_EQ(count, 3);
  // Without an argument the bound is 64, and the source is ready again after each run: 3 + 64 = 67
  // calls.
  EXPECT_EQ(pump.Pump(), 64);
  EXPECT_EQ(count, 67);
  g_source_destroy(source);
  g_source_unref(source);
}

// A shutdown's drain: what is ready runs, a call that reports back meanwhile ends the
// wait, and one that never does is given up at the limit.
TEST(GLibContextPump, DrainWaitsBoundedForTheCallsInFlight) {
  GLibContextPump pump;
  int idle = 0;
  Attach(g_idle_source_new(), pump.Context(), &idle);
  int inFlight = 0;
  EXPECT_TRUE(pump.Drain(inFlight, std::chrono::seconds(5)));
  EXPECT_EQ(idle, 1);

  inFlight = 1;
  GSource* answer = g_timeout_source_new(20);
  g_source_set_callback(
      answer,
      [](gpointer data) -> gboolean {
        --*static_cast<int*>(data);
        return G_SOURCE_REMOVE;
      },
      &inFlight, nullptr);
  g_source_attach(answer, pump.Context());
  g_source_unref(answer);
  // Drain has to notice the counter changing while it runs: the 20 ms timer takes it from 1 to 0,
  // long before the 30 s limit.
  EXPECT_TRUE(pump.Drain(inFlight, std::chrono::seconds(30)));
  EXPECT_EQ(inFlight, 0);

  // No source is left to lower the count, so only the limit can end this wait.
  inFlight = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pump.Drain(inFlight, std::chrono::milliseconds(50)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

// A real D-Bus call begun inside a Scope answers in Pump and nowhere else, also when the
// process's default context is iterated.
TEST(GLibContextPump, AnswersOfWorkBegunInTheScopeArriveInPump) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  GLibContextPump pump;
  GError* error = nullptr;
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(bus.Address().c_str(), flags, nullptr, nullptr, &error);
  ASSERT_NE(connection, nullptr) << (error ? error->message : "");

  struct Answer {
    bool arrived = false;
    bool inPump = false;
    bool pumping = false;
  } answer;
  {
    // GIO delivers the result to the context that was thread-default when the call began, so the
    // Scope may close before the reply arrives.
    GLibContextPump::Scope scope(pump);
    g_dbus_connection_call(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* a = static_cast<Answer*>(data);
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          if (reply != nullptr) g_variant_unref(reply);
          a->arrived = true;
          a->inPump = a->pumping;
        },
        &answer);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answer.arrived && std::chrono::steady_clock::now() < deadline) {
    // Gives the default context the first chance at the reply: dispatched here, the callback would
    // find pumping false and leave inPump false.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    answer.pumping = true;
    pump.Pump();
    answer.pumping = false;
    g_usleep(1000);
  }
  EXPECT_TRUE(answer.arrived);
  EXPECT_TRUE(answer.inPump);
  g_object_unref(connection);
}

}  // namespace
}  // namespace vornik::location
