#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
  Runtime runtime;
  ScrollView* scroll = nullptr;
  Element* content = nullptr;
  std::vector<float> positions;
};

struct PullCase {
  const char* name;
  float contentHeight;
  float from, to;  // pointer y
  float low, high; // the position while held lies in [low, high]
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
  EXPECT_GT(-first, 150);           // it does follow
  EXPECT_LT(second - first, -1);    // further still
  EXPECT_GT(second - first, first); // but less than the first 300 units gave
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

}  // namespace
}  // namespace vornik::ui
