#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Routine.h"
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

TEST(Tween, EveryPropertyReachesItsEndValueExactly) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  FadeGroup& fade = e.AddFadeGroup();
  Image& image = e.AddImage();
  Slider& slider = e.AddSlider();
  slider.SetRange(0, 750);
  e.SetRotationZ(30);
  auto& tw = runtime.Tweens();
  MoveX(e, -1080, 0.4f);
  MoveY(e, -96, 0.4f);
  SizeTo(e, {980, 400}, 0.4f);
  ScaleTo(e, {0, 0}, 0.3f).SetEase(Ease::OutBounce);
  RotateBy(e, 3600, 10);
  FadeTo(fade, 0, 0.3f);
  TintTo(image, Color::Rgba8(233, 200, 34), 0.3f);
  FillTo(image, 0.25f, 10);
  ValueTo(slider, 450, 5);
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
  ui::MoveX(e, 100, 1);
  StepSeconds(runtime, 0.5f);
  EXPECT_NEAR(e.AnchoredPosition().x, 75, 0.01f);  // out-quad at half time
}

// Calls its hooks from the component's start and from its per-frame steps.
class Hooks : public Component {
 public:
  std::function<void()> onStart;
  std::function<void(int)> onUpdate;  // with the number of the step, from 1
  void Start() override {
    if (onStart) onStart();
  }
  void Update(float) override {
    if (onUpdate) onUpdate(++updates_);
  }

 private:
  int updates_ = 0;
};

// Wherever a tween is made, it first moves in the frame after the one it was made in,
// by one frame's worth. The save spin and the page slides are made inside per-frame
// steps, and their timing counts from the next frame.
struct MadeCase {
  const char* where;
  void (*arrange)(Runtime&, Element&, std::function<void()> make);
  long long madeInFrame;  // 0: before the first frame
};

TEST(Tween, FirstAdvanceIsTheFrameAfterItsCreation) {
  const MadeCase cases[] = {
      {"between frames", [](Runtime&, Element&, std::function<void()> make) { make(); }, 0},
      {"in a component's start",
       [](Runtime&, Element& e, std::function<void()> make) { e.AddComponent<Hooks>().onStart = make; }, 1},
      {"in a component's per-frame step",
       [](Runtime&, Element& e, std::function<void()> make) {
         e.AddComponent<Hooks>().onUpdate = [make](int step) {
           if (step == 2) make();
         };
       },
       2},
      {"in a routine",
       [](Runtime& r, Element&, std::function<void()> make) {
         r.StartRoutine([](std::function<void()> m) -> Routine {
           co_await NextFrame{};
           m();
         }(make));
       },
       1},
      {"in another tween's completion",
       [](Runtime&, Element& e, std::function<void()> make) { ui::MoveY(e, 5, 0).OnComplete(make); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Runtime runtime;
    Element& e = runtime.Root().CreateChild("e");
    long long madeIn = -1;
    c.arrange(runtime, e, [&] {
      ui::MoveX(e, 60, 1).SetEase(Ease::Linear);
      madeIn = runtime.FrameCount();
    });
    for (int frame = 0; frame < 3 && madeIn < 0; ++frame) runtime.Step(Frame);
    ASSERT_EQ(madeIn, c.madeInFrame);
    EXPECT_EQ(e.AnchoredPosition().x, 0) << "moved in the frame it was made in";
    runtime.Step(Frame);
    EXPECT_NEAR(e.AnchoredPosition().x, 1, 1e-4f) << "one frame's worth in the next";
  }
}

TEST(Tween, KillStopsWithoutCompletingAndOnlyForThatTarget) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  FadeGroup& fade = e.AddFadeGroup();
  int completions = 0;
  ui::MoveX(e, 100, 1).OnComplete([&] { ++completions; });
  ui::FadeTo(fade, 0, 1).OnComplete([&] { ++completions; });
  StepSeconds(runtime, 0.5f);
  runtime.Tweens().Kill(&e);  // the transform only; the fade keeps running
  float stoppedAt = e.AnchoredPosition().x;
  StepSeconds(runtime, 1);
  EXPECT_EQ(e.AnchoredPosition().x, stoppedAt);
  EXPECT_EQ(fade.Alpha(), 0);
  EXPECT_EQ(completions, 1);
}

// What each way of stopping reaches on an element with a transform tween, a fade and an
// image tween, and a child with a slider tween.
struct StopCase {
  const char* name;
  std::function<void(Runtime&, Element&, Image&)> stop;
  bool transform, fade, image, childSlider;  // still running afterwards
};

TEST(Tween, EachWayOfStoppingReachesWhatItNames) {
  const StopCase cases[] = {
      {"Kill(element)", [](Runtime& r, Element& e, Image&) { r.Tweens().Kill(&e); }, false, true, true, true},
      {"Kill(image)", [](Runtime& r, Element&, Image& i) { r.Tweens().Kill(&i); }, true, true, false, true},
      {"KillTweens(element)", [](Runtime&, Element& e, Image&) { KillTweens(e); }, false, false, false, true},
      {"Destroy(element)", [](Runtime& r, Element& e, Image&) { r.Destroy(e); }, false, false, false, false},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    Element& e = runtime.Root().CreateChild("e");
    FadeGroup& fade = e.AddFadeGroup();
    Image& image = e.AddImage();
    Slider& slider = e.CreateChild("child").AddSlider();
    slider.SetRange(0, 100);
    int completions = 0;
    auto count = [&completions] { ++completions; };
    MoveX(e, 100, 1).OnComplete(count);
    FadeTo(fade, 0, 1).OnComplete(count);
    FillTo(image, 0, 1).OnComplete(count);
    ValueTo(slider, 100, 1).OnComplete(count);
    StepSeconds(runtime, 0.5f);
    c.stop(runtime, e, image);
    StepSeconds(runtime, 1);
    EXPECT_EQ(completions, c.transform + c.fade + c.image + c.childSlider);
    EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
    if (c.name == std::string("Destroy(element)")) continue;  // the values are gone with it
    EXPECT_EQ(e.AnchoredPosition().x == 100, c.transform);
    EXPECT_EQ(fade.Alpha() == 0, c.fade);
    EXPECT_EQ(image.FillAmount() == 0, c.image);
    EXPECT_EQ(slider.Value() == 100, c.childSlider);
  }
}

TEST(Tween, CompletionsRunInOrderOfEndingAndMayStartNewTweens) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  std::string trace;
  ui::MoveY(e, 10, 0.5f).OnComplete([&] { trace += "short "; });
  ui::MoveX(e, 10, 1).OnComplete([&] {
    trace += "long ";
    ui::MoveX(e, 0, 0).OnComplete([&] { trace += "chained"; });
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
  ui::MoveX(e, -1080, 0.4f).OnComplete([&] { ++completions; });
  StepSeconds(runtime, 0.2f);
  ui::MoveX(e, 1080, 0.4f).OnComplete([&] { ++completions; });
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
  ui::MoveX(e, 5, 0).OnComplete([&] { done = true; });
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
    ui::RotateBy(symbol, 3600, 10).OnComplete([&] { ++saves; });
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
