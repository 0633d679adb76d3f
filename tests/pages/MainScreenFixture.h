#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/BoxManager.h"
#include "pages/PageManager.h"
#include "pages/Pages.h"
#include "pages/SaveCloudManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "screens/MainScreen.h"
#include "support/InView.h"

namespace vornik::pages::testing {

// A backend that records every store request and answers it with success in the next
// Poll, as a real client delivers its callbacks in the frame step. The other calls
// answer nothing; the page tests do not use them.
class RecordingBackend final : public backend::BackendClient {
 public:
  struct StoreCall {
    backend::EntityKey entity;
    std::vector<backend::StoreEntry> entries;
  };

  std::vector<StoreCall> storeCalls;

  void SignIn(const std::string&, const std::string&, std::function<void(const backend::EntityKey&)>,
              ErrorCallback) override {}
  void Register(const backend::RegisterRequest&, std::function<void()>, ErrorCallback) override {}
  void SignInRemembered(const std::string&, const std::string&, std::function<void(const backend::RememberedSession&)>,
                        ErrorCallback) override {}
  void ResumeSession(const std::string&, std::function<void(const backend::RememberedSession&)>,
                     ErrorCallback) override {}
  void SignOut(std::function<void()>, ErrorCallback) override {}
  void ExportAccount(std::function<void(const std::string&)>, ErrorCallback) override {}
  void DeleteAccount(const std::string&, std::function<void()>, ErrorCallback) override {}
  // While set, store requests fail with a service error.
  bool failStores = false;

  void StoreObjects(const backend::EntityKey& entity, const std::vector<backend::StoreEntry>& entries,
                    std::function<void(const backend::StoreResult&)> onSuccess, ErrorCallback onError) override {
    storeCalls.push_back({entity, entries});
    if (failStores) {
      replies_.push_back([onError] {
        if (onError) onError(backend::BackendError{backend::BackendError::Kind::Service, 503, "unavailable", "down"});
      });
      return;
    }
    backend::StoreResult result;
    for (const auto& entry : entries) {
      result.entries.push_back({entry.name, true, entry.deleteFlag ? "deleted" : "created"});
    }
    replies_.push_back([onSuccess, result] {
      if (onSuccess) onSuccess(result);
    });
  }
  void ReadObjects(const backend::EntityKey&, std::function<void(const backend::ObjectList&)>, ErrorCallback) override {
  }
  void ReadChanges(const backend::EntityKey&, std::int64_t, std::function<void(const backend::ObjectChanges&)>,
                   ErrorCallback) override {}
  void ReadHistory(const backend::EntityKey&, const std::string&,
                   std::function<void(const std::vector<backend::ObjectVersion>&)>, ErrorCallback) override {}
  void RestoreVersion(const backend::EntityKey&, const std::string&, std::int64_t,
                      std::function<void(const backend::StoreEntryResult&)>, ErrorCallback) override {}
  void ReadLeaderboard(const std::string&, int, int, std::function<void(const std::vector<backend::LeaderboardEntry>&)>,
                       ErrorCallback) override {}
  void UpdateCharacterStatistics(const std::string&, const std::map<std::string, int>&, std::function<void()>,
                                 ErrorCallback) override {}
  void Poll() override {
    auto due = std::move(replies_);
    replies_.clear();
    for (auto& reply : due) reply();
  }
  std::size_t Pending() const override { return replies_.size(); }

 private:
  std::vector<std::function<void()>> replies_;
};

// The real main screen on the headless runtime, with the real PageManager and real
// dashboards. The process-wide page and dashboard registries are empty when a test
// begins and when it ends.
class MainScreenTest : public ::testing::Test {
 protected:
  static constexpr float FrameTime = 1.0f / 60;
  static constexpr float W = 1080;

  void SetUp() override { Build(2400); }

  void TearDown() override { Teardown(); }

  void Build(int screenHeight, ui::Template pageTemplate = screens::DashboardTemplate()) {
    Teardown();
    runtime = std::make_unique<ui::Runtime>(screenHeight);
    runtime->GetServices().backend = &backend;
    backendPoller = runtime->AddPoller([this] { backend.Poll(); });
    screen = &runtime->Instantiate(screens::MainScreen(std::move(pageTemplate)), runtime->Root(), "MainScreen");
    manager = runtime->FindComponent<PageManager>();
    ASSERT_NE(manager, nullptr);
    Frames(1);  // the controllers start
  }

  // The page strip goes with the screen and takes its pages out of the registries.
  void Teardown() {
    runtime.reset();
    EXPECT_TRUE(Pages::allPages.empty());
    EXPECT_TRUE(dashboard::BoxManager::allBoxManagers.empty());
    screen = nullptr;
    manager = nullptr;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) runtime->Step(FrameTime);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / FrameTime) + 1); }
  // Long enough for every 0.4 s slide and panel move to finish.
  void Settle() { Seconds(0.7f); }

  ui::Element& At(const std::string& path) const {
    ui::Element* element = screen->Find(path);
    EXPECT_NE(element, nullptr) << path;
    return *element;
  }

  static ui::Vec2 Centre(const ui::Element& element) {
    ui::Rect bounds = element.WorldBounds();
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  }

  // A tap as the finger does it: press and release at the element's centre.
  void Tap(const ui::Element& element) {
    ui::Vec2 at = Centre(element);
    runtime->Input().PointerDown(at);
    runtime->Input().PointerUp(at);
  }
  void Tap(const std::string& path) { Tap(At(path)); }

  // A horizontal drag in the lower half, clear of the plus button; leftward travel is
  // positive, as the swipe measures it.
  void Swipe(float leftwardTravel) {
    ui::Vec2 start{540 + leftwardTravel / 2, 700};
    ui::Vec2 end{540 - leftwardTravel / 2, 700};
    runtime->Input().PointerDown(start);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / steps;
      runtime->Input().PointerMove(start + (end - start) * t);
      Frames(1);
    }
    runtime->Input().PointerUp(end);
  }

  // Types the text into the serial entry through the keyboard path.
  void TypeSerial(const std::string& text) {
    Tap(vornik::testing::InView(At("pageCreatorPanel/bodyScroll/body/serialInput")));
    runtime->Input().TypeText(text);
  }

  // The user's way to a new product: add slide, plus, number, check, terms, create.
  void AddProduct(const std::string& serial) {
    Tap("toggleGroup/addPage_Toggle");
    Settle();
    Tap("addSlide/addPageButton");
    Settle();
    ASSERT_TRUE(manager->isOpen()) << serial;
    TypeSerial(serial);
    Tap(vornik::testing::InView(At("pageCreatorPanel/bodyScroll/body/checkButton")));
    if (!manager->GetParts().agbToggle->IsOn())
      Tap(vornik::testing::InView(At("pageCreatorPanel/bodyScroll/body/terms/agbToggle")));
    ASSERT_TRUE(manager->GetParts().createButton->Interactable())
        << serial << " entry '" << manager->GetParts().serialInput->GetText() << "' accepted "
        << manager->isSerialAccepted() << " terms " << manager->GetParts().agbToggle->IsOn();
    Tap(vornik::testing::InView(At("pageCreatorPanel/bodyScroll/body/createButton")));
    Settle();
  }

  float X(const ui::Element* element) const { return element->AnchoredPosition().x; }
  float ViewX(std::size_t k) const { return X(manager->allPageViews.at(k)); }
  float IndicatorX(std::size_t k) const { return X(&manager->allToggles.at(k)->GetElement()); }

  // Page k's entries in every page list belong together; its dashboard knows its index.
  void ExpectAligned() const {
    const auto& managers = dashboard::BoxManager::allBoxManagers;
    std::size_t n = manager->allPageViews.size();
    ASSERT_EQ(Pages::allPages.size(), n);
    ASSERT_EQ(manager->allToggles.size(), n);
    ASSERT_EQ(manager->serialNumbers.size(), n);
    ASSERT_EQ(managers.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      SCOPED_TRACE("page " + std::to_string(k));
      EXPECT_EQ(managers[k]->PageIndex(), static_cast<int>(k));
      EXPECT_EQ(Pages::allPages[k]->BoxManager, managers[k]);
      EXPECT_EQ(Pages::allPages[k]->LayoutName, manager->serialNumbers[k]);
      EXPECT_EQ(managers[k]->BoxManagerLayoutName(), manager->serialNumbers[k]);
      EXPECT_TRUE(manager->allPageViews[k]->IsAncestorOf(managers[k]->GetElement()) ||
                  manager->allPageViews[k] == &managers[k]->GetElement());
    }
  }

  // Where the strip stands with page `active` in view (-1: the add slide).
  void ExpectStrip(int active) const {
    for (std::size_t k = 0; k < manager->allPageViews.size(); ++k) {
      SCOPED_TRACE("view " + std::to_string(k));
      float expected = active < 0 ? -W : (static_cast<int>(k) < active ? -W : (static_cast<int>(k) == active ? 0 : W));
      EXPECT_FLOAT_EQ(ViewX(k), expected);
    }
    if (active < 0) {
      EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), 0);
      EXPECT_TRUE(manager->GetParts().addPage_Toggle->IsOn());
    } else {
      EXPECT_EQ(manager->currentActivePageIndex(), active);
      EXPECT_TRUE(manager->allToggles.at(static_cast<std::size_t>(active))->IsOn());
      EXPECT_FALSE(manager->GetParts().addPage_Toggle->IsOn());
    }
  }

  RecordingBackend backend;
  std::unique_ptr<ui::Runtime> runtime;
  ui::Runtime::PollerId backendPoller = 0;
  ui::Element* screen = nullptr;
  PageManager* manager = nullptr;
};

}  // namespace vornik::pages::testing
