#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
// after a growing pause until it is stored or a newer one replaces it, and the page's
// header says so (PageNotice: "Nicht gespeichert – neuer Versuch in N s", a tap retries
// at once). Documents still unconfirmed when the app quits, and changes whose save has
// not fired yet, are kept in the state folder (UnsentDocuments) and sent after the same
// user's next sign-in, before the load, so the load brings them back.
//
// Each page's base version (from the load, then from each store's answer) goes with every
// store and delete of the page, one store of a page at a time. When another device has
// moved the page on, the backend refuses and the page shows a notice until the user
// chooses (PageNotice); nothing of the page is stored meanwhile, its changes wait.
//
//   refused as         | notice                            | first choice     | second choice
//   -------------------|-----------------------------------|------------------|------------------
//   version_conflict   | "... auf einem anderen Gerät      | "Meine behalten":| "Andere übernehmen":
//                      | geändert."                        | stored again on  | the page rebuilt
//                      |                                   | the new version  | from the other's
//   deleted            | "... auf einem anderen Gerät      | "Behalten":      | "Entfernen": the
//                      | gelöscht."                        | stored anew      | page goes here
//
// A deletion holds the page's waiting save until the backend confirms it, and drops it
// then; refused, the page and its save stay as they were. A save spin that ends after its
// page went stores nothing.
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
  // store entry named by the dashboard's layout name; a dashboard whose page was removed
  // stores nothing.
  void SaveBoxLayouts(dashboard::BoxManager& boxManager);
  // Sends one store request with the signed-in entity and the entries. Nobody signed in:
  // nothing is sent (one log line).
  void SaveJson(std::vector<backend::StoreEntry> entries);
  // Sends one store request that deletes the entries' objects; the first entry's name is
  // remembered in currentRemovedPage until the deletion is confirmed. Each confirmation
  // removes the pages it names.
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

  const PendingSaves& Pending() const { return saves_.pending; }
  // The version the page's next store is based on, when known.
  std::optional<std::int64_t> BaseVersionOf(const std::string& name) const {
    auto found = saves_.baseVersions.find(name);
    return found == saves_.baseVersions.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
  }
  // Keeps the unconfirmed documents and the changes not saved yet for the next sign-in
  // (once; also when the component goes).
  void KeepUnsent();
  // Signing out: the changes whose save has not fired are saved at once and failing saves
  // sent again; when every save of the account is confirmed, or after SignOutWaitSeconds
  // of frames, what is still unconfirmed is kept for the account's next sign-in, every
  // page leaves the screen (the backend keeps them, and their car history stays) and
  // `done` runs.
  void SignOut(std::function<void()> done) override;
  static constexpr float SignOutWaitSeconds = 2;
  // The account is deleted: its pages leave, their car history and its unsent documents
  // are deleted, and nothing is sent.
  void ForgetAccount() override;

  // ---- the fields, in the order of the storage's table; read-only, the storage's own
  // operations write them ----
  account::LoginManager* login() const { return scene_.login; }
  PageManager* pageManager() const { return scene_.pageManager; }
  const std::string& currentRemovedPage() const { return deletion_.currentRemovedPage; }
  const dashboard::CloudBox& cloudBoxes() const { return writer_.cloudBoxes; }
  const std::vector<std::shared_ptr<dashboard::BoxLoaded>>& tempList() const { return loader_.tempList; }
  const std::vector<dashboard::CloudBox>& jsonBoxes() const { return loader_.jsonBoxes; }
  const std::vector<std::string>& jsonKeys() const { return loader_.jsonKeys; }

 private:
  // A store the backend refused for another device's change, until the user chooses.
  struct Conflict {
    std::string code;  // "version_conflict" or "deleted"
    std::int64_t version = 0;
    std::optional<std::string> data;  // the other device's document
    bool fromDelete = false;          // refused a deletion, not a store
  };

  // ---- state, one private struct per concern ----

  // The scene's controllers this storage works with.
  struct SceneLinks {
    account::LoginManager* login = nullptr;  // found in the scene when a request needs it
    PageManager* pageManager = nullptr;      // found when the storage wakes
  };
  // The layout writer's last document.
  struct WriterState {
    dashboard::CloudBox cloudBoxes;  // the document written last
  };
  // The loader's working lists.
  struct LoaderState {
    std::vector<std::shared_ptr<dashboard::BoxLoaded>> tempList;
    std::vector<dashboard::CloudBox> jsonBoxes;
    std::vector<std::string> jsonKeys;
  };
  // The saves of the signed-in account: the documents waiting, the versions they are
  // based on, the refusals waiting for the user, the changes whose save has not fired.
  struct SaveState {
    PendingSaves pending;
    std::map<std::string, std::int64_t> baseVersions;
    std::map<std::string, Conflict> conflicts;
    std::map<std::string, std::string> armed;  // changes whose save has not fired, encoded
  };
  // The deletions on their way.
  struct DeletionState {
    std::string currentRemovedPage;
    std::set<std::string> deleting;         // deletions on their way
    std::set<std::string> deferredDeletes;  // deletions waiting for the page's store to answer
    // Dashboards whose page this storage removed: a save spin that ends on one stores nothing.
    std::set<const dashboard::BoxManager*> removedDashboards;
  };
  // Whose pages are on the screen, what is kept across runs, and a sign-out under way.
  struct AccountState {
    std::string unsentFolder;    // the state folder; empty: nothing is kept across runs
    std::string signedInEntity;  // whose pages were loaded; their unsent documents are kept
    bool unsentKept = false;
    std::function<void()> signOutDone;  // set while signing out
    float signOutLeft = 0;
  };

  bool SignedIn();
  std::string EncodeLayout(dashboard::BoxManager& boxManager, bool logIcons);
  backend::StoreEntry EntryFor(const std::string& name, const std::string& data) const;
  // Sends a store request for saving; a failure makes the documents wait for a retry.
  void Send(const backend::EntityKey& entity, std::vector<backend::StoreEntry> entries);
  // The one handling of a save's answer for the documents it carries: the versions the
  // backend answered and each document stored, or the failure (a retry, or a conflict's
  // notice), with the log lines; then `each` for every document (stored or not, with what
  // waits next for its page once stored) and `answered` once.
  struct SaveSteps {
    std::function<void(const std::string& name, bool stored, std::optional<PendingSaves::Document> next)> each;
    std::function<void(bool stored)> answered;
  };
  void StoreDocuments(backend::BackendClient& client, const backend::EntityKey& entity,
                      std::vector<backend::StoreEntry> entries, SaveSteps steps);
  void TakeVersion(const backend::StoreResult& result, const std::string& name);
  void SaveFailed(const std::string& name, const std::string& data, const backend::BackendError& error);
  void OpenConflict(const std::string& name, Conflict conflict);
  void ShowNotice(const std::string& name);
  void KeepMine(const std::string& name);
  void TakeOther(const std::string& name);
  void KeepDeletedPage(const std::string& name);
  void RemoveDeletedPage(const std::string& name);
  Conflict CloseConflict(const std::string& name);
  void Resend(const std::string& name);
  void ShowSaveState(const std::string& name);
  void SendDeferredDelete(const std::string& name);
  void DeleteFailed(const std::vector<backend::StoreEntry>& entries, const backend::BackendError& error);
  void RemovePageNamed(const std::string& name);
  dashboard::BoxManager* DashboardOf(const std::string& name) const;
  void ReadObjects();
  void SendUnsentThenLoad();
  void FinishSignOut();
  // Every page leaves the screen (the backend's objects stay); with `dropHistory` their
  // car history goes too. The account's saves, versions and conflicts are forgotten.
  void LeaveAccount(bool dropHistory);

  SceneLinks scene_;
  WriterState writer_;
  LoaderState loader_;
  SaveState saves_;
  DeletionState deletion_;
  AccountState account_;
  // Replies may arrive after the component is gone; each is wrapped by Guarded.
  ui::Lifetime lifetime_;
};

}  // namespace vornik::pages
