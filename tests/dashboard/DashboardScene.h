/*
 * Joins a headless UI runtime to an in-memory backend so that dashboard tests can advance time
 * frame by frame and read what was sent for storage. Building the scene installs the services,
 * then the poller and the signed-in user, and last the cloud controller and the page it watches.
 * Store requests are recorded at once, while their answers wait in a queue until a stepped frame
 * polls the backend. Tests load tiles made by Record, let frames pass and then look at the tiles
 * or at the stored texts.
 */
#pragma once

// A dashboard on the headless runtime, built from the real page template, with the real
// cloud-storage controller and a backend that records what it is asked to store.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/BoxManager.h"
#include "pages/SaveCloudManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/random/Random.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/DashboardTemplate.h"
#include "support/SignedInUser.h"

namespace vornik::dashboard::testing {

// Keeps every store request and confirms it in the next Poll, as a real client would.
class RecordingBackend final : public backend::BackendClient {
 public:
  // Holds copies of the arguments, so a test can read them long after the caller's own data is
  // gone.
  struct Store {
    backend::EntityKey entity;
    std::vector<backend::StoreEntry> entries;
  };
  // Grows at the call and not at the confirmation, and is not cleared here, so a test notes the
  // size first and compares against it later.
  std::vector<Store> stores;

  // The success callback is dropped and an error queued, as in the other requests besides
  // StoreObjects: code that reaches one unexpectedly gets an answer instead of waiting forever.
  void SignIn(const std::string&, const std::string&, std::function<void(const backend::EntityKey&)>,
              ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void Register(const backend::RegisterRequest&, std::function<void()>, ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void SignInRemembered(const std::string&, const std::string&, std::function<void(const backend::RememberedSession&)>,
                        ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void ResumeSession(const std::string&, std::function<void(const backend::RememberedSession&)>,
                     ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void SignOut(std::function<void()>, ErrorCallback onError) override { Fail(std::move(onError)); }
  void ExportAccount(std::function<void(const std::string&)>, ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void DeleteAccount(const std::string&, std::function<void()>, ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void StoreObjects(const backend::EntityKey& entity, const std::vector<backend::StoreEntry>& entries,
                    std::function<void(const backend::StoreResult&)> onSuccess, ErrorCallback) override {
    stores.push_back({entity, entries});
    backend::StoreResult result;
    // One result per entry, under the same name and in the order of the request.
    for (const auto& entry : entries) result.entries.push_back({entry.name, true, "replaced"});
    // Captured by copy, because result is a local that is gone when Poll runs the callback.
    queue_.push_back([onSuccess, result] { onSuccess(result); });
  }
  void ReadObjects(const backend::EntityKey&, std::function<void(const backend::ObjectList&)>,
                   ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void ReadChanges(const backend::EntityKey&, std::int64_t, std::function<void(const backend::ObjectChanges&)>,
                   ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void ReadHistory(const backend::EntityKey&, const std::string&,
                   std::function<void(const std::vector<backend::ObjectVersion>&)>, ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void RestoreVersion(const backend::EntityKey&, const std::string&, std::int64_t,
                      std::function<void(const backend::StoreEntryResult&)>, ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void ReadLeaderboard(const std::string&, int, int, std::function<void(const std::vector<backend::LeaderboardEntry>&)>,
                       ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void UpdateCharacterStatistics(const std::string&, const std::map<std::string, int>&, std::function<void()>,
                                 ErrorCallback onError) override {
    Fail(std::move(onError));
  }
  void Poll() override {
    // Taking the queue out first lets a callback send a new request: its answer lands in queue_
    // for the next Poll, and the deque being iterated does not change.
    auto due = std::move(queue_);
    // A moved-from deque is valid but not guaranteed to be empty.
    queue_.clear();
    for (auto& callback : due) callback();
  }
  std::size_t Pending() const override { return queue_.size(); }

 private:
  // Queues the error instead of calling onError directly, so a caller is not re-entered while
  // still inside its own request.
  void Fail(ErrorCallback onError) {
    queue_.push_back([onError] {
      onError(backend::BackendError{backend::BackendError::Kind::Service, 501, "unused", "not part of this test"});
    });
  }
  std::deque<std::function<void()>> queue_;
};

struct DashboardScene {
  ui::Runtime runtime;
  Random random{7};
  RecordingBackend backend;
  // These three point into the element tree below runtime.Root() and own nothing.
  pages::SaveCloudManager* save = nullptr;
  ui::Element* page = nullptr;
  BoxManager* manager = nullptr;

  DashboardScene() {
    runtime.GetServices().random = &random;
    runtime.GetServices().backend = &backend;
    // The poller captures this and the services hold addresses of members, so a scene must stay
    // where it was constructed.
    runtime.AddPoller([this] { backend.Poll(); });
    // Signed in: cloud storage reads the entity key from the sign-in controller.
    vornik::testing::SignedInUser(runtime, "user-1", "title_player_account");
    save = &runtime.Root().CreateChild("cloud").AddComponent<pages::SaveCloudManager>();
    page = &runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
    manager = page->GetComponent<BoxManager>();
    // Comes last because it needs the manager found on the instantiated page.
    save->Watch(*manager);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(1.0f / 60);
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 9.5 s gives 570.5, so 570
  // frames.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

  // An index past the last tile throws through at().
  Box& Tile(std::size_t i) const { return *manager->AllManagerBoxes().at(i); }
  ui::Element& Container() const { return *manager->GetParts().mainBoxContainer; }

  std::vector<std::string> StoredTexts() const {
    std::vector<std::string> texts;
    for (const auto& store : backend.stores) {
      for (const auto& entry : store.entries) texts.push_back(entry.data.value_or("<none>"));
    }
    return texts;
  }
};

// Each call allocates its own slot vector, so two records do not share slots even when both use
// the default.
inline std::shared_ptr<BoxLoaded> Record(float width, float height, std::vector<int32_t> slots = {-1, -1, -1, -1},
                                         int32_t type = KindData, int32_t color = -1, std::string icon = "icon_1",
                                         std::string name = "Tile") {
  return std::make_shared<BoxLoaded>(width, height, std::move(icon), std::move(name),
                                     std::make_shared<std::vector<int32_t>>(std::move(slots)), type, color);
}

}  // namespace vornik::dashboard::testing
