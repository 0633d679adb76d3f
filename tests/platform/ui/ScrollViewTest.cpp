#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"

namespace vornik::ui {
namespace {

constexpr float Frame = 1.0f / 60;

// A full-screen viewport (1080 × 2400) with content of the given height anchored at its top.
struct Scroller {
  explicit Scroller(float contentHeight) {
    Element& view = runtime.Root().CreateChild("view");
    view.Stretch();
    view.AddImage();
    scroll = &view.AddScrollView();
    content = &view.CreateChild("content");
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, contentHeight});
    scroll->SetContent(content);
    scroll->OnValueChanged.Add([this](Vec2 p) { positions.push_back(p.y); });
  }
  // Press at y0, move in steps to y1; release only when asked.
  void Pull(float y0, float y1, bool release) {
    runtime.Input().PointerDown({540, y0});
    for (int i = 1; i <= 10; ++i) runtime.Input().PointerMove({540, y0 + (y1 - y0) * i / 10});
    if (release) runtime.Input().PointerUp({540, y1});
  }
  // A finger that moves at `speed` units a second (one move a frame) from y0 by dy and
  // lifts in the frame of its last move, or `restFrames` frames after it.
  void Fling(float y0, float dy, float speed, int restFrames = 0) {
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(dy) / (speed * Frame))));
    runtime.Input().PointerDown({540, y0});
    for (int i = 1; i <= steps; ++i) {
      if (i > 1) runtime.Step(Frame);
      runtime.Input().PointerMove({540, y0 + dy * i / steps});
    }
    for (int i = 0; i < restFrames; ++i) runtime.Step(Frame);
    runtime.Input().PointerUp({540, y0 + dy});
  }
  Runtime runtime;
  ScrollView* scroll = nullptr;
  Element* content = nullptr;
  std::vector<float> positions;
};

struct PullCase {
  const char* name;
  float contentHeight;
  float from, to;   // pointer y
  float low, high;  // the position while held lies in [low, high]
};

TEST(ScrollView, PositionWhileHeldTellsHowFarTheContentIsPulled) {
  const PullCase cases[] = {
      {"at rest", 3810, 1200, 1200, 1, 1},
      {"scrolled half way", 3810, 500, 500 + 705, 0.49f, 0.51f},
      {"pulled down past the top", 3810, 1000, 400, 1.01f, 3},
      {"pulled up past the bottom", 3810, 200, 2200 + 1410, -3, -0.01f},
      {"short content pulled down", 1360, 1000, 400, 1.01f, 2},
      {"short content pulled up", 1360, 400, 1400, -1, 0.99f},
  };
  for (const auto& c : cases) {
    Scroller s(c.contentHeight);
    s.runtime.Step(Frame);
    s.Pull(c.from, c.to, false);
    float y = s.scroll->NormalizedPosition().y;
    EXPECT_GE(y, c.low) << c.name;
    EXPECT_LE(y, c.high) << c.name;
  }
}

TEST(ScrollView, PullingResistsMoreTheFurtherItGoes) {
  Scroller s(3810);
  s.Pull(1000, 1000 - 300, false);
  float first = s.scroll->Offset();
  s.runtime.Input().PointerMove({540, 1000 - 600});
  float second = s.scroll->Offset();
  EXPECT_LT(first, 0);
  EXPECT_LT(second, first);
  EXPECT_GT(-first, 150);            // it does follow
  EXPECT_LT(second - first, -1);     // further still
  EXPECT_GT(second - first, first);  // but less than the first 300 units gave
}

// After release the pull left past the end shrinks by the same factor every frame,
// e^(-frame time / 0.06 s) (0.7575 at 60 frames a second), and the content stands
// exactly at the end once less than half a unit would be left.
TEST(ScrollView, SpringsBackToTheEndAfterRelease) {
  const float perFrame = std::exp(-Frame / 0.06f);
  for (float target : {400.0f, 2200.0f + 1410 + 800}) {
    SCOPED_TRACE(target < 1000 ? "pulled down past the top" : "pulled up past the bottom");
    Scroller s(3810);
    s.Pull(1000, target, true);
    float y = s.scroll->NormalizedPosition().y;
    EXPECT_TRUE(y > 1 || y < 0);
    const float end = y > 1 ? 0 : s.scroll->Range();
    float over = s.scroll->Offset() - end;
    int frames = 0;
    while (over != 0 && frames < 60) {
      s.runtime.Step(Frame);
      ++frames;
      const float left = s.scroll->Offset() - end;
      if (std::abs(over * perFrame) < 0.5f) {
        EXPECT_EQ(left, 0) << "frame " << frames;
      } else {
        EXPECT_NEAR(left / over, perFrame, 1e-3f) << "frame " << frames;
      }
      over = left;
    }
    EXPECT_EQ(over, 0) << "not back at the end after a second";
    for (int i = 0; i < 30; ++i) s.runtime.Step(Frame);
    float settled = s.scroll->NormalizedPosition().y;
    EXPECT_FLOAT_EQ(settled, y > 1 ? 1.0f : 0.0f);
  }
}

TEST(ScrollView, ListenersHearEveryChangeAndDragBeginAndEnd) {
  Scroller s(3810);
  std::vector<Vec2> begins, ends;
  s.scroll->OnBeginDrag.Add([&](Vec2 p) { begins.push_back(p); });
  s.scroll->OnEndDrag.Add([&](Vec2 p) { ends.push_back(p); });
  s.runtime.Step(Frame);
  s.positions.clear();
  s.Pull(1000, 400, true);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0], (Vec2{540, 1000}));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], (Vec2{540, 400}));
  ASSERT_GE(s.positions.size(), 5u);
  EXPECT_GT(s.positions.back(), 1);  // reported while pulled past the top
  for (int i = 0; i < 30; ++i) s.runtime.Step(Frame);
  EXPECT_FLOAT_EQ(s.positions.back(), 1);  // and the way back too
}

TEST(ScrollView, WheelScrollsWithinTheEnds) {
  Scroller s(3810);
  s.runtime.Input().Wheel({540, 1200}, 5000);
  EXPECT_FLOAT_EQ(s.scroll->NormalizedPosition().y, 0);
  s.runtime.Input().Wheel({540, 1200}, -705);
  EXPECT_FLOAT_EQ(s.scroll->NormalizedPosition().y, 0.5f);
}

TEST(ScrollView, ShorterContentSpringsBackWhenTheContentShrinks) {
  Scroller s(3810);
  s.runtime.Input().Wheel({540, 1200}, 1410);
  s.content->SetSizeDelta({0, 1360});  // the page lost tiles
  for (int i = 0; i < 30; ++i) s.runtime.Step(Frame);
  EXPECT_FLOAT_EQ(s.scroll->NormalizedPosition().y, 1);
}

// The glide after a release, frame by frame: the speed the finger had, shrinking by
// e^(-t / 0.35 s) inside the ends and e^(-t / 0.03 s) past them, the content moving by
// the speed's integral, and the spring's return after a bounce.
struct GlideCase {
  const char* name;
  float contentHeight;
  float from, dy, speed;  // the finger: press y, travel (up > 0), units a second
  int restFrames;         // frames held still before lifting
  float startSpeed;       // the glide's speed at release (0: no glide)
  float restOffset;       // where the content rests (-1: wherever the glide ends inside)
  bool bounces;           // whether it goes past an end on the way
};

TEST(ScrollView, GlideTable) {
  const float inner = std::exp(-Frame / ScrollView::GlideTime);
  const float outer = std::exp(-Frame / ScrollView::BounceTime);
  const GlideCase cases[] = {
      {"flick up glides on and slows", 12000, 800, 600, 3000, 0, 3000, -1, false},
      {"flick down from the middle", 12000, 1600, -600, 3000, 0, -3000, -1, false},
      {"rested a frame before lifting", 12000, 800, 600, 3000, 1, 0, -1, false},
      {"too slow to glide", 12000, 800, 60, 120, 0, 0, -1, false},
      {"fastest flick is capped", 12000, 200, 1800, 54000, 0, ScrollView::MaxGlideSpeed, -1, false},
      {"flick into the bottom bounces", 3810, 800, 600, 6000, 0, 6000, 3810 - 2400, true},
      {"flick into the top bounces", 3810, 1600, -600, 6000, 0, -6000, 0, true},
      {"content shorter than the view", 1360, 800, 600, 3000, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scroller s(c.contentHeight);
    s.runtime.Step(Frame);
    if (c.dy < 0) s.scroll->SetVerticalNormalizedPosition(0.5f);  // room to move down
    s.Fling(c.from, c.dy, c.speed, c.restFrames);
    const float released = s.scroll->Offset();
    EXPECT_NEAR(s.scroll->GlideSpeed(), c.startSpeed, std::abs(c.startSpeed) * 0.01f);
    EXPECT_EQ(s.scroll->Gliding(), c.startSpeed != 0);
    bool wentPast = false;
    int frames = 0;
    for (; frames < 600 && (s.scroll->Gliding() || s.scroll->GlideSpeed() != 0); ++frames) {
      const float before = s.scroll->Offset();
      const float v = s.scroll->GlideSpeed();
      const bool past = before < 0 || before > s.scroll->Range();
      s.runtime.Step(Frame);
      if (v == 0) continue;  // the spring's return, its own test above
      const float decay = past ? outer : inner;
      const float time = past ? ScrollView::BounceTime : ScrollView::GlideTime;
      EXPECT_NEAR(s.scroll->Offset() - before, v * time * (1 - decay), 0.05f) << "frame " << frames;
      const float next = std::abs(v * decay) < ScrollView::StopGlideSpeed ? 0 : v * decay;
      EXPECT_NEAR(s.scroll->GlideSpeed(), next, 0.01f) << "frame " << frames;
      const float now = s.scroll->Offset();
      wentPast = wentPast || now < 0 || now > s.scroll->Range();
    }
    EXPECT_LT(frames, 600) << "still moving after ten seconds";
    EXPECT_EQ(wentPast, c.bounces);
    for (int i = 0; i < 60; ++i) s.runtime.Step(Frame);  // a pull left by the finger returns
    if (c.restOffset >= 0) {
      EXPECT_FLOAT_EQ(s.scroll->Offset(), c.restOffset);
    } else if (c.startSpeed != 0) {
      // Inside the ends a glide from v travels about v × 0.35 s in all.
      EXPECT_NEAR(s.scroll->Offset() - released, c.startSpeed * ScrollView::GlideTime,
                  std::abs(c.startSpeed) * ScrollView::GlideTime * 0.02f);
    } else {
      EXPECT_FLOAT_EQ(s.scroll->Offset(), released);
    }
  }
}

// A press on gliding content stops it in that frame and is no tap; the next tap is one.
TEST(ScrollView, PressCatchesAGlideAndIsNoTap) {
  Scroller s(12000);
  int clicks = 0;
  Element& button = s.content->CreateChild("button");
  button.SetAnchors({0, 1}, {1, 1});
  button.SetPivot({0.5f, 1});
  button.SetSizeDelta({0, 12000});
  button.AddImage();
  button.AddButton().AddAction([&] { ++clicks; });
  s.runtime.Step(Frame);
  s.Fling(800, 600, 3000);
  ASSERT_TRUE(s.scroll->Gliding());
  EXPECT_EQ(clicks, 0);  // the fling itself is a drag
  for (int i = 0; i < 5; ++i) s.runtime.Step(Frame);
  s.runtime.Input().PointerDown({540, 1200});
  EXPECT_EQ(s.scroll->GlideSpeed(), 0);
  const float caught = s.scroll->Offset();
  s.runtime.Step(Frame);
  s.runtime.Input().PointerUp({540, 1200});
  EXPECT_EQ(clicks, 0);
  s.runtime.Step(Frame);
  EXPECT_EQ(s.scroll->Offset(), caught);
  EXPECT_FALSE(s.scroll->Gliding());
  s.runtime.Input().PointerDown({540, 1200});
  s.runtime.Input().PointerUp({540, 1200});
  EXPECT_EQ(clicks, 1);
}

// The wheel and the keys end a glide and keep their exact steps.
TEST(ScrollView, WheelDuringAGlideTakesItsStep) {
  Scroller s(12000);
  s.runtime.Step(Frame);
  s.Fling(800, 600, 3000);
  s.runtime.Step(Frame);
  ASSERT_TRUE(s.scroll->Gliding());
  const float before = s.scroll->Offset();
  s.runtime.Input().Wheel({540, 1200}, 120);
  EXPECT_FALSE(s.scroll->Gliding());
  EXPECT_FLOAT_EQ(s.scroll->Offset(), before + 120);
  s.runtime.Input().KeyDown(InputDispatcher::Key::Down);
  EXPECT_FLOAT_EQ(s.scroll->Offset(), before + 120 + InputDispatcher::ScrollKeyStep);
  s.runtime.Step(Frame);
  EXPECT_FLOAT_EQ(s.scroll->Offset(), before + 120 + InputDispatcher::ScrollKeyStep);
}

}  // namespace
}  // namespace vornik::ui
