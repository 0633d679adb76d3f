#include <gtest/gtest.h>

#include <string>

#include "platform/ui/HandlerList.h"

namespace vornik::ui {
namespace {

TEST(HandlerList, RaisingWithNoHandlerDoesNothing) {
  HandlerList<int> list;
  list.Raise(1);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(HandlerList, HandlersRunInTheOrderAddedAndTwiceWhenAddedTwice) {
  HandlerList<const std::string&> list;
  std::string trace;
  auto handler = [&](const std::string& s) { trace += s; };
  list.Add([&](const std::string&) { trace += "["; });
  list.Add(handler);
  list.Add(handler);
  list.Raise("x");
  EXPECT_EQ(trace, "[xx");
}

TEST(HandlerList, RemovalDuringRaiseSkipsTheRemovedAndAdditionsWaitForTheNextRaise) {
  HandlerList<> list;
  std::string trace;
  HandlerList<>::Id third = 0;
  list.Add([&] {
    trace += "1";
    list.Remove(third);               // not called by this raise any more
    list.Add([&] { trace += "+"; });  // called from the next raise on
  });
  list.Add([&] { trace += "2"; });
  third = list.Add([&] { trace += "3"; });
  list.Raise();
  EXPECT_EQ(trace, "12");
  trace.clear();
  list.Raise();
  EXPECT_EQ(trace, "12+");  // the first handler adds another "+" for later raises
  list.Remove(9999);        // unknown ids are ignored
  EXPECT_EQ(list.Count(), 4u);
}

TEST(HandlerList, AHandlerMayRemoveItselfWhileRunning) {
  HandlerList<> list;
  int calls = 0;
  HandlerList<>::Id self = 0;
  self = list.Add([&] {
    ++calls;
    list.Remove(self);
  });
  list.Raise();
  list.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace vornik::ui
