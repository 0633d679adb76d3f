#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginManager.h"
#include "backend/EmbeddedBackend.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/BoxManager.h"
#include "pages/PageManager.h"
#include "pages/Pages.h"
#include "pages/SaveCloudManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"
#include "screens/ScorePanel.h"
#include "support/BackendReplies.h"
#include "TestSupport.h"

namespace vornik::pages::testing {

// A static tile of the given title, the width of the page.
inline std::shared_ptr<dashboard::BoxLoaded> PlainTile(const std::string& title) {
  return std::make_shared<dashboard::BoxLoaded>(
      980.0f, 200.0f, "icon_1", title, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{-1, -1, -1, -1}),
      dashboard::KindStatic, -1);
}

inline backend::EmbeddedBackendOptions FastEmbedded(const std::string& path) {
  backend::EmbeddedBackendOptions options;
  options.databasePath = path;
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  return options;
}

// The app's screens as the app builds them (main screen, score panel, sign-in screen
// over both) on the headless runtime, with the preferences file, the sealed-file
// credential store and the state folder in a folder of the test, and a real backend:
// the embedded one on the test's database unless the test sets another before Build.
// Quit() ends the app as closing it does; Build() again is the next start.
class SignedInAppTest : public ::testing::Test {
 public:
  // Polls a client of the test's own until it has answered every call.
  static void DrainClient(backend::BackendClient& client) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.Pending() > 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      client.Poll();
    }
  }

 protected:
  static constexpr float FrameTime = 1.0f / 60;
  static constexpr float W = 1080;

  void SetUp() override { databasePath = home.File("backend.sqlite"); }
  void TearDown() override { Quit(); }

  void UseEmbedded() { backendClient = std::make_unique<backend::EmbeddedBackend>(FastEmbedded(databasePath)); }

  void Build() {
    account::LoginManager::StartUp = false;
    if (!backendClient) UseEmbedded();
    preferences = std::make_unique<storage::JsonFilePreferences>(home.Path() / "config/preferences.json");
    // Both notices were accepted on an earlier run.
    (void)preferences->SetInt("agb", 1);
    (void)preferences->SetInt("dsgvo", 1);
    credentials = std::make_unique<storage::EncryptedFileCredentialStore>(home.Path() / "data");
    runtime = std::make_unique<ui::Runtime>(2400);
    Services& services = runtime->GetServices();
    services.backend = backendClient.get();
    services.preferences = preferences.get();
    services.credentials = credentials.get();
    services.stateFolder = (home.Path() / "state").string();
    runtime->AddPoller([this] { backendClient->Poll(); });
    runtime->Instantiate(screens::MainScreen(), runtime->Root(), "MainScreen");
    runtime->Instantiate(screens::ScorePanel(), runtime->Root(), "scorePanel");
    runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
    manager = runtime->FindComponent<PageManager>();
    storage = runtime->FindComponent<SaveCloudManager>();
    login = runtime->FindComponent<account::LoginManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(login, nullptr);
    Seconds(2.2f);  // the intro ends and the start-up page fades out
  }

  // The app closes: the screens go (cloud storage keeps what is unsent), then the
  // backend. The process-wide page lists are empty afterwards.
  void Quit() {
    runtime.reset();
    backendClient.reset();
    manager = nullptr;
    storage = nullptr;
    login = nullptr;
    account::LoginManager::StartUp = false;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) runtime->Step(FrameTime);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameTime) + 1); }
  void Settle() { Seconds(0.7f); }

  // Lets the backend answer every call (real time passes, frames do not), delivering the
  // answers and whatever they start, then steps one frame.
  void WaitForReplies() {
    ASSERT_TRUE(vornik::testing::AnswerEveryCall(*runtime, *backendClient)) << "the backend did not answer";
    Frames(1);
  }

  ui::Element& At(const std::string& path) const {
    ui::Element* element = runtime->Root().Find(path);
    EXPECT_NE(element, nullptr) << path;
    return *element;
  }
  void Tap(const std::string& path) {
    ui::Rect bounds = At(path).WorldBounds();
    ui::Vec2 at{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    runtime->Input().PointerDown(at);
    runtime->Input().PointerUp(at);
  }
  void Type(const std::string& path, const std::string& text) {
    Tap(path);
    runtime->Input().TypeText(text);
  }

  // Signs in through the sign-in screen, as the user does.
  void SignIn(const std::string& mail, const std::string& password) {
    Type("LoginScreen/login/bodyScroll/body/mail_Input", mail);
    Type("LoginScreen/login/bodyScroll/body/password_Input", password);
    ASSERT_TRUE(At("LoginScreen/login/bodyScroll/body/loginButton").GetButton()->Interactable());
    Tap("LoginScreen/login/bodyScroll/body/loginButton");
    WaitForReplies();
    ASSERT_EQ(At("LoginScreen/login/bodyScroll/body/feedback").GetText()->GetText(), "Logged in.");
    Settle();
  }

  // An account with stored pages, made straight at the backend as another device of the
  // user did; the objects are stored in the order given, which is the read's order.
  backend::EntityKey Seed(const std::string& mail, const std::string& password,
                          const std::vector<std::pair<std::string, std::string>>& objects) {
    backend::EntityKey key;
    backendClient->Register(
        {mail, password, false}, [] {}, [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    Drain();  // a remote client's calls travel side by side: register first
    backendClient->SignIn(
        mail, password, [&key](const backend::EntityKey& k) { key = k; },
        [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    Drain();
    for (const auto& [name, data] : objects) {
      backendClient->StoreObjects(
          key, {{name, data, false}}, [](const backend::StoreResult&) {},
          [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
      Drain();
    }
    return key;
  }

  // The user's objects as the backend holds them now, read by a client of its own.
  backend::ObjectList StoredObjects(const std::string& mail, const std::string& password) {
    backend::EmbeddedBackend reader(FastEmbedded(databasePath));
    backend::EntityKey key;
    backend::ObjectList objects;
    reader.SignIn(
        mail, password, [&key](const backend::EntityKey& k) { key = k; },
        [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    DrainClient(reader);
    reader.ReadObjects(
        key, [&objects](const backend::ObjectList& o) { objects = o; },
        [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    DrainClient(reader);
    return objects;
  }

  void Drain() { DrainClient(*backendClient); }

  // A loaded page changed, its save spin running, and the page deleted so that the
  // deletion is confirmed at each frame offset from 10 before the spin's end to 2 after
  // it: the page never comes back, neither at the backend nor at the next sign-in.
  // `start` makes a fresh app run (Build with its backend), `stop` ends it.
  void ExpectADeletionAroundTheSaveSpinsEndKeepsThePageGone(const std::function<void()>& start,
                                                            const std::function<void()>& stop) {
    const std::string password = "spin-pass-1";
    // The spin's length in frames, found once: frames until the save is on its way.
    start();
    Seed("spin-measure@example.de", password, {{"S1", std::string(dashboard::StandardLayout)}});
    SignIn("spin-measure@example.de", password);
    Seconds(2.5f);  // past the loaded page's start guard
    dashboard::BoxManager::allBoxManagers.at(0)->AddLoadedBox(PlainTile("Messen"));
    int spinFrames = 0;
    while (storage->Pending().Empty() && spinFrames < 1000) {
      Frames(1);
      ++spinFrames;
    }
    ASSERT_GT(spinFrames, 500);
    stop();
    for (int offset = 10; offset >= -2; --offset) {
      SCOPED_TRACE("confirmed " + std::to_string(offset) + " frames before the spin's end");
      const std::string mail = "spin" + std::to_string(offset + 2) + "@example.de";
      start();
      Seed(mail, password, {{"S1", std::string(dashboard::StandardLayout)}});
      SignIn(mail, password);
      Seconds(2.5f);
      dashboard::BoxManager::allBoxManagers.at(0)->AddLoadedBox(PlainTile("Spät"));
      Frames(spinFrames - offset - 1);
      dashboard::BoxManager::allBoxManagers.at(0)->RemovePage();
      WaitForReplies();  // answered, and delivered in the next frame
      Seconds(1);
      WaitForReplies();
      Seconds(11);
      WaitForReplies();
      EXPECT_TRUE(Names().empty());
      stop();
      start();
      SignIn(mail, password);
      EXPECT_TRUE(Names().empty()) << "the page came back at the next sign-in";
      stop();
    }
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& page : Pages::allPages) names.push_back(page->LayoutName);
    return names;
  }

  // Page k's entries in every page list belong together; its dashboard knows its index.
  void ExpectAligned() const {
    const auto& dashboards = dashboard::BoxManager::allBoxManagers;
    const std::size_t n = Pages::allPages.size();
    ASSERT_EQ(manager->allPageViews.size(), n);
    ASSERT_EQ(manager->allToggles.size(), n);
    ASSERT_EQ(manager->serialNumbers.size(), n);
    ASSERT_EQ(dashboards.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(dashboards[k]->PageIndex(), static_cast<int>(k));
      EXPECT_EQ(Pages::allPages[k]->BoxManager, dashboards[k]);
      EXPECT_EQ(manager->serialNumbers[k], Pages::allPages[k]->LayoutName);
      EXPECT_EQ(dashboards[k]->BoxManagerLayoutName(), Pages::allPages[k]->LayoutName);
    }
  }

  // Page `active` in view, the earlier ones to the left and the later ones to the right;
  // -1: the add slide in view.
  void ExpectInView(int active) const {
    for (std::size_t k = 0; k < manager->allPageViews.size(); ++k) {
      const float x = manager->allPageViews[k]->AnchoredPosition().x;
      const int index = static_cast<int>(k);
      const float expected = active < 0 || index < active ? -W : (index == active ? 0 : W);
      EXPECT_FLOAT_EQ(x, expected) << "page " << k;
    }
    if (active < 0) {
      EXPECT_FLOAT_EQ(manager->GetParts().addSlide->AnchoredPosition().x, 0);
      EXPECT_TRUE(manager->GetParts().addPage_Toggle->IsOn());
    } else {
      EXPECT_EQ(manager->currentActivePageIndex(), active);
      EXPECT_TRUE(manager->allToggles.at(static_cast<std::size_t>(active))->IsOn());
      EXPECT_FALSE(manager->GetParts().addPage_Toggle->IsOn());
    }
  }

  cloud::testing::TempDir home;
  std::string databasePath;
  std::unique_ptr<backend::BackendClient> backendClient;
  std::unique_ptr<storage::JsonFilePreferences> preferences;
  std::unique_ptr<storage::EncryptedFileCredentialStore> credentials;
  std::unique_ptr<ui::Runtime> runtime;
  PageManager* manager = nullptr;
  SaveCloudManager* storage = nullptr;
  account::LoginManager* login = nullptr;
};

}  // namespace vornik::pages::testing
