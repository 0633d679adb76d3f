#include <gtest/gtest.h>

#include <string>

#include "platform/tween/Easing.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"

namespace vornik::ui {
namespace {

using tween::Ease;

constexpr float Frame = 1.0f / 60;

void StepSeconds(Runtime& runtime, float seconds) {
  int frames = static_cast<int>(seconds * 60 + 0.5f);
  for (int i = 0; i < frames; ++i) runtime.Step(Frame);
}

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Easing, CurvesHaveTheirShape) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},    {Ease::OutQuad, 0.5f, 0.75f},     {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.2f, 0.3025f},
      {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InOutQuad, 0.25f, 0.125f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(tween::Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  }
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBounce}) {
    EXPECT_FLOAT_EQ(tween::Evaluate(e, 0), 0);
    EXPECT_FLOAT_EQ(tween::Evaluate(e, 1), 1);
  }
  // Out-bounce touches 1 and falls back: it is not monotonic.
  EXPECT_GT(tween::Evaluate(Ease::OutBounce, 0.36f), tween::Evaluate(Ease::OutBounce, 0.5f));
}

TEST(Tween, EveryPropertyReachesItsEndValueExactly) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  FadeGroup& fade = e.AddFadeGroup();
  Image& image = e.AddImage();
  Slider& slider = e.AddSlider();
  slider.SetRange(0, 750);
  e.SetRotationZ(30);
  auto& tw = runtime.Tweens();
  tw.MoveX(e, -1080, 0.4f);
  tw.MoveY(e, -96, 0.4f);
  tw.Size(e, {980, 400}, 0.4f);
  tw.Scale(e, {0, 0}, 0.3f).SetEase(Ease::OutBounce);
  tw.RotateBy(e, 3600, 10);
  tw.Fade(fade, 0, 0.3f);
  tw.Tint(image, Color::Rgba8(233, 200, 34), 0.3f);
  tw.Fill(image, 0.25f, 10);
  tw.Value(slider, 450, 5);
  StepSeconds(runtime, 10);
  EXPECT_EQ(e.AnchoredPosition(), (Vec2{-1080, -96}));
  EXPECT_EQ(e.SizeDelta(), (Vec2{980, 400}));
  EXPECT_EQ(e.Scale(), (Vec2{0, 0}));
  EXPECT_EQ(e.RotationZ(), 3630);  // added to the rotation it had
  EXPECT_EQ(fade.Alpha(), 0);
  EXPECT_EQ(image.GetColor(), Color::Rgba8(233, 200, 34));
  EXPECT_EQ(image.FillAmount(), 0.25f);
  EXPECT_EQ(slider.Value(), 450);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST(Tween, FollowsTheDefaultEasingOnTheWay) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  runtime.Tweens().MoveX(e, 100, 1);
  StepSeconds(runtime, 0.5f);
  EXPECT_NEAR(e.AnchoredPosition().x, 75, 0.01f);  // out-quad at half time
}

TEST(Tween, FirstAdvanceIsTheFrameAfterItsCreation) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  runtime.Tweens().MoveX(e, 60, 1).SetEase(Ease::Linear);
  runtime.Step(Frame);
  EXPECT_NEAR(e.AnchoredPosition().x, 1, 1e-4f);
}

TEST(Tween, KillStopsWithoutCompletingAndOnlyForThatTarget) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  FadeGroup& fade = e.AddFadeGroup();
  int completions = 0;
  runtime.Tweens().MoveX(e, 100, 1).OnComplete([&] { ++completions; });
  runtime.Tweens().Fade(fade, 0, 1).OnComplete([&] { ++completions; });
  StepSeconds(runtime, 0.5f);
  runtime.Tweens().Kill(&e);  // the transform only; the fade keeps running
  float stoppedAt = e.AnchoredPosition().x;
  StepSeconds(runtime, 1);
  EXPECT_EQ(e.AnchoredPosition().x, stoppedAt);
  EXPECT_EQ(fade.Alpha(), 0);
  EXPECT_EQ(completions, 1);
}

TEST(Tween, CompletionsRunInOrderOfEndingAndMayStartNewTweens) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  std::string trace;
  runtime.Tweens().MoveY(e, 10, 0.5f).OnComplete([&] { trace += "short "; });
  runtime.Tweens().MoveX(e, 10, 1).OnComplete([&] {
    trace += "long ";
    runtime.Tweens().MoveX(e, 0, 0).OnComplete([&] { trace += "chained"; });
  });
  StepSeconds(runtime, 1);
  EXPECT_EQ(trace, "short long ");
  runtime.Step(Frame);
  EXPECT_EQ(trace, "short long chained");
  EXPECT_EQ(e.AnchoredPosition().x, 0);
}

TEST(Tween, TwoTweensOnOneTargetBothRunAndTheLaterEndDecides) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  int completions = 0;
  runtime.Tweens().MoveX(e, -1080, 0.4f).OnComplete([&] { ++completions; });
  StepSeconds(runtime, 0.2f);
  runtime.Tweens().MoveX(e, 1080, 0.4f).OnComplete([&] { ++completions; });
  EXPECT_EQ(runtime.Tweens().ActiveCount(&e), 2u);
  StepSeconds(runtime, 0.25f);  // the first has ended by now, the second has not
  EXPECT_EQ(completions, 1);
  StepSeconds(runtime, 0.25f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(e.AnchoredPosition().x, 1080);
}

TEST(Tween, ZeroDurationCompletesAtTheNextStep) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  bool done = false;
  runtime.Tweens().MoveX(e, 5, 0).OnComplete([&] { done = true; });
  EXPECT_FALSE(done);
  runtime.Step(Frame);
  EXPECT_TRUE(done);
  EXPECT_EQ(e.AnchoredPosition().x, 5);
}

TEST(Tween, RestartingASpinCancelsTheWaitingCompletion) {
  // The debounce pattern: each change kills the running spin and starts a new one, so
  // only the last change completes, a full duration after it.
  Runtime runtime;
  Element& symbol = runtime.Root().CreateChild("save");
  int saves = 0;
  auto change = [&] {
    runtime.Tweens().Kill(&symbol);
    runtime.Tweens().RotateBy(symbol, 3600, 10).OnComplete([&] { ++saves; });
  };
  change();
  StepSeconds(runtime, 5);
  change();
  StepSeconds(runtime, 9.9f);
  EXPECT_EQ(saves, 0);
  StepSeconds(runtime, 0.2f);
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace vornik::ui
