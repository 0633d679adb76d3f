#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/CloudStorage.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"
#include "pages/PendingSaves.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Component.h"
#include "platform/ui/Lifetime.h"
#include "score/Leaderboard.h"

namespace vornik::dashboard {
class BoxManager;
}
namespace vornik::account {
class LoginManager;
}

namespace vornik::pages {

class PageManager;

// Cloud storage of the pages' layout documents, one backend object per page named by
// its serial number: stores a dashboard's document when its save trigger fires, deletes
// a page's object when the dashboard asks to remove the page and removes the page once
// the backend confirms, and after sign-in reads all objects and rebuilds a page per
// object. It also reads and posts the score leaderboard. Every request carries the
// entity key that the sign-in controller (`login`) holds at the moment it is made.
//
// It hears of every dashboard the page strip adds and subscribes to its OnSaveWanted
// and OnPageRemovalWanted, so a dashboard knows nothing of who stores or deletes it.
//
// A save that fails is not lost (PendingSaves): the page's newest document is sent again
// after a growing pause until it is stored or a newer one replaces it. Documents still
// unconfirmed when the app quits are kept in the state folder (UnsentDocuments) and sent
// after the same user's next sign-in, before the load, so the load brings them back.
//
//   request              | success            | failure
//   ---------------------|--------------------|------------------------------------------
//   store (save)         | OnSaveSuccessfull  | OnServiceError; the document waits, retried
//   store (delete)       | OnDeleteSuccess    | OnServiceError; the page stays
//   read objects (load)  | OnLoadData         | OnServiceError; no page, no add slide
//   read leaderboard     | OnGotLeaderboard   | OnServiceError
//   update statistics    | OnPostData         | OnServiceError
class SaveCloudManager : public ui::Component, public account::CloudStorage, public score::LeaderboardRequests {
 public:
  static constexpr const char* LeaderboardStatistic = "Score";
  static constexpr int LeaderboardStart = 0;
  static constexpr int LeaderboardMaxCount = 10;

  // Finds the page manager and watches the dashboards its strip adds.
  void Awake() override;
  // Sends the documents whose pause is over again.
  void Update(float deltaTime) override;
  // Keeps the unconfirmed documents for the next sign-in.
  void OnDestroy() override;
  ~SaveCloudManager() override;

  // Stores the dashboard's layout whenever its save trigger fires, and deletes its
  // object when it asks to remove its page.
  void Watch(dashboard::BoxManager& boxManager);

  // Encodes the dashboard's tiles (layout order) and hands the text to SaveJson as one
  // store entry named by the dashboard's layout name.
  void SaveBoxLayouts(dashboard::BoxManager& boxManager);
  // Sends one store request with the signed-in entity and the entries. Nobody signed in:
  // nothing is sent (one log line).
  void SaveJson(std::vector<backend::StoreEntry> entries);
  // Sends one store request that deletes the entries' objects; the first entry's name is
  // remembered in currentRemovedPage until the deletion is confirmed.
  void RemoveObject(std::vector<backend::StoreEntry> entries);
  // Reads all objects of the signed-in user, after sending what was unsent at the last
  // quit; the sign-in controller calls it once it holds the entity key.
  void LoadJsonPageContent() override;
  // Decodes the document's tiles into tempList and adds them as a loaded page. A document
  // that cannot be turned into tiles is rejected as a whole with one log line.
  void InitializeLoadedBoxes(const dashboard::CloudBox& boxes, const std::string& layoutName);

  // The score leaderboard: the first ten entries of "Score" (their values to the debug
  // log, one line each, then to the score panel's list, score::Leaderboard), and a post
  // of the published total score for the signed-in user's own character (its entity id).
  void GetLeaderboard() override;
  void SetLeaderboard() override;

  // ---- completions ----
  void OnSaveSuccessfull(const backend::StoreResult& result);
  void OnDeleteSuccess(const backend::StoreResult& result);
  void OnLoadData(const backend::ObjectList& objects);
  void OnServiceError(const backend::BackendError& error);
  void OnGotLeaderboard(const std::vector<backend::LeaderboardEntry>& entries);
  void OnPostData();
  // Shows what a leaderboard press came to under the score panel's buttons.
  void TellOnLeaderboard(const char* text);

  // The entity key the sign-in controller holds now; empty before a sign-in.
  backend::EntityKey EntityKey();

  const PendingSaves& Pending() const { return pending; }

  // ---- the fields, in the order of the storage's table ----
  account::LoginManager* login = nullptr;  // found in the scene when a request needs it
  PageManager* pageManager = nullptr;
  std::string currentRemovedPage;
  dashboard::CloudBox cloudBoxes;  // the document written last
  std::vector<std::shared_ptr<dashboard::BoxLoaded>> tempList;
  std::vector<dashboard::CloudBox> jsonBoxes;
  std::vector<std::string> jsonKeys;

 private:
  bool SignedIn();
  // Sends a store request for saving; a failure makes the documents wait for a retry.
  void Send(const backend::EntityKey& entity, std::vector<backend::StoreEntry> entries);
  // The store request of a save and what its answer does to the waiting documents (stored,
  // or failed and waiting for a retry), with its log line; then `answered` with whether
  // the documents were stored. The one handling of a save's answer.
  void StoreDocuments(backend::BackendClient& client, const backend::EntityKey& entity,
                      std::vector<backend::StoreEntry> entries, std::function<void(bool stored)> answered);
  void ReadObjects();
  void SendUnsentThenLoad();
  void KeepUnsent();

  PendingSaves pending;
  std::string unsentFolder;    // the state folder; empty: nothing is kept across runs
  std::string signedInEntity;  // whose pages were loaded; their unsent documents are kept
  bool unsentKept = false;
  // Replies may arrive after the component is gone; each is wrapped by Guarded.
  ui::Lifetime lifetime_;
};

}  // namespace vornik::pages
