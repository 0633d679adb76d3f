/*
 * Sends pointer and text calls through a Runtime's input dispatcher and checks which control
 * answers: hit tests, drags, text focus and long presses. A test builds a fresh element tree,
 * hooks callbacks that write to its local variables, sends the input and compares those variables.
 * Coordinates are screen units with y growing upwards. Time passes only through Step, so the
 * long-press tests step frames by hand while the other tests need none.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// A 400 × 400 square centred at (540, 1200) on a 1080 × 2400 screen.
Element& Square(Element& parent, const char* name) {
  // Only the size is set, so the defaults keep it on the parent's middle: x 340 to 740 and y 1000
  // to 1400 when that middle is the screen's. Points in the tests are chosen against these edges.
  Element& e = parent.CreateChild(name);
  e.SetSizeDelta({400, 400});
  return e;
}

// Press and release share one point with no frame between them, so a tap can become neither a drag
// nor a long press.
void Tap(Runtime& runtime, Vec2 p) {
  runtime.Input().PointerDown(p);
  runtime.Input().PointerUp(p);
}

// A button "below" and, drawn after it and so on top, an element "above" whose state each
// case sets up. The tap at the centre shows who receives it.
struct HitCase {
  const char* name;
  // A plain function pointer, so a case's lambda can't capture; it changes only the element it is
  // handed.
  void (*setUp)(Element& above);
  // "none" means neither callback ran: something on top took the press without having an action of
  // its own, as a plain picture does.
  const char* expected;  // "above", "below" or "none"
};

TEST(HitTest, ThePressGoesToTheTopmostControlThatCanTakeIt) {
  const HitCase cases[] = {
      {"an interactable button on top", [](Element& a) { a.AddButton(); }, "above"},
      {"an inactive button",
       [](Element& a) {
         a.AddButton();
         a.SetActive(false);
       },
       "below"},
      {"a button under a fade group at 0",
       [](Element& a) {
         a.AddButton();
         // At alpha 0 the group takes its button out of the hit test and the press falls through;
         // the next case shows that half faded still counts as present.
         a.AddFadeGroup().SetAlpha(0);
       },
       "below"},
      {"a button under a fade group at 0.5",
       [](Element& a) {
         a.AddButton();
         a.AddFadeGroup().SetAlpha(0.5f);
       },
       "above"},
      {"a non-interactable button", [](Element& a) { a.AddButton().SetInteractable(false); }, "below"},
      {"a plain picture", [](Element& a) { a.AddImage(); }, "none"},
      {"a picture that takes no input", [](Element& a) { a.AddImage().SetRaycastTarget(false); }, "below"},
      {"a toggle", [](Element& a) { a.AddToggle(); }, "above"},
      {"an image inside a button",
       [](Element& a) {
         a.AddButton();
         // The image is the topmost hit but handles no press itself, so the press goes up to the
         // button that holds it.
         a.CreateChild("label").AddImage();
       },
       "above"},
      {"moved away",
       [](Element& a) {
         a.AddButton();
         // The square now spans y 1600 to 2000, clear of the tap at y 1200.
         a.SetAnchoredPosition({0, 600});
       },
       "below"},
      {"scaled to nothing",
       [](Element& a) {
         a.AddButton();
         a.SetScale({0, 0});
       },
       "below"},
      {"a picture scaled to nothing",
       [](Element& a) {
         a.AddImage();
         // Unlike the plain picture above, which swallows the tap, one without any area lets it
         // through to the button below.
         a.SetScale({0, 0});
       },
       "below"},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    std::string got = "none";
    // Creation order is drawing order here: "below" has to be made first for "above" to cover it.
    Element& below = Square(runtime.Root(), "below");
    below.AddButton().AddAction([&] { got = "below"; });
    Element& above = Square(runtime.Root(), "above");
    c.setUp(above);
    // Callbacks can be hooked only after setUp, which adds the control; for the picture cases both
    // lookups give null and `got` can change only through "below".
    if (Button* b = above.GetButton()) b->AddAction([&] { got = "above"; });
    if (Toggle* t = above.GetToggle()) t->OnValueChanged.Add([&](bool) { got = "above"; });
    Tap(runtime, {540, 1200});
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(HitTest, AReleaseOutsideThePressedControlIsNoClick) {
  Runtime runtime;
  int clicks = 0;
  Square(runtime.Root(), "b").AddButton().AddAction([&] { ++clicks; });
  runtime.Input().PointerDown({540, 1200});
  // The release lies 190 above the press, far past the drag threshold of 10 that the long-press
  // cases pin down.
  runtime.Input().PointerUp({540, 1390});  // moved off the button: a drag with no drag target
  EXPECT_EQ(clicks, 0);
  // Same button, no movement: the tap counts, so the earlier drag left nothing behind that blocks
  // clicks.
  Tap(runtime, {700, 1350});
  EXPECT_EQ(clicks, 1);
}

TEST(HitTest, ContentOutsideAScrollViewportIsNotHit) {
  Runtime runtime;
  Element& view = Square(runtime.Root(), "view");
  view.AddScrollView();
  Element& content = view.CreateChild("content");
  content.SetSizeDelta({400, 2000});
  int clicks = 0;
  Element& far = content.CreateChild("far");
  far.SetSizeDelta({100, 100});
  // The viewport ends at y 1400 and the content at 2200; the button spans 1750 to 1850, so only
  // the viewport's edge can keep the tap off it.
  far.SetAnchoredPosition({0, 600});  // inside the content, above the viewport
  far.AddButton().AddAction([&] { ++clicks; });
  Tap(runtime, {540, 1800});
  EXPECT_EQ(clicks, 0);
  // Back in the middle the same button is hit, which shows that the zero above came from its place
  // and not from a dead button.
  far.SetAnchoredPosition({0, 0});
  Tap(runtime, {540, 1200});
  EXPECT_EQ(clicks, 1);
}

TEST(Drag, ReportsBeginAtThePressAndEndAtTheRelease) {
  Runtime runtime;
  Element& slide = runtime.Root().CreateChild("slide");
  slide.Stretch();
  slide.AddImage();
  Draggable& drag = slide.AddDraggable();
  Vec2 begin{}, end{}, pointerAtBegin{}, pointerAtEnd{};
  drag.OnBeginDrag.Add([&](Vec2 p) {
    begin = p;
    // Read inside the callback: while the begin is reported, the dispatcher's own position must
    // also be the press point and not that of a later move.
    pointerAtBegin = runtime.Input().PointerPosition();
  });
  drag.OnEndDrag.Add([&](Vec2 p) {
    end = p;
    pointerAtEnd = runtime.Input().PointerPosition();
  });
  runtime.Input().PointerDown({800, 1200});
  runtime.Input().PointerMove({700, 1210});
  runtime.Input().PointerMove({600, 1220});
  // The release jumps on from the last move at x 600, so the end has to use the release's own
  // point.
  runtime.Input().PointerUp({499, 1220});
  EXPECT_EQ(begin, (Vec2{800, 1200}));
  EXPECT_EQ(pointerAtBegin, (Vec2{800, 1200}));
  EXPECT_EQ(end, (Vec2{499, 1220}));
  EXPECT_EQ(pointerAtEnd, (Vec2{499, 1220}));
}

TEST(Drag, ADragOverAButtonInsideADragAreaIsNoClick) {
  Runtime runtime;
  Element& slide = runtime.Root().CreateChild("slide");
  slide.Stretch();
  int begins = 0;
  slide.AddDraggable().OnBeginDrag.Add([&](Vec2) { ++begins; });
  int clicks = 0;
  Square(slide, "plus").AddButton().AddAction([&] { ++clicks; });
  runtime.Input().PointerDown({540, 1200});
  // No PointerMove is sent: the release alone, 340 to the left, has to start the drag. It goes to
  // the draggable around the button, and the button loses its click.
  runtime.Input().PointerUp({200, 1200});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(clicks, 0);
}

TEST(TextEntry, TypedTextGoesToTheFocusedInputAndTabMovesOn) {
  Runtime runtime;
  Element& mail = Square(runtime.Root(), "mail");
  // Moves the field to y 1500 to 1900, so the tap at y 1700 reaches it and not the password field,
  // which stays at 1000 to 1400.
  mail.SetAnchoredPosition({0, 500});
  TextInput& mailInput = mail.AddTextInput();
  Element& pw = Square(runtime.Root(), "pw");
  TextInput& pwInput = pw.AddTextInput();
  runtime.Input().TypeText("lost");  // nothing is focused yet
  Tap(runtime, {540, 1700});
  runtime.Input().TypeText("a@b.de");
  runtime.Input().FocusNext();
  runtime.Input().TypeText("secret1");
  // Takes off just the last character, "secret1" to "secret", and only in the focused field.
  runtime.Input().Backspace();
  EXPECT_EQ(mailInput.GetText(), "a@b.de");
  EXPECT_EQ(pwInput.GetText(), "secret");
  EXPECT_TRUE(pwInput.Focused());
  runtime.Input().FocusNext();  // from the last input back to the first
  EXPECT_EQ(runtime.Input().Focused(), &mailInput);
  EXPECT_FALSE(pwInput.Focused());
  runtime.Input().TypeText(".x");
  EXPECT_EQ(mailInput.GetText(), "a@b.de.x");
  runtime.Input().FocusNext();
  EXPECT_EQ(runtime.Input().Focused(), &pwInput);
  Tap(runtime, {10, 10});  // a tap on nothing ends the focus
  EXPECT_EQ(runtime.Input().Focused(), nullptr);
}

// A long-press area with a button inside it (the button covers the area's centre). Each
// case presses at a point, steps whole frames of 1/60 s (moving the pointer at one of
// them if it says so) and releases.
struct HoldCase {
  const char* name;
  Vec2 at;     // where the press goes down
  int frames;  // frames stepped while held
  // Counted from 0: with 10 the move comes after ten steps and before the eleventh.
  int moveAt;  // the frame before which the pointer moves by `move` (-1: never;
               // `frames`: it moves with the release)
  Vec2 move;
  int longPresses;   // raised on the area
  int firedAtFrame;  // the frame in which it was raised (0: not raised)
  int clicks;        // of the button
};

// The cases fix two limits. Time: 48 frames of 1/60 s are 0.8 s and fire, 47 do not. Distance: a
// move of (6, 8) is exactly 10 long and still counts as still, while (6, 8.1) is about 10.08 and
// ends both tap and long press. A wobble within the limit doesn't restart the clock, so it still
// fires in frame 48.
TEST(LongPressTest, AStillPressHeldLongEnoughIsALongPressAndNoClick) {
  const HoldCase cases[] = {
      {"held 0.8 s on the button", {540, 1200}, 48, -1, {}, 1, 48, 0},
      {"held 47 frames, just short", {540, 1200}, 47, -1, {}, 0, 0, 1},
      {"released at 0.5 s is a tap", {540, 1200}, 30, -1, {}, 0, 0, 1},
      {"held 2 s fires once", {540, 1200}, 120, -1, {}, 1, 48, 0},
      {"a wobble inside the drag threshold", {540, 1200}, 60, 10, {6, 6}, 1, 48, 0},
      {"moved past the drag threshold first", {540, 1200}, 60, 10, {0, 40}, 0, 0, 0},
      {"released exactly at the drag threshold is a tap", {540, 1200}, 30, 30, {6, 8}, 0, 0, 1},
      {"released just past the drag threshold is no tap", {540, 1200}, 30, 30, {6, 8.1f}, 0, 0, 0},
      {"moved exactly to the drag threshold and held", {540, 1200}, 60, 10, {-8, 6}, 1, 48, 0},
      {"held on the area beside the button", {340, 1200}, 48, -1, {}, 1, 48, 0},
      {"a press elsewhere", {100, 300}, 60, -1, {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    Element& area = runtime.Root().CreateChild("area");
    area.SetSizeDelta({600, 400});
    LongPress& hold = area.AddLongPress();
    int longPresses = 0;
    long long firedAt = 0;
    Vec2 reported{};
    hold.OnLongPress.Add([&](Vec2 p) {
      ++longPresses;
      // Each case has its own runtime, so the frame count equals the frames held so far; 0 stays
      // as the mark for "not raised".
      firedAt = runtime.FrameCount();
      reported = p;
    });
    int clicks = 0;
    Element& button = area.CreateChild("button");
    // The button spans x 440 to 640 and the area 240 to 840, so a press at x 340 is on the area
    // alone.
    button.SetSizeDelta({200, 200});
    button.AddButton().AddAction([&] { ++clicks; });

    runtime.Input().PointerDown(c.at);
    Vec2 pointer = c.at;
    for (int frame = 0; frame < c.frames; ++frame) {
      if (frame == c.moveAt) {
        pointer = c.at + c.move;
        runtime.Input().PointerMove(pointer);
      }
      runtime.Step(1.0f / 60);
    }
    // The loop ends before `frame` reaches `frames`, so such a move is never sent as a
    // PointerMove; the release carries it.
    if (c.moveAt == c.frames) pointer = c.at + c.move;
    runtime.Input().PointerUp(pointer);
    EXPECT_EQ(longPresses, c.longPresses);
    EXPECT_EQ(firedAt, c.firedAtFrame);
    EXPECT_EQ(clicks, c.clicks);
    if (c.longPresses > 0) {
      // The press point is reported even if the pointer wobbled before the long press fired.
      EXPECT_EQ(reported, c.at);
    }
  }
}

TEST(LongPressTest, OnlyTheInnermostAreaFiresAndADestroyedAreaNever) {
  Runtime runtime;
  Element& outer = runtime.Root().CreateChild("outer");
  outer.Stretch();
  int outerPresses = 0;
  outer.AddLongPress().OnLongPress.Add([&](Vec2) { ++outerPresses; });
  Element& inner = Square(outer, "inner");
  int innerPresses = 0;
  inner.AddLongPress().OnLongPress.Add([&](Vec2) { ++innerPresses; });

  runtime.Input().PointerDown({540, 1200});
  // 60 frames are well past the 48 needed, so the outer area would have fired too if it were
  // timing this press.
  for (int i = 0; i < 60; ++i) runtime.Step(1.0f / 60);
  runtime.Input().PointerUp({540, 1200});
  EXPECT_EQ(innerPresses, 1);
  EXPECT_EQ(outerPresses, 0);

  runtime.Input().PointerDown({540, 1200});
  runtime.Step(1.0f / 60);
  // Destroyed one frame into the hold, with the pointer still down; the 60 frames that follow
  // would be enough to fire had it lived.
  runtime.Destroy(inner);
  for (int i = 0; i < 60; ++i) runtime.Step(1.0f / 60);
  runtime.Input().PointerUp({540, 1200});
  EXPECT_EQ(innerPresses, 1);
  EXPECT_EQ(outerPresses, 0);  // the press began on the inner area, not on the outer one
}

}  // namespace
}  // namespace vornik::ui
