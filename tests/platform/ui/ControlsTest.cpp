/*
 * Works toggles, buttons, text inputs and a slider the way a program and a user would, and records
 * what their handlers are told. The records are strings and lists in order of arrival, so a test
 * checks the sequence of notifications as well as the final state. The controls hang on elements
 * created below the root of a Runtime, and the tests hold only references or pointers to them.
 * Where something is destroyed, a Step follows before the result is looked at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// Three toggles a, b, c in one exclusive group; every notification is recorded as
// "<name><0|1>".
class ToggleGroupFixture : public ::testing::Test {
 protected:
  // Fills the toggles in the order a, b, c; the tests turn a letter into an index by that order.
  ToggleGroupFixture() {
    group = &runtime.Root().CreateChild("group").AddToggleGroup();
    for (const char* name : {"a", "b", "c"}) {
      Toggle& t = runtime.Root().CreateChild(name).AddToggle();
      t.SetGroup(group);
      // A std::string copy, held by each handler, so that the name can be joined with "1" or "0"
      // long after this loop has ended.
      std::string n = name;
      t.OnValueChanged.Add([this, n](bool on) { events.push_back(n + (on ? "1" : "0")); });
      toggles.push_back(&t);
    }
  }
  // Holds the elements that the pointers below refer to.
  Runtime runtime;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<std::string> events;
};

struct ToggleStep {
  // The last character picks the toggle and the first word the operation.
  const char* action;  // "on a", "off a", "press a", "silent a"
  std::vector<std::string> expectedEvents;
  std::string expectedOn;  // names of the toggles that are on afterwards
};

TEST_F(ToggleGroupFixture, NotifiesOnlyRealChangesAndKeepsOneOn) {
  // The steps run on one group and build on each other: each expected list depends on the toggle
  // the step before left on. A step that is moved or inserted changes what the following ones must
  // expect.
  const std::vector<ToggleStep> steps = {
      {"on a", {"a1"}, "a"},
      {"on a", {}, "a"},            // already on: no notification
      {"on b", {"a0", "b1"}, "b"},  // the other switches off first
      {"press b", {}, "b"},         // an exclusive group keeps its toggle on
      {"press c", {"b0", "c1"}, "c"},
      {"off c", {"c0"}, ""},  // the program may switch it off
      {"off c", {}, ""},
      {"silent a", {}, "a"},  // without notification
      {"on b", {"a0", "b1"}, "b"},
  };
  for (const auto& step : steps) {
    events.clear();
    std::string action = step.action;
    // "on b" ends in 'b', and 'b' - 'a' = 1 is the second toggle.
    Toggle& t = *toggles[action.back() - 'a'];
    // No action word is the start of another, so exactly one of these four branches runs for a
    // step.
    if (action.starts_with("on")) t.SetIsOn(true);
    if (action.starts_with("off")) t.SetIsOn(false);
    if (action.starts_with("press")) t.Press();
    if (action.starts_with("silent")) {
      // All toggles are cleared first, so the result doesn't rest on a silent change switching the
      // others off. None of these calls may add an event.
      for (Toggle* other : toggles) other->SetIsOnWithoutNotify(false);
      t.SetIsOnWithoutNotify(true);
    }
    // Spells the toggles that are on, so two at once would show up as "ab".
    std::string on;
    for (std::size_t i = 0; i < toggles.size(); ++i) {
      if (toggles[i]->IsOn()) on += static_cast<char>('a' + i);
    }
    EXPECT_EQ(events, step.expectedEvents) << action;
    EXPECT_EQ(on, step.expectedOn) << action;
  }
}

TEST_F(ToggleGroupFixture, AHandlerThatSwitchesAnotherToggleNestsCleanly) {
  // As the page indicators do: switching one on runs a handler that sets it on again.
  toggles[0]->OnValueChanged.Add([this](bool on) {
    // By the time handlers run, the toggle must already count as on. The nested call then finds no
    // change and returns without notifying; otherwise this handler would call itself without end.
    if (on) toggles[0]->SetIsOn(true);
  });
  toggles[0]->SetIsOn(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a1"}));
  EXPECT_EQ(group->ActiveToggle(), toggles[0]);
}

TEST(Toggle, AToggleWithoutGroupFlipsOnEveryPress) {
  Runtime runtime;
  Toggle& t = runtime.Root().CreateChild("t").AddToggle();
  int changes = 0;
  t.OnValueChanged.Add([&](bool) { ++changes; });
  // On and off again, each with a notification. In a group the second press would have no effect,
  // because a group keeps its toggle on.
  t.Press();
  t.Press();
  EXPECT_FALSE(t.IsOn());
  EXPECT_EQ(changes, 2);
}

TEST(Toggle, DestroyingTheGroupOrAToggleLeavesNoDanglingLink) {
  Runtime runtime;
  Element& groupElement = runtime.Root().CreateChild("group");
  ToggleGroup& group = groupElement.AddToggleGroup();
  Element& te = runtime.Root().CreateChild("t");
  Toggle& t = te.AddToggle();
  t.SetGroup(&group);
  Element& ue = runtime.Root().CreateChild("u");
  ue.AddToggle().SetGroup(&group);
  // First direction: a toggle goes and the group stays, which must drop it from its list and keep
  // only t.
  runtime.Destroy(ue);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(group.Toggles().size(), 1u);
  // Second direction: the group goes and its member t lives on, so the member's pointer back to
  // the group has to be cleared.
  runtime.Destroy(groupElement);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(t.Group(), nullptr);
  t.SetIsOn(true);  // must not touch the destroyed group
  EXPECT_TRUE(t.IsOn());
}

TEST(Button, ActionsAreAddedRemovedAndRunInOrder) {
  Runtime runtime;
  Button& b = runtime.Root().CreateChild("b").AddButton();
  std::string trace;
  b.AddAction([&] { trace += "1"; });
  // AddAction hands back what RemoveAction needs to take out this one action. The first click
  // writes "12", the second only "1".
  auto second = b.AddAction([&] { trace += "2"; });
  b.Click();
  b.RemoveAction(second);
  b.Click();
  EXPECT_EQ(trace, "121");
  // An action that rewires its own button takes effect from the next click on.
  b.RemoveAllActions();
  // Empties the list of actions while an action from that list is running. The click in progress
  // must cope with that and must not go on to the action just added.
  b.AddAction([&] {
    trace += "r";
    b.RemoveAllActions();
    b.AddAction([&] { trace += "n"; });
  });
  // The first of these clicks writes "r" and rewires the button, the second writes "n".
  b.Click();
  b.Click();
  EXPECT_EQ(trace, "121rn");
  EXPECT_EQ(b.ActionCount(), 1u);
}

TEST(TextInput, ChangeEventFollowsEveryRealChange) {
  Runtime runtime;
  TextInput& input = runtime.Root().CreateChild("in").AddTextInput();
  std::vector<std::string> seen;
  input.OnValueChanged.Add([&](const std::string& text) { seen.push_back(text); });
  input.SetText("AB12");
  input.SetText("AB12");  // unchanged: nothing
  // Typing and deleting report the whole new text, not the character that came or went.
  input.Type("3");
  input.Backspace();
  input.SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"AB12", "AB123", "AB12", ""}));
}

TEST(TextInput, EditingHandlesUtf8LimitsAndMasking) {
  Runtime runtime;
  TextInput& input = runtime.Root().CreateChild("in").AddTextInput();
  // "Grüß" is four characters but six bytes, so counting bytes would stop earlier.
  input.SetCharacterLimit(4);
  input.Type("Grüße!");  // stops at the limit, counting characters, not bytes
  EXPECT_EQ(input.GetText(), "Grüß");
  input.Backspace();  // removes the whole two-byte ß
  EXPECT_EQ(input.GetText(), "Grü");
  // There is room for one more character here, so the control characters are turned away for what
  // they are and not because of the limit.
  input.Type("\n\t");  // control characters are no text
  EXPECT_EQ(input.GetText(), "Grü");
  input.SetContentType(TextInput::ContentType::Password);
  // Three bullets, U+2022 in UTF-8, one for each character; "Grü" has four bytes, so a mask by
  // bytes would show four. The stored text is not touched.
  EXPECT_EQ(input.DisplayText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(input.GetText(), "Grü");
}

TEST(TextInput, AByteLimitTakesNoCharacterThatWouldCrossIt) {
  struct Case {
    const char* name;
    int byteLimit;
    std::string typed;
    std::string kept;
  };
  // In "Grüße" the first three letters take four bytes and ß takes the fifth and sixth. A limit of
  // 5 therefore keeps four bytes and leaves one unused, while a limit of 6 is filled exactly.
  const Case cases[] = {
      {"ascii up to the limit", 5, "Hallo Welt", "Hallo"},
      {"a two-byte letter that would cross it", 5, "Grüße", "Grü"},
      {"a two-byte letter that ends on it", 6, "Grüße", "Grüß"},
      {"a four-byte sign beyond it", 6, "Auto\xF0\x9F\x9A\x97", "Auto"},
      {"no byte limit", 0, "Grüße", "Grüße"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    TextInput& input = runtime.Root().CreateChild("in").AddTextInput();
    input.SetByteLimit(c.byteLimit);
    input.Type(c.typed);
    EXPECT_EQ(input.GetText(), c.kept);
    // Only for cases that fill the limit: after "Grü" in 5 bytes an "x" would still fit. A limit
    // of 0 means none, and no kept text here has size 0.
    if (c.kept.size() == static_cast<std::size_t>(c.byteLimit)) {
      input.Type("x");  // a full input takes nothing more
      EXPECT_EQ(input.GetText(), c.kept);
    }
  }
}

// The text is always well-formed UTF-8: typing drops a byte that starts no sequence (never
// taking the bytes after it as one), setting replaces it by U+FFFD; both keep to the
// limits and say when a limit kept something out.
TEST(TextInput, HoldsOnlyValidUtf8WithinItsLimits) {
  // U+FFFD itself, three bytes long in UTF-8.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string given;
    std::string typed;  // what Type keeps
    std::string set;    // what SetText keeps
  };
  // Setting puts in one replacement for each bad byte, not one for each bad sequence: the three
  // bytes of the surrogate give three, the cut "\xE2\x82" gives two. Some literals are split in
  // two because a hex escape takes in every hex digit that follows, so "\x80b" in one piece would
  // be a different, oversized escape.
  const Case cases[] = {
      {"plain text", "Grüße", "Grüße", "Grüße"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       "ab", "a" + replacement + "b"},
      {"a lead byte F8 does not swallow the next three",
       "\xF8"
       "abc",
       "abc", replacement + "abc"},
      {"FF",
       "x\xFF"
       "y",
       "xy", "x" + replacement + "y"},
      {"an overlong slash", "\xC0\xAF/", "/", replacement + replacement + "/"},
      {"a surrogate",
       "\xED\xA0\x80"
       "z",
       "z", replacement + replacement + replacement + "z"},
      {"a sequence cut by the end", "ok\xE2\x82", "ok", "ok" + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "", replacement + replacement + replacement + replacement},
      {"a four-byte sign", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    TextInput& typedInto = runtime.Root().CreateChild("typed").AddTextInput();
    // 0 lifts the character limit, so only the UTF-8 rules decide what is kept.
    typedInto.SetCharacterLimit(0);
    typedInto.Type(c.given);
    EXPECT_EQ(typedInto.GetText(), c.typed);
    // A second input, so setting starts from an empty text and not from what was typed.
    TextInput& setInto = runtime.Root().CreateChild("set").AddTextInput();
    setInto.SetCharacterLimit(0);
    setInto.SetText(c.given);
    EXPECT_EQ(setInto.GetText(), c.set);
  }

  struct LimitCase {
    const char* name;
    bool typing;  // Type, else SetText
    int characterLimit;
    int byteLimit;
    std::string given;
    std::string kept;
    bool limitReached;
  };
  // Where a limit cuts, it cuts before a whole character. In the last case "a" and a replacement
  // would need 1 + 3 = 4 bytes; with 3 allowed the replacement is left out entirely.
  const LimitCase limits[] = {
      {"typed within both", true, 0, 6, "Grüß", "Grüß", false},
      {"typed up to the byte limit", true, 0, 5, "Grüße", "Grü", true},
      {"typed up to the character limit", true, 3, 0, "Grüße", "Grü", true},
      {"set within both", false, 0, 6, "Grüß", "Grüß", false},
      {"set and cut at the byte limit", false, 0, 5, "Grüße", "Grü", true},
      {"set and cut at the character limit", false, 3, 0, "Grüße", "Grü", true},
      {"set: a replacement counts its three bytes", false, 0, 3, "a\xFF", "a", true},
  };
  for (const LimitCase& c : limits) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    TextInput& input = runtime.Root().CreateChild("in").AddTextInput();
    input.SetCharacterLimit(c.characterLimit);
    input.SetByteLimit(c.byteLimit);
    int reached = 0;
    input.OnLimitReached.Add([&reached] { ++reached; });
    c.typing ? input.Type(c.given) : input.SetText(c.given);
    EXPECT_EQ(input.GetText(), c.kept);
    // One report for each call, however much was kept out: with a limit of three characters
    // "Grüße" loses both ß and e and still counts once.
    EXPECT_EQ(reached, c.limitReached ? 1 : 0);
  }
}

TEST(Slider, ValueIsClampedIntoItsRange) {
  Runtime runtime;
  Slider& s = runtime.Root().CreateChild("s").AddSlider();
  s.SetRange(0, 750);
  s.SetValue(450);
  // 450 in a range of 0 to 750 is 450 / 750 = 0.6. Values outside the range are not refused below
  // but land on the nearer end.
  EXPECT_FLOAT_EQ(s.Normalized(), 0.6f);
  s.SetValue(900);
  EXPECT_EQ(s.Value(), 750);
  s.SetValue(-3);
  EXPECT_EQ(s.Value(), 0);
}

}  // namespace
}  // namespace vornik::ui
