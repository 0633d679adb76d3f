/*
 * Steps a Runtime one fixed frame at a time and checks when component callbacks, deferred
 * destruction and tween completions take place. Most tests let a component append to a string
 * vector, so one comparison covers both which calls came and in what order. Destroy only marks an
 * element; its removal and OnDestroy come during the next Step. The last test puts the phases of
 * one frame into a single trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Runtime.h"

namespace vornik::ui {
namespace {

constexpr float Frame = 1.0f / 60;

// Records its life cycle into a shared trace.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  void Awake() override { trace_.push_back(name_ + ".awake"); }
  void Start() override { trace_.push_back(name_ + ".start"); }
  void Update(float) override { trace_.push_back(name_ + ".update"); }
  void OnDestroy() override { trace_.push_back(name_ + ".destroy"); }

 private:
  std::vector<std::string>& trace_;
  std::string name_;
};

TEST(Lifecycle, AwakeAtOnceStartOnTheNextFrameThenUpdates) {
  Runtime runtime;
  std::vector<std::string> trace;
  Element& e = runtime.Root().CreateChild("e");
  e.AddComponent<Probe>(trace, "p");
  EXPECT_EQ(trace, (std::vector<std::string>{"p.awake"}));
  runtime.Step(Frame);
  runtime.Step(Frame);
  // The first step adds both start and update, the second just an update: Start runs once, in the
  // same frame as the first Update.
  EXPECT_EQ(trace, (std::vector<std::string>{"p.awake", "p.start", "p.update", "p.update"}));
}

TEST(Lifecycle, TemplateCopiesWakeOnceTheWholeCopyIsBuilt) {
  Runtime runtime;
  std::vector<std::string> trace;
  Template tmpl = [&](Element& root) {
    root.AddComponent<Probe>(trace, "outer");
    // This mark stands between the two AddComponent calls. If components woke as they were added,
    // outer.awake would come before it.
    trace.push_back("building");
    root.CreateChild("part").AddComponent<Probe>(trace, "inner");
  };
  Element& copy = runtime.Instantiate(tmpl, runtime.Root(), "copy");
  EXPECT_EQ(trace, (std::vector<std::string>{"building", "outer.awake", "inner.awake"}));
  EXPECT_NE(copy.Find("part"), nullptr);
  EXPECT_NE(copy.GetComponent<Probe>(), nullptr);
  EXPECT_NE(runtime.FindComponent<Probe>(), nullptr);
}

TEST(Lifecycle, InactiveComponentsNeitherStartNorUpdate) {
  Runtime runtime;
  std::vector<std::string> trace;
  Element& e = runtime.Root().CreateChild("e");
  // Awake still runs on an inactive element, but Start is held back until the first frame in which
  // the element is active.
  e.SetActive(false);
  e.AddComponent<Probe>(trace, "p");
  runtime.Step(Frame);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.awake"}));
  e.SetActive(true);
  runtime.Step(Frame);
  EXPECT_EQ(trace, (std::vector<std::string>{"p.awake", "p.start", "p.update"}));
}

TEST(Lifecycle, DestroyInsideACallbackIsDeferredToTheEndOfTheFrame) {
  Runtime runtime;
  std::vector<std::string> trace;
  Element& tile = runtime.Root().CreateChild("tile");
  tile.AddComponent<Probe>(trace, "tile");
  Button& remove = tile.CreateChild("remove").AddButton();
  remove.AddAction([&] {
    runtime.Destroy(tile);
    runtime.Destroy(tile);  // a second request is harmless
    trace.push_back("clicked");
    EXPECT_NE(runtime.Root().Find("tile"), nullptr);  // still there inside the callback
    // Destroy switches the element off at once, while the tree keeps it, so the rest of the
    // callback can still use its references.
    EXPECT_FALSE(tile.ActiveInHierarchy());
  });
  runtime.Step(Frame);
  trace.clear();
  remove.Click();
  EXPECT_EQ(runtime.Root().Find("tile/remove"), &remove.GetElement());
  runtime.Step(Frame);
  // No tile.update appears although a whole frame ran, and two requests gave one OnDestroy.
  EXPECT_EQ(trace, (std::vector<std::string>{"clicked", "tile.destroy"}));
  EXPECT_EQ(runtime.Root().Find("tile"), nullptr);
}

TEST(Lifecycle, DestroyingAParentAndItsChildInOneFrameIsSafe) {
  Runtime runtime;
  std::vector<std::string> trace;
  Element& parent = runtime.Root().CreateChild("parent");
  Element& child = parent.CreateChild("child");
  child.AddComponent<Probe>(trace, "child");
  runtime.Destroy(child);
  runtime.Destroy(parent);
  runtime.Step(Frame);
  EXPECT_EQ(runtime.Root().ChildCount(), 0u);
  EXPECT_EQ(trace.back(), "child.destroy");
}

TEST(Lifecycle, DestroyingAnElementKillsItsTweensWithoutCompleting) {
  Runtime runtime;
  Element& e = runtime.Root().CreateChild("e");
  FadeGroup& fade = e.AddFadeGroup();
  bool completed = false;
  ui::MoveX(e, 500, 1).OnComplete([&] { completed = true; });
  ui::FadeTo(fade, 0, 1).OnComplete([&] { completed = true; });
  runtime.Step(Frame);
  runtime.Destroy(e);
  // 120 frames are two seconds, twice the length of the tweens, so a completion that was merely
  // late would still show.
  for (int i = 0; i < 120; ++i) runtime.Step(Frame);
  EXPECT_FALSE(completed);
  EXPECT_EQ(runtime.Tweens().ActiveCount(), 0u);
}

// One frame in the documented phase order, each phase leaving a mark.
TEST(FrameStep, PhasesRunInTheirOrder) {
  Runtime runtime;
  std::vector<std::string> trace;
  class Stepper : public Component {
   public:
    explicit Stepper(std::vector<std::string>& t) : trace(t) {}
    void Start() override { trace.push_back("start"); }
    void Update(float) override { trace.push_back("update"); }
    void OnDestroy() override { trace.push_back("destroy"); }
    std::vector<std::string>& trace;
  };
  Element& e = runtime.Root().CreateChild("e");
  e.AddComponent<Stepper>(trace);
  runtime.AddPoller([&] { trace.push_back("io"); });
  // The vector comes in as a parameter because a coroutine keeps its parameters in its own frame,
  // whereas captures live in the lambda object, a temporary gone before the routine resumes.
  runtime.StartRoutine([](std::vector<std::string>& t) -> Routine {
    co_await NextFrame{};
    t.push_back("routine");
  }(trace));
  // With zero duration the tween ends in the first step. Its completion requests the destruction,
  // and the destroy phase, later in that same step, carries it out.
  ui::MoveX(e, 1, 0).OnComplete([&] {
    trace.push_back("tween");
    runtime.Destroy(e);
  });
  runtime.Step(Frame);
  EXPECT_EQ(trace, (std::vector<std::string>{"io", "start", "update", "routine", "tween", "destroy"}));
}

}  // namespace
}  // namespace vornik::ui
