/*
 * Runs a screen tree frame by frame: Step takes polling, component starts, press timing, updates,
 * scrolling, routines, tweens, focus, destruction and drawing in a fixed order. Components come in
 * through OnComponentAttached, are woken at once or at the end of the outermost Instantiate, and
 * get updates only after their Start. Work that could pull objects away from under a running phase
 * is put off: Destroy only queues, StopRoutines only marks, and a later phase carries it out. One
 * flag, changed_, decides whether a frame draws.
 */
#include "platform/ui/Runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"

namespace vornik::ui {
namespace {

// A wait counts as over within this tolerance, so that summed frame times that should
// reach the waited time exactly are not kept one frame longer by rounding.
constexpr double WaitTolerance = 1e-6;

// A routine that threw ends there; the failure is one line of the debug log.
void LogRoutineFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed");
  }
}

void CollectComponents(Element& e, std::vector<Component*>& out) {
  for (std::size_t i = 0; i < e.ComponentCount(); ++i) out.push_back(&e.ComponentAt(i));
  for (std::size_t i = 0; i < e.ChildCount(); ++i) CollectComponents(e.Child(i), out);
}

}  // namespace

// input_ is built from *root_, so the class must declare root_ before it. With both anchors and
// the pivot at 0,0, the size delta is the root's whole size.
Runtime::Runtime(int screenHeight)
    : screenHeight_(screenHeight), root_(std::make_unique<Element>(*this, "", nullptr)), input_(*root_) {
  root_->SetAnchors({0, 0}, {0, 0});
  root_->SetPivot({0, 0});
  root_->SetSizeDelta({static_cast<float>(ScreenWidth), static_cast<float>(screenHeight_)});
}

// Routines go first, as the locals in their coroutine frames may refer to elements; the lists of
// raw component pointers are emptied before the tree goes.
Runtime::~Runtime() {
  routines_.clear();
  tweens_.KillAll();
  awaitingAwake_.clear();
  awaitingStart_.clear();
  components_.clear();
  root_.reset();
}

void Runtime::SetScreenHeight(int height) {
  screenHeight_ = height;
  root_->SetSizeDelta({static_cast<float>(ScreenWidth), static_cast<float>(height)});
}

void Runtime::SetTextScale(float scale) {
  scale = std::isfinite(scale) ? std::clamp(scale, MinTextScale, MaxTextScale) : 1.0f;
  if (scale == textScale_) return;
  textScale_ = scale;
  MarkChanged();
}

void Runtime::SetPalette(Palette palette) {
  palette_ = std::move(palette);
  ++paletteVersion_;
  MarkChanged();
}

void Runtime::Step(float deltaTime) {
  ++frameCount_;
  time_ += deltaTime;
  tweens_.BeginFrame();

  PollIo();
  StartPending();
  input_.Hold(deltaTime);
  UpdateComponents(deltaTime);
  StepScrollViews(deltaTime);
  ResumeRoutines(deltaTime);
  tweens_.Step(deltaTime);
  // After the tweens, because a focus waiting for a panel checks whether that panel still has
  // active ones.
  input_.SettleFocus();
  // Near the end, so that an element destroyed in an earlier phase stays in the tree until then,
  // yet is gone before drawing.
  DestroyPending();
  RenderIfChanged();
}

void Runtime::PollIo() {
  auto pollers = pollers_;  // a poller may add or remove pollers
  for (auto& p : pollers) p.poll();
}

void Runtime::RenderIfChanged() {
  if (renderer_ != nullptr && changed_) {
    // Cleared before drawing, so that a change marked while Render runs is drawn next frame;
    // without a renderer the flag stays set.
    changed_ = false;
    renderer_->Render(*root_);
  }
}

Element& Runtime::Instantiate(const Template& tmpl, Element& parent, std::string name) {
  Element& element = parent.CreateChild(std::move(name));
  ++buildDepth_;
  try {
    if (tmpl) tmpl(element);
  } catch (...) {
    // Were the depth left raised, components attached later would keep waiting for an Awake that
    // never comes.
    --buildDepth_;
    throw;
  }
  if (--buildDepth_ == 0) WakeDeferred();
  return element;
}

// Awake waits while a template is being built, so that it sees the finished subtree; Start waits
// for StartPending either way.
void Runtime::OnComponentAttached(Component& component) {
  components_.push_back(&component);
  awaitingStart_.push_back(&component);
  if (buildDepth_ > 0) {
    awaitingAwake_.push_back(&component);
  } else {
    component.Awake();
  }
}

void Runtime::WakeDeferred() {
  auto waking = std::move(awaitingAwake_);
  awaitingAwake_.clear();
  for (Component* c : waking) c->Awake();
}

// A component on an inactive element goes back on the list and is tried again next frame; one
// attached during a Start waits for the next frame too.
void Runtime::StartPending() {
  auto starting = std::move(awaitingStart_);
  awaitingStart_.clear();
  for (Component* c : starting) {
    if (c->GetElement().ActiveInHierarchy()) {
      c->started_ = true;
      c->Start();
    } else {
      awaitingStart_.push_back(c);
    }
  }
}

void Runtime::UpdateComponents(float deltaTime) {
  // Components made during this phase are appended and wait for their Start.
  std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->GetElement().ActiveInHierarchy()) c->Update(deltaTime);
  }
}

void Runtime::StepScrollViews(float deltaTime) {
  // A step may make or destroy scroll views (through its handlers): those made now wait
  // for the next frame, and one that went is no longer in the list.
  const std::size_t count = scrollViews_.size();
  for (std::size_t i = 0; i < count && i < scrollViews_.size(); ++i) {
    ScrollView* scroll = scrollViews_[i];
    bool shown = true;
    for (const Element* e = &scroll->GetElement(); e != nullptr && shown; e = e->Parent()) shown = e->ActiveSelf();
    if (shown) scroll->Step(deltaTime);
  }
}

// Runs up to the first wait at once; a routine that ends or throws there is never stored. Started
// in frame 7, it has suspendedAt 7 and is resumed in frame 8 at the earliest.
void Runtime::StartRoutine(Routine routine, const void* owner) {
  if (!routine.Valid()) return;
  auto handle = routine.GetHandle();
  handle.resume();
  if (handle.promise().error) {
    LogRoutineFailure(handle.promise().error);
    return;
  }
  if (handle.done()) return;
  handle.promise().suspendedAt = frameCount_;
  routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{std::move(routine), owner}));
}

// Only marks them, since the caller may be one of these routines and a running coroutine must not
// be destroyed; ResumeRoutines erases them.
void Runtime::StopRoutines(const void* owner) {
  for (auto& r : routines_) {
    if (r->owner == owner) r->stopped = true;
  }
}

std::size_t Runtime::RoutineCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Runtime::ResumeRoutines(float deltaTime) {
  using Wait = Routine::promise_type::Wait;
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& entry = *routines_[i];
    if (entry.stopped) continue;
    auto handle = entry.routine.GetHandle();
    auto& promise = handle.promise();
    if (promise.suspendedAt >= frameCount_) continue;
    bool ready = false;
    switch (promise.wait) {
      case Wait::None:
      case Wait::Frame:
        ready = true;
        break;
      case Wait::Seconds:
        // A 0.5 s wait begun in frame 10 with 0.25 s frames has 0.25 left in frame 11 and resumes
        // in frame 12.
        promise.remaining -= deltaTime;
        ready = promise.remaining <= WaitTolerance;
        break;
      case Wait::Until:
        ready = !promise.condition || promise.condition();
        break;
    }
    if (!ready) continue;
    promise.wait = Wait::None;
    handle.resume();
    // The vector may have grown inside resume; look the entry up again.
    RoutineEntry& after = *routines_[i];
    if (handle.promise().error) {
      LogRoutineFailure(handle.promise().error);
      after.stopped = true;
    } else if (handle.done()) {
      after.stopped = true;
    } else {
      handle.promise().suspendedAt = frameCount_;
    }
  }
  std::erase_if(routines_, [](const auto& r) { return r->stopped; });
}

Runtime::PollerId Runtime::AddPoller(std::function<void()> poller) {
  PollerId id = nextPollerId_++;
  pollers_.push_back({id, std::move(poller)});
  return id;
}

void Runtime::RemovePoller(PollerId id) {
  std::erase_if(pollers_, [id](const Poller& p) { return p.id == id; });
}

void Runtime::Destroy(Element& element) {
  if (&element == root_.get() || element.destroyPending_) return;
  element.destroyPending_ = true;
  destroyQueue_.push_back(&element);
  MarkChanged();
}

// Every OnDestroy runs while all these components are still registered and the subtree is still
// attached; only then are the pointers to them dropped.
void Runtime::ForgetSubtree(Element& element) {
  std::vector<Component*> dying;
  CollectComponents(element, dying);
  for (Component* c : dying) c->OnDestroy();
  for (Component* c : dying) {
    StopRoutines(c);
    std::erase(components_, c);
    std::erase(awaitingStart_, c);
    std::erase(awaitingAwake_, c);
  }
  std::vector<Element*> stack{&element};
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    tweens_.KillOwned(e);  // every tween of the element or one of its facets
    for (std::size_t i = 0; i < e->ChildCount(); ++i) stack.push_back(&e->Child(i));
  }
  input_.Forget(element);
}

// After 64 rounds whatever is still queued waits for the next frame, so OnDestroy handlers that
// keep queueing elements can't hang the loop.
void Runtime::DestroyPending() {
  // OnDestroy may request further destructions; they are handled in the same frame.
  for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::unordered_set<Element*> queued(queue.begin(), queue.end());
    std::vector<Element*> tops;
    for (Element* e : queue) {
      // With a panel and a button inside it both queued, only the panel is kept: the button goes
      // with it and must not be forgotten twice.
      bool underQueued = false;
      for (Element* p = e->Parent(); p != nullptr && !underQueued; p = p->Parent()) underQueued = queued.count(p) > 0;
      if (!underQueued) tops.push_back(e);
    }
    for (Element* e : tops) ForgetSubtree(*e);
    // Requests made by OnDestroy for elements inside a dying subtree are void: they go now.
    std::erase_if(destroyQueue_, [&tops](Element* e) {
      return std::any_of(tops.begin(), tops.end(), [e](Element* top) { return top == e || top->IsAncestorOf(*e); });
    });
    for (Element* e : tops) {
      if (e->Parent() != nullptr) e->Parent()->DetachChild(*e);
    }
  }
}

Sprite Runtime::LoadSprite(const std::string& path) const {
  // Without a loader the sprite is made from the path alone.
  if (spriteLoader_) return spriteLoader_(path);
  return Sprite{path};
}

}  // namespace vornik::ui
