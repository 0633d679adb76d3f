/*
 * Checks that a call wrapped by a Lifetime runs while that Lifetime exists and silently does
 * nothing afterwards, however often the std::function holding it was copied.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Lifetime.h"

namespace vornik::ui {
namespace {

// A reply as a client holds it: a std::function, copied about, called later.
using Reply = std::function<void(const std::string&, std::unique_ptr<int>)>;

TEST(Lifetime, AGuardedCallRunsWithItsArgumentsWhileItsOwnerLives) {
  Lifetime lifetime;
  std::string text;
  int number = 0;
  Reply reply = lifetime.Guarded([&](const std::string& s, std::unique_ptr<int> n) {
    text = s;
    number = *n;
  });
  reply("stored", std::make_unique<int>(7));  // a move-only argument reaches the call
  EXPECT_EQ(text, "stored");
  EXPECT_EQ(number, 7);
}

TEST(Lifetime, EveryCopyOfAGuardedCallDoesNothingOnceItsOwnerIsGone) {
  int calls = 0;
  Reply first;
  Reply second;
  {
    // The optional lets the owner end at a chosen moment, while both copies, declared outside,
    // outlive it.
    std::optional<Lifetime> lifetime(std::in_place);
    first = lifetime->Guarded([&](const std::string&, std::unique_ptr<int>) { ++calls; });
    second = first;
    // A null pointer will do, since this handler never reads it.
    second("while alive", nullptr);
    lifetime.reset();
  }
  first("after", nullptr);
  second("after", nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(Lifetime, EachOwnerGuardsOnlyItsOwnCalls) {
  int calls = 0;
  Lifetime kept;
  std::function<void()> stays = kept.Guarded([&] { ++calls; });
  std::function<void()> goes;
  {
    Lifetime gone;
    // Adds 10 so the total tells who ran: 1 is the kept owner's call alone, 11 would be both.
    goes = gone.Guarded([&] { calls += 10; });
  }
  goes();
  stays();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vornik::ui
