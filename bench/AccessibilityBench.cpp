// What the screen-reader bridge costs the app: the frame step and the start (the window
// opened, the app's screens built, the first frame stepped and drawn) without the bridge, with it but no bus, with
// it on the accessibility bus while nobody listens, and (frame step only) while a client
// has registered for events, all in one run. Run it on a desktop that has the bus:
//   tests/support/with-accessibility-session build/default/bench/accessibility_bench
// Without a session bus the cases that need one are skipped with a message.
#include <atspi/atspi.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "account/LoginManager.h"
#include "platform/accessibility/AtSpiBridge.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/SpriteLoader.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/Runtime.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"

namespace {

using namespace vornik;

constexpr float FrameTime = 1.0f / 60;

enum class Bridge { None, NoBus, Bus, Listened };

const char* Label(Bridge bridge) {
  switch (bridge) {
    case Bridge::None:
      return "no bridge";
    case Bridge::NoBus:
      return "bridge, no bus";
    case Bridge::Bus:
      return "bridge on the bus, nobody listening";
    case Bridge::Listened:
      return "bridge on the bus, a client listening";
  }
  return "";
}

// The session bus address the run was started with, taken away for the no-bus cases.
const std::string& SessionBus() {
  static const std::string address = [] {
    const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return std::string(a != nullptr ? a : "");
  }();
  return address;
}

void SetBus(bool present) {
  const std::string& address = SessionBus();  // read before the first case takes it away
  if (present) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

accessibility::WindowGeometry Geometry() { return {0, 0, 0.4f, 0, 0, 2400}; }

// The app's sign-in screen over its main screen, as at the start. The app steps four I/O
// pollers every frame (HTTP, backend, location, browser); stand-ins that do nothing give
// the runtime the same poller handling, so the bridge's figure is its own share.
std::unique_ptr<ui::Runtime> Screens() {
  auto runtime = std::make_unique<ui::Runtime>(2400);
  for (int i = 0; i < 4; ++i) runtime->AddPoller([] {});
  runtime->Instantiate(screens::MainScreen(), runtime->Root(), "MainScreen");
  runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
  return runtime;
}

// Frames until the bridge is on the bus (bounded: 5 s of frames).
bool StepUntilRegistered(ui::Runtime& runtime, accessibility::AtSpiBridge& bridge) {
  for (int i = 0; i < 5000 && !bridge.Registered(); ++i) {
    bridge.BeforeFrame();  // as the window's frame loop does
    runtime.Step(FrameTime);
    g_usleep(1000);
  }
  return bridge.Registered();
}

void BM_FrameStep(benchmark::State& state) {
  const auto kind = static_cast<Bridge>(state.range(0));
  if (kind != Bridge::None && kind != Bridge::NoBus && SessionBus().empty()) {
    state.SkipWithError("no session bus: run it inside tests/support/with-accessibility-session");
    return;
  }
  SetBus(kind != Bridge::NoBus);
  auto runtime = Screens();
  for (int i = 0; i < 180; ++i) runtime->Step(FrameTime);  // the intro is over
  std::optional<accessibility::AtSpiBridge> bridge;
  if (kind != Bridge::None) bridge.emplace(*runtime, Geometry);
  AtspiEventListener* listener = nullptr;
  if (kind == Bridge::Bus || kind == Bridge::Listened) {
    if (!StepUntilRegistered(*runtime, *bridge)) {
      state.SkipWithError("the bridge did not reach the accessibility bus");
      return;
    }
  }
  if (kind == Bridge::Listened) {
    atspi_init();
    listener = atspi_event_listener_new([](AtspiEvent* event, void*) { g_boxed_free(ATSPI_TYPE_EVENT, event); },
                                        nullptr, nullptr);
    atspi_event_listener_register(listener, "object:state-changed", nullptr);
    for (int i = 0; i < 5000 && !bridge->Listening(); ++i) {
      bridge->BeforeFrame();
      runtime->Step(FrameTime);
      g_usleep(1000);
    }
    if (!bridge->Listening()) state.SkipWithError("the listener was not heard of");
  }
  for (auto _ : state) {
    if (bridge) bridge->BeforeFrame();
    runtime->Step(FrameTime);
  }
  state.SetLabel(Label(kind));
  if (listener != nullptr) {
    atspi_event_listener_deregister(listener, "object:state-changed", nullptr);
    g_object_unref(listener);
  }
  bridge.reset();
  runtime.reset();
  account::LoginManager::StartUp = false;
  SetBus(true);
}
BENCHMARK(BM_FrameStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_StartUp(benchmark::State& state) {
  const auto kind = static_cast<Bridge>(state.range(0));
  if (kind == Bridge::Bus && SessionBus().empty()) {
    state.SkipWithError("no session bus: run it inside tests/support/with-accessibility-session");
    return;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display: run it inside tests/support/with-accessibility-session");
    return;
  }
  SetBus(kind == Bridge::Bus);
  const ui::Runtime::SpriteLoader sprites = render::MakeSpriteLoader(render::AssetDirectory());
  for (auto _ : state) {
    auto window = std::make_unique<render::WindowRenderer>(2400);
    auto runtime = std::make_unique<ui::Runtime>(2400);
    runtime->SetSpriteLoader(sprites);
    runtime->SetRenderer(window.get());
    runtime->Instantiate(screens::MainScreen(), runtime->Root(), "MainScreen");
    runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
    std::optional<accessibility::AtSpiBridge> bridge;
    if (kind != Bridge::None) bridge.emplace(*runtime, Geometry);
    runtime->Step(FrameTime);
    state.PauseTiming();
    bridge.reset();
    runtime->SetRenderer(nullptr);
    runtime.reset();
    window.reset();
    account::LoginManager::StartUp = false;
    state.ResumeTiming();
  }
  state.SetLabel(Label(kind));
  SetBus(true);
}
BENCHMARK(BM_StartUp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
