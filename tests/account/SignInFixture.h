#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/CloudStorage.h"
#include "account/LoginManager.h"
#include "backend/EmbeddedBackend.h"
#include "platform/backend/BackendClient.h"
#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/LoginScreen.h"
#include "support/BackendReplies.h"
#include "TestSupport.h"

namespace vornik::account::testing {

namespace fs = std::filesystem;

// Stands in the scene for cloud storage: records each load and the entity key the
// sign-in controller holds at that moment.
class RecordingCloudStorage : public ui::Component, public CloudStorage {
 public:
  void LoadJsonPageContent() override {
    LoginManager* login = GetRuntime().FindComponent<LoginManager>();
    loads.push_back(login != nullptr ? backend::EntityKey{login->entityId(), login->entityType()}
                                     : backend::EntityKey{});
  }
  void SignOut(std::function<void()> done) override {
    ++signOuts;
    done();
  }
  void ForgetAccount() override { ++forgotten; }
  int signOuts = 0;
  int forgotten = 0;
  std::vector<backend::EntityKey> loads;
};

inline backend::EmbeddedBackendOptions FastBackend(const std::string& path) {
  backend::EmbeddedBackendOptions options;
  options.databasePath = path;
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  return options;
}

// The real sign-in screen on the headless runtime with the real preferences file, the
// sealed-file credential store and the embedded backend, all in a folder of the test.
// A restart (Build again) keeps the folder: the next run of the app on the same device.
class SignInTest : public ::testing::Test {
 protected:
  static constexpr float FrameTime = 1.0f / 60;

  void SetUp() override {
    LoginManager::StartUp = false;
    databasePath = home.File("backend.sqlite");
  }
  void TearDown() override {
    Teardown();
    LoginManager::StartUp = false;
  }

  fs::path PreferencesFile() const { return home.Path() / "config/vornik/preferences.json"; }
  fs::path CredentialFolder() const { return home.Path() / "data/vornik"; }

  // Builds the app's sign-in side. Without a backend of the test's own (set before),
  // the embedded backend on the test's database is used. `passIntro` waits until the start-up page
  // has faded out.
  void Build(int screenHeight = 2400, bool passIntro = true) {
    runtime.reset();
    preferences = std::make_unique<storage::JsonFilePreferences>(PreferencesFile());
    credentials = std::make_unique<storage::EncryptedFileCredentialStore>(CredentialFolder());
    if (!backendClient) backendClient = std::make_unique<backend::EmbeddedBackend>(FastBackend(databasePath));
    runtime = std::make_unique<ui::Runtime>(screenHeight);
    Services& services = runtime->GetServices();
    services.backend = backendClient.get();
    services.preferences = preferences.get();
    services.credentials = withoutCredentialStore ? nullptr : credentials.get();
    runtime->AddPoller([this] { backendClient->Poll(); });
    cloud = &runtime->Root().CreateChild("cloudStorage").AddComponent<RecordingCloudStorage>();
    screen = &runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
    manager = screen->GetComponent<LoginManager>();
    ASSERT_NE(manager, nullptr);
    Frames(1);  // the controller starts
    if (passIntro) Seconds(2.2f);
  }

  // The app quits and starts again on the same device.
  void Restart(int screenHeight = 2400) {
    Teardown();
    Build(screenHeight);
  }

  void Teardown() {
    runtime.reset();
    backendClient.reset();
    screen = nullptr;
    manager = nullptr;
    cloud = nullptr;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) runtime->Step(FrameTime);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameTime) + 1); }
  void Settle() { Seconds(0.5f); }

  // Lets the backend answer (real time passes, frames do not), then delivers the answers.
  void WaitForReplies() {
    ASSERT_TRUE(vornik::testing::AnswerEveryCall(*runtime, *backendClient)) << "the backend did not answer";
    Frames(1);
  }

  ui::Element& At(const std::string& path) const {
    ui::Element* element = screen->Find(path);
    EXPECT_NE(element, nullptr) << path;
    return *element;
  }
  ui::Text& Text(const std::string& path) const { return *At(path).GetText(); }
  // The toggles stand in rows of their own; each has a name of its own on the screen.
  ui::Element& Named(const std::string& name) const {
    ui::Element* element = screen->FindDescendant(name);
    EXPECT_NE(element, nullptr) << name;
    return *element;
  }
  ui::Toggle& Toggle(const std::string& name) const { return *Named(name).GetToggle(); }
  ui::TextInput& Field(const std::string& name) const { return *At("login/bodyScroll/body/" + name).GetTextInput(); }
  ui::Button& Button() const { return *At("login/bodyScroll/body/loginButton").GetButton(); }
  std::string Feedback() const { return Text("login/bodyScroll/body/feedback").GetText(); }
  std::string Label() const { return Text("login/bodyScroll/body/loginButton/login_text").GetText(); }
  float PanelY(const std::string& name) const { return At("login/" + name).AnchoredPosition().y; }

  static ui::Vec2 Centre(const ui::Element& element) {
    ui::Rect bounds = element.WorldBounds();
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  }
  // A finger's tap at the element's centre; what the hit test finds there gets it.
  void Tap(const ui::Element& element) {
    ui::Vec2 at = Centre(element);
    runtime->Input().PointerDown(at);
    runtime->Input().PointerUp(at);
  }
  void Tap(const std::string& path) { Tap(At(path)); }
  void TapToggle(const std::string& name) { Tap(Named(name)); }
  // Focuses the field by a tap and types, as the keyboard does.
  void Type(const std::string& field, const std::string& text) {
    Tap("login/bodyScroll/body/" + field);
    runtime->Input().TypeText(text);
  }
  void Backspace(const std::string& field) {
    Tap("login/bodyScroll/body/" + field);
    runtime->Input().Backspace();
  }

  // Accepts both notices through their toggles and panels.
  void AcceptBoth() {
    TapToggle("agbTog");
    Settle();
    Tap("login/agbPanel/accept");
    Settle();
    TapToggle("dsgvoTog");
    Settle();
    Tap("login/dsgvoPanel/accept");
    Settle();
  }

  // Registers an account straight at the backend, as another device of the user did.
  void RegisterAtBackend(const std::string& mail, const std::string& password) {
    bool done = false;
    backendClient->Register(
        {mail, password, false}, [&done] { done = true; },
        [](const backend::BackendError& error) { ADD_FAILURE() << error.ToString(); });
    WaitForReplies();
    ASSERT_TRUE(done);
  }

  // Presses the button the way a finger does (only while it is pressable).
  void Press() {
    Tap("login/bodyScroll/body/loginButton");
    WaitForReplies();
  }

  bool ButtonEnabled() const {
    const ui::Image& image = *At("login/bodyScroll/body/loginButton").GetImage();
    const ui::Text& label = Text("login/bodyScroll/body/loginButton/login_text");
    const bool enabled = Button().Interactable();
    if (enabled) {
      EXPECT_EQ(image.GetColor(), LoginManager::EnabledBackground);
      EXPECT_EQ(label.GetColor(), LoginManager::EnabledLabel);
    } else {
      EXPECT_EQ(image.GetColor(), LoginManager::DisabledBackground);
      EXPECT_EQ(label.GetColor(), LoginManager::DisabledLabel);
    }
    return enabled;
  }

  cloud::testing::TempDir home;
  std::string databasePath;
  bool withoutCredentialStore = false;  // a device that can keep no password (set before Build)
  std::unique_ptr<storage::JsonFilePreferences> preferences;
  std::unique_ptr<storage::EncryptedFileCredentialStore> credentials;
  std::unique_ptr<backend::BackendClient> backendClient;
  std::unique_ptr<ui::Runtime> runtime;
  RecordingCloudStorage* cloud = nullptr;
  ui::Element* screen = nullptr;
  LoginManager* manager = nullptr;
};

}  // namespace vornik::account::testing
