// The app at its limits: the real screens signed in at the embedded backend (SQLite file)
// with the demo car's server in the process, for 1 and 5 pages of 6 and 64 tiles. One
// table, medians, all four sizes measured in the same run:
//
//   row                 | what one sample is
//   --------------------|------------------------------------------------------------------
//   elements            | the elements of the tree (root included) once page 0 is in view
//   idle frame step     | Runtime::Step with nothing moving and no renderer
//   hit test            | InputDispatcher::ControlAt, the mean over a grid of 6 × 10 points
//                       | spread over the screen
//   Tab focus order     | InputDispatcher::FocusOrder (what one Tab press computes)
//   sign-in             | the press of the sign-in button until page 0 stands in view, as
//                       | bench/SignInBench.cpp (password hash at the minimum cost); beside
//                       | it the CPU time of the app's own work in it (its frames and
//                       | polls, not the waits for the backend), which a loaded machine
//                       | stretches far less than the wall time
//   car requests        | requests the demo car served for one sign-in, until every reply
//                       | is in (counted from its request log lines)
//   transfers at most   | the most HTTP transfers the app had on the wire at one time
//   scroll frame        | a finger drags page 0's tiles 12 units a frame (up, then back):
//                       | Runtime::Step with the offscreen renderer attached, so the step and
//                       | the redraw of what changed; beside it, as in bench/RenderBench.cpp,
//                       | one opaque fill of the whole 1080 × 2400 surface, and the ratio;
//                       | the pixels a scroll frame drew (those it moved are not counted)
//
// Usage: scale_bench [--repeat N] [--only K]: N sign-ins per size (default 5); K = 0..3 measures
// only the K-th size of the table (for a profiler), the others stay 0. The database lives in
// $VORNIK_BENCH_DIR when set, else in the system's temp folder.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginManager.h"
#include "backend/EmbeddedBackend.h"
#include "cloud/PasswordHasher.h"
#include "pages/PageManager.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/log/Log.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/SpriteLoader.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"
#include "sim/SimServer.h"
#include "vehicle/Endpoints.h"

namespace {

namespace fs = std::filesystem;
using namespace vornik;
using Clock = std::chrono::steady_clock;

constexpr const char* Mail = "scale@example.de";
constexpr const char* Password = "scale-pass-1";
constexpr float FrameTime = 1.0f / 60;

struct Size {
  int pages;
  int tiles;
};

// A page of `tiles` tiles: the standard layout's six tiles over and over.
std::string LayoutOf(int tiles) {
  static constexpr const char* widths[] = {"3", "3", "3", "3", "3", "3"};
  static constexpr const char* heights[] = {"1", "0", "1", "1", "1", "1"};
  static constexpr const char* icons[] = {"5", "0", "1", "4", "3", "2"};
  static constexpr const char* names[] = {R"(" ")",     R"(" ")",          R"("Mein Auto")",
                                          R"("Score")", R"("Navigation")", R"(" ")"};
  static constexpr const char* slots[] = {R"({"dI":[-1,-1,-1,-1]})", R"({"dI":[-1,-1,-1,-1]})",
                                          R"({"dI":[5,2,1,0]})",     R"({"dI":[-1,-1,-1,-1]})",
                                          R"({"dI":[3,-1,-1,-1]})",  R"({"dI":[-1,-1,-1,-1]})"};
  static constexpr const char* types[] = {"3", "2", "-1", "4", "0", "1"};
  static constexpr const char* colors[] = {"-1", "-1", "-1", "-1", "-1", "1"};
  auto column = [tiles](const char* name, const char* const* values) {
    std::string out = std::string("\"") + name + "\":[";
    for (int i = 0; i < tiles; ++i) out += (i > 0 ? "," : "") + std::string(values[i % 6]);
    return out + "]";
  };
  return "{" + column("widths", widths) + "," + column("heights", heights) + "," + column("icons", icons) + "," +
         column("names", names) + "," + column("boxData", slots) + "," + column("types", types) + "," +
         column("colors", colors) + "}";
}

fs::path BenchFolder() {
  const char* base = std::getenv("VORNIK_BENCH_DIR");
  std::random_device random;
  fs::path folder = fs::path(base != nullptr ? base : fs::temp_directory_path().c_str()) /
                    ("vornik-scale-bench-" + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

backend::EmbeddedBackendOptions Options(const fs::path& database) {
  backend::EmbeddedBackendOptions options;
  options.databasePath = database.string();
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  return options;
}

void Drain(backend::BackendClient& client) {
  while (client.Pending() > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    client.Poll();
  }
}

void SeedAccount(const fs::path& database, Size size) {
  backend::EmbeddedBackend client(Options(database));
  backend::EntityKey key;
  client.Register({Mail, Password, false}, [] {}, {});
  Drain(client);
  client.SignIn(Mail, Password, [&key](const backend::EntityKey& k) { key = k; }, {});
  Drain(client);
  const std::string layout = LayoutOf(size.tiles);
  for (int k = 1; k <= size.pages; ++k) {
    client.StoreObjects(key, {{"SCALE" + std::to_string(k), layout, false}}, [](const backend::StoreResult&) {}, {});
  }
  Drain(client);
}

// The demo car in the process, on a port of its own; its request log lines are counted.
class Car {
 public:
  Car() : server_(sim::SimOptions{"127.0.0.1", 0, 1, true}) {
    port_ = server_.Bind();
    thread_ = std::thread([this] { server_.Serve(); });
    sink_ = Log::AddSink([this](std::string_view line) {
      if (line.find(" GET /zelvana ") != std::string_view::npos) served_.fetch_add(1);
    });
  }
  ~Car() {
    Log::RemoveSink(sink_);
    server_.Stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  long Served() const { return served_.load(); }

 private:
  sim::SimServer server_;
  int port_ = -1;
  std::thread thread_;
  Log::SinkId sink_ = -1;
  std::atomic<long> served_{0};
};

// The app's HTTP client, with the most transfers it had on the wire at once.
class WatchedHttp final : public http::HttpClient {
 public:
  std::shared_ptr<http::PendingRequest> Send(http::Request request, Completion onDone) override {
    auto pending = inner_.Send(std::move(request), std::move(onDone));
    mostInFlight_ = std::max(mostInFlight_, inner_.Transfers());
    return pending;
  }
  void Poll() override { inner_.Poll(); }
  std::size_t Pending() const override { return inner_.Pending(); }
  std::size_t MostInFlight() const { return mostInFlight_; }
  void ResetMost() { mostInFlight_ = inner_.Transfers(); }

 private:
  http::CurlHttpClient inner_;
  std::size_t mostInFlight_ = 0;
};

bool PageZeroInView(ui::Runtime& runtime, const pages::PageManager& manager, std::size_t pages) {
  if (manager.allPageViews.size() != pages || manager.currentActivePageIndex() != 0) return false;
  ui::Element* view = manager.allPageViews[0];
  return view->AnchoredPosition().x == 0 && manager.allToggles[0]->IsOn() && runtime.Tweens().ActiveCount(view) == 0;
}

std::size_t CountElements(const ui::Element& e) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < e.ChildCount(); ++i) count += CountElements(e.Child(i));
  return count;
}

// Points over the whole screen, away from its edges.
std::vector<ui::Vec2> ScreenGrid(int height) {
  std::vector<ui::Vec2> points;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 6; ++column) {
      points.push_back({ui::Runtime::ScreenWidth * (column + 0.5f) / 6, height * (row + 0.5f) / 10});
    }
  }
  return points;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Median over `samples` of the mean time of `batch` calls, in microseconds.
double MedianMicros(int samples, int batch, const std::function<void()>& work) {
  std::vector<double> times;
  for (int s = 0; s < samples; ++s) {
    auto start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch);
  }
  return Median(times);
}

struct Figures;
void MeasureScrolling(ui::Runtime& runtime, Figures& figures);

struct Figures {
  std::size_t elements = 0;
  double idleStep = 0;
  double hitTest = 0;
  double focusOrder = 0;
  double signIn = 0;
  double signInCpu = 0;  // ms of the app's work
  double carRequests = 0;
  double mostInFlight = 0;
  double scrollFrame = 0;  // ms
  double scrollDrawn = 0;  // pixels drawn in a scroll frame
  double fill = 0;         // ms
};

// Frames of a finger dragging page 0 up by 12 units a frame and back down, so the drag
// never pulls past either end; each sample is the mean of 40 frames.
void MeasureScrolling(ui::Runtime& runtime, Figures& figures) {
  render::OffscreenRenderer renderer(runtime.ScreenHeight());
  runtime.SetRenderer(&renderer);
  runtime.MarkChanged();
  runtime.Step(FrameTime);  // the first frame draws everything
  ui::InputDispatcher& input = runtime.Input();
  float y = 700;
  float step = 12;
  long long frames = 0;
  long long drawn = 0;
  input.PointerDown({540, y});
  figures.scrollFrame = MedianMicros(31, 40,
                                     [&] {
                                       y += step;
                                       if (y > 1900 || y < 700) step = -step;
                                       input.PointerMove({540, y});
                                       runtime.Step(FrameTime);
                                       drawn += renderer.LastDrawnPixels();
                                       ++frames;
                                     }) /
                        1000;
  input.PointerUp({540, y});
  figures.scrollDrawn = static_cast<double>(drawn) / static_cast<double>(frames);
  SDL_Renderer* sdl = renderer.SdlRenderer();
  SDL_RenderSetClipRect(sdl, nullptr);  // the last frame's clip would cut the fill short
  Uint8 shade = 0;
  figures.fill = MedianMicros(31, 20,
                              [&] {
                                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
                                SDL_SetRenderDrawColor(sdl, shade++, 200, 100, 255);
                                SDL_RenderFillRect(sdl, nullptr);
                                SDL_RenderFlush(sdl);
                              }) /
                 1000;
  runtime.SetRenderer(nullptr);
}

// The signed-in app of one size, made again for every sign-in.
struct App {
  std::unique_ptr<ui::Runtime> runtime;
  pages::PageManager* manager = nullptr;
};

App SignedOut(backend::EmbeddedBackend& client, storage::JsonFilePreferences& preferences, WatchedHttp& http,
              const Car& car) {
  App app;
  app.runtime = std::make_unique<ui::Runtime>(2400);
  ui::Runtime& runtime = *app.runtime;
  runtime.GetServices().backend = &client;
  runtime.GetServices().preferences = &preferences;
  runtime.GetServices().http = &http;
  runtime.GetServices().settings.Edit<vehicle::Endpoints>().carData = car.Url();
  runtime.SetSpriteLoader(render::MakeSpriteLoader(render::AssetDirectory()));  // natural sizes, as the app
  runtime.AddPoller([&client, &http] {
    client.Poll();
    http.Poll();
  });
  runtime.Instantiate(screens::MainScreen(), runtime.Root(), "MainScreen");
  ui::Element& login = runtime.Instantiate(screens::LoginScreen(), runtime.Root(), "LoginScreen");
  app.manager = runtime.FindComponent<pages::PageManager>();
  runtime.Step(FrameTime);  // the controllers start
  login.FindDescendant("mail_Input")->GetTextInput()->SetText(Mail);
  login.FindDescendant("password_Input")->GetTextInput()->SetText(Password);
  return app;
}

// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct SignInTime {
  double wall = 0;  // ms
  double cpu = 0;   // ms of the app's work on its thread
};

// Presses sign-in and runs until page 0 is in view; returns the milliseconds it took.
SignInTime SignIn(App& app, backend::EmbeddedBackend& client, std::size_t pages) {
  ui::Runtime& runtime = *app.runtime;
  ui::Button& button = *runtime.Root().FindDescendant("loginButton")->GetButton();
  SignInTime took;
  // Only the app's own work counts, not the waits for the backend between.
  auto work = [&took](const std::function<void()>& step) {
    const double before = ThreadCpuMillis();
    step();
    took.cpu += ThreadCpuMillis() - before;
  };
  auto start = Clock::now();
  work([&button] { button.Click(); });
  while (!PageZeroInView(runtime, *app.manager, pages)) {
    if (client.Pending() > 0) {
      std::this_thread::yield();
      work([&runtime] { runtime.PollIo(); });
      continue;
    }
    work([&runtime] { runtime.Step(FrameTime); });
  }
  took.wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return took;
}

// Frames until every car reply is in and nothing moves any more.
void Settle(ui::Runtime& runtime, const WatchedHttp& http) {
  for (int frame = 0; frame < 600 && (http.Pending() > 0 || runtime.Tweens().ActiveCount() > 0); ++frame) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    runtime.Step(FrameTime);
  }
  for (int frame = 0; frame < 30; ++frame) runtime.Step(FrameTime);
}

Figures Measure(Size size, int repeat, const Car& car, const fs::path& folder) {
  const fs::path database =
      folder / ("backend-" + std::to_string(size.pages) + "x" + std::to_string(size.tiles) + ".sqlite");
  SeedAccount(database, size);
  backend::EmbeddedBackend client(Options(database));
  storage::JsonFilePreferences preferences(folder / "preferences.json");
  (void)preferences.SetInt("agb", 1);
  (void)preferences.SetInt("dsgvo", 1);
  WatchedHttp http;
  Figures figures;
  std::vector<double> signIns, signInsCpu, requests, inFlight;
  App app;
  for (int r = 0; r < repeat; ++r) {
    app = {};
    account::LoginManager::StartUp = false;
    app = SignedOut(client, preferences, http, car);
    Settle(*app.runtime, http);
    http.ResetMost();
    const long servedBefore = car.Served();
    const SignInTime took = SignIn(app, client, static_cast<std::size_t>(size.pages));
    signIns.push_back(took.wall);
    signInsCpu.push_back(took.cpu);
    Settle(*app.runtime, http);
    requests.push_back(static_cast<double>(car.Served() - servedBefore));
    inFlight.push_back(static_cast<double>(http.MostInFlight()));
  }
  figures.signIn = Median(signIns);
  figures.signInCpu = Median(signInsCpu);
  figures.carRequests = Median(requests);
  figures.mostInFlight = Median(inFlight);

  // The last sign-in stays for the figures of the signed-in screen.
  ui::Runtime& runtime = *app.runtime;
  figures.elements = CountElements(runtime.Root());
  figures.idleStep = MedianMicros(41, 200, [&runtime] { runtime.Step(FrameTime); });
  ui::InputDispatcher& input = runtime.Input();
  const std::vector<ui::Vec2> grid = ScreenGrid(runtime.ScreenHeight());
  figures.hitTest = MedianMicros(21, 2,
                                 [&input, &grid] {
                                   for (ui::Vec2 point : grid) (void)input.ControlAt(point);
                                 }) /
                    static_cast<double>(grid.size());
  figures.focusOrder = MedianMicros(21, 5, [&input] { (void)input.FocusOrder(); }) / 1000;
  MeasureScrolling(runtime, figures);
  app = {};
  account::LoginManager::StartUp = false;
  return figures;
}

void PrintRow(const char* name, const std::vector<Figures>& all,
              const std::function<std::string(const Figures&)>& cell) {
  std::string line = std::string("| ") + name;
  for (const Figures& f : all) line += " | " + cell(f);
  std::printf("%s |\n", line.c_str());
}

std::string Fixed(double value, const char* unit, int digits = 1) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f %s", digits, value, unit);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  int only = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = std::atoi(argv[i + 1]);
  }
  const Size sizes[] = {{1, 6}, {5, 6}, {1, 64}, {5, 64}};
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const fs::path folder = BenchFolder();
  std::vector<Figures> all;
  {
    Car car;
    for (int k = 0; k < 4; ++k) {
      all.push_back(only < 0 || only == k ? Measure(sizes[k], repeat, car, folder) : Figures{});
    }
  }
  fs::remove_all(folder);

  std::printf("| figure | 1 page × 6 tiles | 5 × 6 | 1 × 64 | 5 × 64 |\n|---|---|---|---|---|\n");
  PrintRow("elements", all, [](const Figures& f) { return std::to_string(f.elements); });
  PrintRow("idle frame step", all, [](const Figures& f) { return Fixed(f.idleStep, "µs"); });
  PrintRow("hit test", all, [](const Figures& f) { return Fixed(f.hitTest, "µs"); });
  PrintRow("Tab focus order", all, [](const Figures& f) { return Fixed(f.focusOrder, "ms", 2); });
  PrintRow("sign-in to page 0 in view", all, [](const Figures& f) { return Fixed(f.signIn, "ms"); });
  PrintRow("sign-in, the app's CPU", all, [](const Figures& f) { return Fixed(f.signInCpu, "ms"); });
  PrintRow("car requests during the sign-in", all, [](const Figures& f) { return Fixed(f.carRequests, "", 0); });
  PrintRow("HTTP transfers on the wire at most", all, [](const Figures& f) { return Fixed(f.mostInFlight, "", 0); });
  PrintRow("scroll frame (step + redraw)", all, [](const Figures& f) { return Fixed(f.scrollFrame, "ms", 3); });
  PrintRow("pixels drawn per scroll frame", all, [](const Figures& f) { return Fixed(f.scrollDrawn, "", 0); });
  PrintRow("full-surface fill", all, [](const Figures& f) { return Fixed(f.fill, "ms", 3); });
  PrintRow("scroll frame / fill", all,
           [](const Figures& f) { return Fixed(f.fill > 0 ? f.scrollFrame / f.fill : 0, "", 2); });
  auto ratio = [&all](double Figures::*figure) { return all[1].*figure > 0 ? all[3].*figure / all[1].*figure : 0.0; };
  std::printf("\nsign-in 5 × 64 / 5 × 6: %.2f (the app's CPU: %.2f)\n", ratio(&Figures::signIn),
              ratio(&Figures::signInCpu));
  return 0;
}
