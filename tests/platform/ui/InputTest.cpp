#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// A 400 × 400 square centred at (540, 1200) on a 1080 × 2400 screen.
Element& Square(Element& parent, const char* name) {
  Element& e = parent.CreateChild(name);
  e.SetSizeDelta({400, 400});
  return e;
}

void Tap(Runtime& runtime, Vec2 p) {
  runtime.Input().PointerDown(p);
  runtime.Input().PointerUp(p);
}

// A button "below" and, drawn after it and so on top, an element "above" whose state each
// case sets up. The tap at the centre shows who receives it.
struct HitCase {
  const char* name;
  void (*setUp)(Element& above);
  const char* expected;  // "above", "below" or "none"
};

TEST(HitTest, ThePressGoesToTheTopmostControlThatCanTakeIt) {
  const HitCase cases[] = {
      {"an interactable button on top", [](Element& a) { a.AddButton(); }, "above"},
      {"an inactive button", [](Element& a) { a.AddButton(); a.SetActive(false); }, "below"},
      {"a button under a fade group at 0",
       [](Element& a) {
         a.AddButton();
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
         a.CreateChild("label").AddImage();
       },
       "above"},
      {"moved away", [](Element& a) { a.AddButton(); a.SetAnchoredPosition({0, 600}); }, "below"},
      {"scaled to nothing", [](Element& a) { a.AddButton(); a.SetScale({0, 0}); }, "below"},
      {"a picture scaled to nothing", [](Element& a) { a.AddImage(); a.SetScale({0, 0}); }, "below"},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    std::string got = "none";
    Element& below = Square(runtime.Root(), "below");
    below.AddButton().AddAction([&] { got = "below"; });
    Element& above = Square(runtime.Root(), "above");
    c.setUp(above);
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
  runtime.Input().PointerUp({540, 1390});  // moved off the button: a drag with no drag target
  EXPECT_EQ(clicks, 0);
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
  far.SetAnchoredPosition({0, 600});  // inside the content, above the viewport
  far.AddButton().AddAction([&] { ++clicks; });
  Tap(runtime, {540, 1800});
  EXPECT_EQ(clicks, 0);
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
    pointerAtBegin = runtime.Input().PointerPosition();
  });
  drag.OnEndDrag.Add([&](Vec2 p) {
    end = p;
    pointerAtEnd = runtime.Input().PointerPosition();
  });
  runtime.Input().PointerDown({800, 1200});
  runtime.Input().PointerMove({700, 1210});
  runtime.Input().PointerMove({600, 1220});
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
  runtime.Input().PointerUp({200, 1200});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(clicks, 0);
}

TEST(TextEntry, TypedTextGoesToTheFocusedInputAndTabMovesOn) {
  Runtime runtime;
  Element& mail = Square(runtime.Root(), "mail");
  mail.SetAnchoredPosition({0, 500});
  TextInput& mailInput = mail.AddTextInput();
  Element& pw = Square(runtime.Root(), "pw");
  TextInput& pwInput = pw.AddTextInput();
  runtime.Input().TypeText("lost");  // nothing is focused yet
  Tap(runtime, {540, 1700});
  runtime.Input().TypeText("a@b.de");
  runtime.Input().FocusNext();
  runtime.Input().TypeText("secret1");
  runtime.Input().Backspace();
  EXPECT_EQ(mailInput.GetText(), "a@b.de");
  EXPECT_EQ(pwInput.GetText(), "secret");
  EXPECT_TRUE(pwInput.Focused());
  Tap(runtime, {10, 10});  // a tap on nothing ends the focus
  EXPECT_EQ(runtime.Input().Focused(), nullptr);
}

}  // namespace
}  // namespace vornik::ui
