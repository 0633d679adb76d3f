// Sign-in to page 0 in view: the app's screens on the headless runtime with the embedded
// backend on a SQLite file holding five stored pages (the standard layout each). One
// iteration is a press of the sign-in button until page 0 stands at x = 0 with its
// indicator on: the sign-in call, the session written, the read of all objects, five
// pages decoded and built, and the frames of the 0.4 s slide, stepped as fast as they
// run (the counter "frames"), so the figure is the work, not the animation's duration.
// The account's password hash is made at the minimum Argon2id cost, so the figure
// excludes the hash; BM_PasswordVerify reports the hash apart at the cost the app uses.
// The database lives in $VORNIK_BENCH_DIR when set, else the system's temp folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "account/LoginManager.h"
#include "backend/EmbeddedBackend.h"
#include "cloud/HashingGate.h"
#include "cloud/PasswordHasher.h"
#include "dashboard/LayoutDocument.h"
#include "pages/PageManager.h"
#include "pages/Pages.h"
#include "platform/log/Log.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"

namespace {

namespace fs = std::filesystem;
using namespace vornik;

constexpr const char* Mail = "bench@example.de";
constexpr const char* Password = "bench-pass-1";
constexpr float FrameTime = 1.0f / 60;

fs::path BenchFolder() {
  const char* base = std::getenv("VORNIK_BENCH_DIR");
  std::random_device random;
  fs::path folder = fs::path(base != nullptr ? base : fs::temp_directory_path().c_str()) /
                    ("vornik-signin-bench-" + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

backend::EmbeddedBackendOptions Options(const fs::path& folder, cloud::PasswordHashLimits limits) {
  backend::EmbeddedBackendOptions options;
  options.databasePath = (folder / "backend.sqlite").string();
  options.settings.hashLimits = limits;
  return options;
}

void Drain(backend::BackendClient& client) {
  while (client.Pending() > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    client.Poll();
  }
}

// The account with its five pages, made once.
void SeedAccount(const fs::path& folder) {
  backend::EmbeddedBackend client(Options(folder, cloud::PasswordHashLimits::Minimum()));
  backend::EntityKey key;
  client.Register({Mail, Password, false}, [] {}, {});
  Drain(client);
  client.SignIn(Mail, Password, [&key](const backend::EntityKey& k) { key = k; }, {});
  Drain(client);
  for (int k = 1; k <= 5; ++k) {
    client.StoreObjects(key, {{"BENCH" + std::to_string(k), std::string(dashboard::StandardLayout), false}},
                        [](const backend::StoreResult&) {}, {});
  }
  Drain(client);
}

// Page 0 stands at x = 0 with its indicator on and nothing moves it any more (a page just
// built stands at 0 before its slides have run).
bool PageZeroInView(ui::Runtime& runtime, const pages::PageManager& manager) {
  if (manager.allPageViews.size() != 5 || manager.currentActivePageIndex() != 0) return false;
  ui::Element* view = manager.allPageViews[0];
  return view->AnchoredPosition().x == 0 && manager.allToggles[0]->IsOn() && runtime.Tweens().ActiveCount(view) == 0;
}

void BM_SignInToPageZeroWithFivePages(benchmark::State& state) {
  const fs::path folder = BenchFolder();
  SeedAccount(folder);
  backend::EmbeddedBackend client(Options(folder, cloud::PasswordHashLimits::Minimum()));
  storage::JsonFilePreferences preferences(folder / "preferences.json");
  (void)preferences.SetInt("agb", 1);
  (void)preferences.SetInt("dsgvo", 1);
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<ui::Runtime>(2400);
    runtime->GetServices().backend = &client;
    runtime->GetServices().preferences = &preferences;
    runtime->AddPoller([&client] { client.Poll(); });
    runtime->Instantiate(screens::MainScreen(), runtime->Root(), "MainScreen");
    ui::Element& login = runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
    auto* manager = runtime->FindComponent<pages::PageManager>();
    runtime->Step(FrameTime);  // the controllers start
    login.FindDescendant("mail_Input")->GetTextInput()->SetText(Mail);
    login.FindDescendant("password_Input")->GetTextInput()->SetText(Password);
    ui::Button& button = *login.FindDescendant("loginButton")->GetButton();
    if (!button.Interactable()) state.SkipWithError("the sign-in button is not pressable");
    state.ResumeTiming();

    button.Click();
    // Replies are taken up as soon as they are there (as the headless driver's wait does);
    // then frames run until the slide has brought page 0 in.
    while (!PageZeroInView(*runtime, *manager)) {
      if (client.Pending() > 0) {
        std::this_thread::yield();
        runtime->PollIo();
        continue;
      }
      runtime->Step(FrameTime);
      ++frames;
    }

    state.PauseTiming();
    runtime.reset();
    account::LoginManager::StartUp = false;
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  fs::remove_all(folder);
}
BENCHMARK(BM_SignInToPageZeroWithFivePages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hash a sign-in verifies, at the cost the app's embedded backend uses (interactive)
// and at the minimum cost of the figure above.
void BM_PasswordVerify(benchmark::State& state) {
  const bool interactive = state.range(0) == 1;
  cloud::HashingGate gate(2, 16);
  cloud::PasswordHasher hasher(
      interactive ? cloud::PasswordHashLimits::Interactive() : cloud::PasswordHashLimits::Minimum(), gate);
  const std::string hash = *hasher.Hash(Password);
  for (auto _ : state) {
    benchmark::DoNotOptimize(hasher.Verify(hash, Password));
  }
  state.SetLabel(interactive ? "interactive" : "minimum");
}
BENCHMARK(BM_PasswordVerify)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The app's log lines are not part of the figure.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
