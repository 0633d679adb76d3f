#include "pages/SaveCloudManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "pages/Page.h"
#include "pages/PageManager.h"
#include "pages/PageNotice.h"
#include "pages/Pages.h"
#include "pages/UnsentDocuments.h"
#include "platform/history/CarHistory.h"
#include "platform/log/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "score/Leaderboard.h"
#include "score/Test.h"

namespace vornik::pages {
namespace {

std::filesystem::path UnsentFolderIn(const std::string& stateFolder) {
  return std::filesystem::path(stateFolder) / "unsent";
}

}  // namespace

SaveCloudManager::~SaveCloudManager() { KeepUnsent(); }

void SaveCloudManager::Awake() {
  account_.unsentFolder = GetRuntime().GetServices().stateFolder;
  scene_.pageManager = GetRuntime().FindComponent<PageManager>();
  if (scene_.pageManager != nullptr) {
    scene_.pageManager->Strip().OnPageAdded.Add([this](const PageSlot& slot) { Watch(*slot.dashboard); });
  }
}

void SaveCloudManager::OnDestroy() { KeepUnsent(); }

void SaveCloudManager::Watch(dashboard::BoxManager& boxManager) {
  deletion_.removedDashboards.erase(&boxManager);  // a new dashboard where a removed one was
  // A change is kept from the moment its save is armed, so that a quit before the save
  // fires loses nothing.
  boxManager.OnSaveArmed.Add([this](dashboard::BoxManager& changed) {
    saves_.armed[changed.BoxManagerLayoutName()] = EncodeLayout(changed, false);
  });
  boxManager.OnSaveWanted.Add([this](dashboard::BoxManager& wanting) { SaveBoxLayouts(wanting); });
  boxManager.OnPageRemovalWanted.Add(
      [this](const std::vector<backend::StoreEntry>& entries) { RemoveObject(entries); });
}

backend::EntityKey SaveCloudManager::EntityKey() {
  if (scene_.login == nullptr) scene_.login = GetRuntime().FindComponent<account::LoginManager>();
  if (scene_.login == nullptr) return {};
  return {scene_.login->entityId(), scene_.login->entityType()};
}

bool SaveCloudManager::SignedIn() { return !EntityKey().id.empty(); }

// ---------------------------------------------------------------------------------------
// Saving

std::string SaveCloudManager::EncodeLayout(dashboard::BoxManager& boxManager, bool logIcons) {
  dashboard::CloudBox document;
  for (const dashboard::Box* box : boxManager.AllManagerBoxes()) {
    // A document holds at most MaxTilesPerPage tiles, so that it reads back.
    if (!dashboard::AppendTile(document, box->BoxName(), box->Width(), box->Height(), box->SpritePath(),
                               box->BoxDataArray(), box->TypeInt(), box->ColorInt())) {
      if (logIcons) {
        Log::Write("Layout of " + boxManager.BoxManagerLayoutName() + " has more than " +
                   std::to_string(dashboard::MaxTilesPerPage) + " tiles; the first " +
                   std::to_string(dashboard::MaxTilesPerPage) + " are saved");
      }
      break;
    }
    if (logIcons) Log::Write("Save Icon " + std::to_string(document.icons.back()));
  }
  std::string text = dashboard::ToCompactJson(document);
  if (logIcons) writer_.cloudBoxes = std::move(document);
  return text;
}

void SaveCloudManager::SaveBoxLayouts(dashboard::BoxManager& boxManager) {
  const std::string name = boxManager.BoxManagerLayoutName();
  saves_.armed.erase(name);
  // A spin that ends after its page was deleted would bring the page back.
  if (deletion_.removedDashboards.count(&boxManager) > 0) {
    Log::Write("Layout of " + name + " not stored: the page was deleted");
    return;
  }
  backend::StoreEntry entry;
  entry.name = name;
  entry.data = EncodeLayout(boxManager, true);
  SaveJson({std::move(entry)});
}

void SaveCloudManager::SaveJson(std::vector<backend::StoreEntry> entries) {
  const backend::EntityKey entity = EntityKey();
  if (entity.id.empty()) {
    // Before a sign-in there is no account to store into.
    for (const auto& entry : entries) Log::Write("Layout " + entry.name + " not stored: nobody is signed in");
    GetRuntime().Announce(dashboard::BoxManager::NotSavedText);
    return;
  }
  std::vector<backend::StoreEntry> going;
  for (auto& entry : entries) {
    if (entry.deleteFlag || !entry.data) {
      going.push_back(std::move(entry));
      continue;
    }
    // One store of a page at a time; none while its deletion or a conflict is open.
    const bool hold = deletion_.deleting.count(entry.name) > 0 || saves_.conflicts.count(entry.name) > 0;
    if (saves_.pending.Want({entity.id, entry.name, *entry.data}, hold)) {
      going.push_back(EntryFor(entry.name, *entry.data));
    } else {
      Log::Write(
          "Layout " + entry.name + " waits: " +
          (hold ? "the page is being deleted or changed on another device" : "its previous save is still on its way"));
    }
  }
  if (!going.empty()) Send(entity, std::move(going));
}

backend::StoreEntry SaveCloudManager::EntryFor(const std::string& name, const std::string& data) const {
  backend::StoreEntry entry;
  entry.name = name;
  entry.data = data;
  if (auto base = saves_.baseVersions.find(name); base != saves_.baseVersions.end()) entry.baseVersion = base->second;
  return entry;
}

void SaveCloudManager::Send(const backend::EntityKey& entity, std::vector<backend::StoreEntry> entries) {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; layout not stored");
    for (const auto& entry : entries) {
      if (entry.data) saves_.pending.Failed(entry.name, *entry.data);
    }
    GetRuntime().Announce(dashboard::BoxManager::NotSavedText);
    return;
  }
  SaveSteps steps;
  steps.each = [this, entity](const std::string& name, bool stored, std::optional<PendingSaves::Document> next) {
    if (next) Send(entity, {EntryFor(next->name, next->data)});
    if (stored) ShowSaveState(name);
    SendDeferredDelete(name);
  };
  steps.answered = [this](bool stored) {
    if (stored) GetRuntime().Announce(dashboard::BoxManager::SavedText);
  };
  StoreDocuments(*client, entity, std::move(entries), std::move(steps));
}

void SaveCloudManager::StoreDocuments(backend::BackendClient& client, const backend::EntityKey& entity,
                                      std::vector<backend::StoreEntry> entries, SaveSteps steps) {
  client.StoreObjects(entity, entries, lifetime_.Guarded([this, entries, steps](const backend::StoreResult& result) {
    OnSaveSuccessfull(result);
    for (const auto& entry : entries) {
      if (!entry.data) continue;
      TakeVersion(result, entry.name);
      auto next = saves_.pending.Stored(entry.name, *entry.data);
      if (steps.each) steps.each(entry.name, true, std::move(next));
    }
    if (steps.answered) steps.answered(true);
  }),
                      lifetime_.Guarded([this, entries, steps](const backend::BackendError& error) {
                        OnServiceError(error);
                        for (const auto& entry : entries) {
                          if (!entry.data) continue;
                          SaveFailed(entry.name, *entry.data, error);
                          if (steps.each) steps.each(entry.name, false, std::nullopt);
                        }
                        if (steps.answered) steps.answered(false);
                      }));
}

void SaveCloudManager::TakeVersion(const backend::StoreResult& result, const std::string& name) {
  for (const auto& answered : result.entries) {
    if (answered.name == name && answered.version > 0) saves_.baseVersions[name] = answered.version;
  }
}

void SaveCloudManager::SaveFailed(const std::string& name, const std::string& data,
                                  const backend::BackendError& error) {
  if (!saves_.pending.Of(name)) return;  // the page's save was dropped meanwhile (its deletion was confirmed)
  for (const backend::ObjectConflict& conflict : error.conflicts) {
    if (conflict.name != name) continue;
    saves_.pending.Refused(name, data);
    OpenConflict(name, {conflict.code, conflict.version, conflict.data, false});
    return;
  }
  const bool wasSaved = !saves_.pending.Failing(name);
  saves_.pending.Failed(name, data);
  // Said when the page becomes unsaved, not at every further try.
  if (wasSaved) GetRuntime().Announce(dashboard::BoxManager::NotSavedText);
  if (float pause = saves_.pending.PauseOf(name); pause > 0) {
    Log::Write("Layout " + name + " is sent again in " + std::to_string(static_cast<int>(pause)) + " s");
  }
  ShowSaveState(name);
}

void SaveCloudManager::Update(float deltaTime) {
  if (account_.signOutDone) {
    account_.signOutLeft -= deltaTime;
    if (saves_.pending.Unconfirmed().empty() || account_.signOutLeft <= 0) {
      FinishSignOut();
      return;
    }
  }
  const backend::EntityKey entity = EntityKey();
  for (const PendingSaves::Document& document : saves_.pending.Due(deltaTime)) {
    // A document of another user waits for that user's next sign-in.
    if (document.entityId != entity.id) continue;
    Send(entity, {EntryFor(document.name, document.data)});
  }
  for (const PendingSaves::Document& document : saves_.pending.Unconfirmed()) {
    if (saves_.pending.Failing(document.name)) ShowSaveState(document.name);
  }
}

void SaveCloudManager::OnSaveSuccessfull(const backend::StoreResult& result) { Log::Write(result.ToString()); }

// ---------------------------------------------------------------------------------------
// Conflicts with another device

void SaveCloudManager::OpenConflict(const std::string& name, Conflict conflict) {
  Log::Write("Layout " + name + (conflict.code == "deleted" ? " was deleted" : " was changed") +
             " on another device (version " + std::to_string(conflict.version) + ")");
  saves_.pending.Hold(name);
  saves_.conflicts[name] = std::move(conflict);
  ShowNotice(name);
}

void SaveCloudManager::ShowNotice(const std::string& name) {
  auto found = saves_.conflicts.find(name);
  dashboard::BoxManager* page = DashboardOf(name);
  if (found == saves_.conflicts.end() || page == nullptr) return;
  if (found->second.code == "deleted") {
    PageNotice::Show(
        page->GetElement(), PageNotice::Kind::DeletedElsewhere, [this, name] { KeepDeletedPage(name); },
        [this, name] { RemoveDeletedPage(name); });
  } else {
    PageNotice::Show(
        page->GetElement(), PageNotice::Kind::ChangedElsewhere, [this, name] { KeepMine(name); },
        [this, name] { TakeOther(name); });
  }
  ShowSaveState(name);
}

// "Meine behalten": this layout (or this deletion) again, on the other device's version.
void SaveCloudManager::KeepMine(const std::string& name) {
  const Conflict conflict = CloseConflict(name);
  saves_.baseVersions[name] = conflict.version;
  if (conflict.fromDelete) {
    RemoveObject({backend::StoreEntry{name, std::nullopt, true}});
    return;
  }
  Resend(name);
}

// "Andere übernehmen": the page is rebuilt from the other device's document.
void SaveCloudManager::TakeOther(const std::string& name) {
  const Conflict conflict = CloseConflict(name);
  saves_.baseVersions[name] = conflict.version;
  saves_.pending.Forget(name);
  saves_.armed.erase(name);
  ShowSaveState(name);
  dashboard::BoxManager* page = DashboardOf(name);
  if (page == nullptr || !conflict.data) return;
  dashboard::CloudBoxParse parsed = dashboard::ParseCloudBox(*conflict.data);
  dashboard::RecordsDecode decoded =
      parsed.document ? dashboard::DecodeRecords(*parsed.document, dashboard::IconRule::SubstituteMissing)
                      : dashboard::RecordsDecode{};
  if (!parsed.document || !decoded.error.empty()) {
    Log::Write("Layout document " + name +
               " of the other device rejected: " + (parsed.document ? decoded.error : parsed.error));
    return;
  }
  Log::Write("Layout " + name + " taken from the other device");
  // The rebuild is no change of this device's: it stores nothing (the start guard holds
  // the save trigger while the tiles are replaced).
  const bool guarded = page->IsStarted();
  page->SetIsStarted(true);
  const std::vector<dashboard::Box*> old = page->AllManagerBoxes();
  for (dashboard::Box* box : old) {
    page->RemoveBox(box);
    GetRuntime().Destroy(box->GetElement());
  }
  page->AddLoadedBoxes(decoded.records);
  page->SetIsStarted(guarded);
}

// "Behalten": stored again as a new page of that serial number, without a base.
void SaveCloudManager::KeepDeletedPage(const std::string& name) {
  CloseConflict(name);
  saves_.baseVersions.erase(name);
  Resend(name);
}

// "Entfernen": the page goes here too; the backend has nothing more to delete.
void SaveCloudManager::RemoveDeletedPage(const std::string& name) {
  const Conflict conflict = CloseConflict(name);
  saves_.baseVersions[name] = conflict.version;
  saves_.pending.Forget(name);
  saves_.armed.erase(name);
  RemovePageNamed(name);
}

SaveCloudManager::Conflict SaveCloudManager::CloseConflict(const std::string& name) {
  Conflict conflict;
  if (auto found = saves_.conflicts.find(name); found != saves_.conflicts.end()) {
    conflict = std::move(found->second);
    saves_.conflicts.erase(found);
  }
  if (dashboard::BoxManager* page = DashboardOf(name)) PageNotice::Hide(page->GetElement());
  saves_.pending.Release(name);
  return conflict;
}

// The page's waiting document goes at the next frame, or the page's layout as it is now.
void SaveCloudManager::Resend(const std::string& name) {
  if (saves_.pending.Of(name)) {
    saves_.pending.RetryNow(name);
  } else if (dashboard::BoxManager* page = DashboardOf(name)) {
    SaveBoxLayouts(*page);
  }
  ShowSaveState(name);
}

void SaveCloudManager::ShowSaveState(const std::string& name) {
  dashboard::BoxManager* page = DashboardOf(name);
  if (page == nullptr) return;
  std::string text;
  std::function<void()> onTap;
  if (auto conflict = saves_.conflicts.find(name); conflict != saves_.conflicts.end()) {
    text = conflict->second.code == "deleted" ? PageNotice::DeletedStateText : PageNotice::ChangedStateText;
    onTap = [this, name] { ShowNotice(name); };
  } else if (saves_.pending.Failing(name)) {
    const float wait = saves_.pending.WaitLeftOf(name);
    text = saves_.pending.InFlight(name) || wait <= 0 ? std::string(PageNotice::RetryingStateText)
                                                      : PageNotice::RetryStateText(static_cast<int>(std::ceil(wait)));
    onTap = [this, name] { saves_.pending.RetryNow(name); };
  }
  const bool wasUnsaved = !PageNotice::SaveStateOf(page->GetElement()).empty();
  PageNotice::SetSaveState(page->GetElement(), text, std::move(onTap));
  if (wasUnsaved && text.empty()) Log::Write("Layout " + name + " is saved again");
}

// ---------------------------------------------------------------------------------------
// Deleting

void SaveCloudManager::RemoveObject(std::vector<backend::StoreEntry> entries) {
  if (entries.empty()) return;
  deletion_.currentRemovedPage = entries.front().name;
  // The page's waiting save stays until the deletion is confirmed, and is not sent
  // meanwhile. The deletion is based on the version last seen; a page whose store is on
  // its way is deleted once that store is answered, on the version it made (sent beside
  // it, the deletion could reach the backend first and the store make the page anew).
  std::vector<backend::StoreEntry> going;
  for (auto& entry : entries) {
    deletion_.deleting.insert(entry.name);
    saves_.pending.Hold(entry.name);
    if (saves_.pending.InFlight(entry.name)) {
      Log::Write("Page " + entry.name + " is deleted once its save is answered");
      deletion_.deferredDeletes.insert(entry.name);
      continue;
    }
    if (auto base = saves_.baseVersions.find(entry.name); base != saves_.baseVersions.end())
      entry.baseVersion = base->second;
    going.push_back(std::move(entry));
  }
  if (going.empty()) return;
  entries = std::move(going);
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; page " + deletion_.currentRemovedPage + " not deleted");
    DeleteFailed(entries, {});
    return;
  }
  client->StoreObjects(EntityKey(), entries,
                       lifetime_.Guarded([this](const backend::StoreResult& result) { OnDeleteSuccess(result); }),
                       lifetime_.Guarded([this, entries](const backend::BackendError& error) {
                         OnServiceError(error);
                         DeleteFailed(entries, error);
                       }));
}

void SaveCloudManager::SendDeferredDelete(const std::string& name) {
  if (deletion_.deferredDeletes.erase(name) == 0) return;
  deletion_.deleting.erase(name);
  RemoveObject({backend::StoreEntry{name, std::nullopt, true}});
}

// The page, its waiting save and its retry stay as they were.
void SaveCloudManager::DeleteFailed(const std::vector<backend::StoreEntry>& entries,
                                    const backend::BackendError& error) {
  for (const auto& entry : entries) {
    Log::Write("Page " + entry.name + " not deleted; it stays");
    deletion_.deleting.erase(entry.name);
    saves_.pending.Release(entry.name);
    for (const backend::ObjectConflict& conflict : error.conflicts) {
      if (conflict.name == entry.name) OpenConflict(entry.name, {conflict.code, conflict.version, conflict.data, true});
    }
  }
}

void SaveCloudManager::OnDeleteSuccess(const backend::StoreResult& result) {
  Log::Write("Delete response: " + result.ToString());
  // Each confirmation names its own pages: two deletions within one round trip each
  // remove their own page.
  for (const backend::StoreEntryResult& entry : result.entries) {
    deletion_.deleting.erase(entry.name);
    saves_.pending.Forget(entry.name);
    saves_.armed.erase(entry.name);
    saves_.conflicts.erase(entry.name);
    saves_.baseVersions[entry.name] = entry.version;
    RemovePageNamed(entry.name);
  }
  deletion_.currentRemovedPage.clear();
}

void SaveCloudManager::RemovePageNamed(const std::string& name) {
  // The page is found by its exact name: a name that merely contains another page's name
  // ("B12" holds "B1") must not take that page away.
  int index = -1;
  for (std::size_t i = 0; i < Pages::allPages.size(); ++i) {
    if (Pages::allPages[i]->LayoutName == name) index = static_cast<int>(i);
  }
  if (index < 0 || scene_.pageManager == nullptr) {
    Log::Write("Deleted object \"" + name + "\" names no page; nothing removed");
    return;
  }
  deletion_.removedDashboards.insert(Pages::allPages[static_cast<std::size_t>(index)]->BoxManager);
  scene_.pageManager->RemovePage(index);  // the registry entry goes with the page's other entries
  // The car history of the page goes with it.
  if (history::CarHistory* history = GetRuntime().GetServices().history) history->Remove(name);
  scene_.pageManager->CheckPageCount();
}

dashboard::BoxManager* SaveCloudManager::DashboardOf(const std::string& name) const {
  for (const auto& page : Pages::allPages) {
    if (page->LayoutName == name) return page->BoxManager;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Loading

void SaveCloudManager::LoadJsonPageContent() {
  if (!SignedIn()) {
    Log::Write("Pages not loaded: nobody is signed in");
    return;
  }
  SendUnsentThenLoad();
}

void SaveCloudManager::SendUnsentThenLoad() {
  std::vector<PendingSaves::Document> unsent;
  const std::string entityId = EntityKey().id;
  account_.signedInEntity = entityId;
  saves_.baseVersions.clear();
  saves_.conflicts.clear();
  if (!account_.unsentFolder.empty()) {
    auto read = UnsentDocuments(UnsentFolderIn(account_.unsentFolder)).Read(entityId);
    if (!read) Log::Write("Unsent layouts not read: " + read.Error().message);
    unsent = std::move(read).ValueOr(std::vector<PendingSaves::Document>());
  }
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (unsent.empty() || client == nullptr) {
    ReadObjects();
    return;
  }
  // Each document is stored before the read is sent: only answered calls have an order.
  auto waiting = std::make_shared<std::size_t>(unsent.size());
  SaveSteps steps;
  // What waits next for a page is sent by the edits after the pages are loaded.
  steps.answered = lifetime_.Guarded([this, waiting](bool) {
    if (--*waiting == 0) ReadObjects();
  });
  const backend::EntityKey entity = EntityKey();
  for (const PendingSaves::Document& document : unsent) {
    Log::Write("Sending the layout " + document.name + " kept from the last run");
    if (document.baseVersion) saves_.baseVersions[document.name] = *document.baseVersion;
    saves_.pending.Want(document);
    StoreDocuments(*client, entity, {EntryFor(document.name, document.data)}, steps);
  }
}

void SaveCloudManager::ReadObjects() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; pages not loaded");
    return;
  }
  client->ReadObjects(EntityKey(),
                      lifetime_.Guarded([this](const backend::ObjectList& objects) { OnLoadData(objects); }),
                      lifetime_.Guarded([this](const backend::BackendError& error) { OnServiceError(error); }));
}

void SaveCloudManager::OnLoadData(const backend::ObjectList& objects) {
  if (scene_.pageManager == nullptr) {
    Log::Write("No page manager; pages not loaded");
    return;
  }
  loader_.jsonBoxes.clear();
  loader_.jsonKeys.clear();
  for (const backend::StoredObject& object : objects) {
    const auto& known = scene_.pageManager->SerialNumbers();
    if (std::find(known.begin(), known.end(), object.name) != known.end()) continue;
    // A page whose layout kept from the last run was refused shows that layout, the one
    // its user made; the notice offers the other device's.
    const auto kept = saves_.conflicts.count(object.name) > 0 ? saves_.pending.Of(object.name) : std::nullopt;
    dashboard::CloudBoxParse parsed = dashboard::ParseCloudBox(kept ? kept->data : object.data);
    if (!parsed.document) {
      Log::Write("Layout document " + object.name + " rejected: " + parsed.error);
      continue;
    }
    // A page in conflict keeps the base its unsent layout was made on, so that it is not
    // stored over the other device's change without a word.
    if (saves_.conflicts.count(object.name) == 0) saves_.baseVersions[object.name] = object.version;
    loader_.jsonBoxes.push_back(std::move(*parsed.document));
    loader_.jsonKeys.push_back(object.name);
    scene_.pageManager->AddSerialNumber(object.name);
  }
  // A layout kept from the last run whose page was deleted on another device meanwhile
  // comes back here with the notice, so that it goes only with the user's word.
  for (const auto& [name, conflict] : saves_.conflicts) {
    if (conflict.code != "deleted" ||
        std::find(loader_.jsonKeys.begin(), loader_.jsonKeys.end(), name) != loader_.jsonKeys.end())
      continue;
    const auto document = saves_.pending.Of(name);
    dashboard::CloudBoxParse parsed = document ? dashboard::ParseCloudBox(document->data) : dashboard::CloudBoxParse{};
    if (!parsed.document) continue;
    loader_.jsonBoxes.push_back(std::move(*parsed.document));
    loader_.jsonKeys.push_back(name);
    scene_.pageManager->AddSerialNumber(name);
  }
  for (std::size_t i = 0; i < loader_.jsonBoxes.size(); ++i)
    InitializeLoadedBoxes(loader_.jsonBoxes[i], loader_.jsonKeys[i]);
  scene_.pageManager->CheckPageCount();
  if (!Pages::allPages.empty()) scene_.pageManager->SlidePageIn(0);
  for (const auto& [name, conflict] : saves_.conflicts) ShowNotice(name);
}

void SaveCloudManager::InitializeLoadedBoxes(const dashboard::CloudBox& boxes, const std::string& layoutName) {
  loader_.tempList.clear();
  dashboard::RecordsDecode decoded = dashboard::DecodeRecords(boxes, dashboard::IconRule::SubstituteMissing);
  if (!decoded.error.empty()) {
    Log::Write("Layout document " + layoutName + " rejected: " + decoded.error);
    if (scene_.pageManager != nullptr) scene_.pageManager->Strip().DropPendingSerialNumber(layoutName);
    return;
  }
  for (std::size_t i = 0; i < decoded.substitutedIcons; ++i) Log::Write("Not an icon");
  loader_.tempList = std::move(decoded.records);
  // Without a page manager the page would sit in the registry with no dashboard and
  // shift every later index, so it is not registered at all.
  if (scene_.pageManager == nullptr) {
    Log::Write("No page manager; page " + layoutName + " not added");
    return;
  }
  scene_.pageManager->AddPage(Page::Create(loader_.tempList, layoutName), true);
}

// ---------------------------------------------------------------------------------------
// Errors, the leaderboard, the state kept at quit

void SaveCloudManager::OnServiceError(const backend::BackendError& error) {
  Log::Write("Error On Load Data " + error.ToString());
}

void SaveCloudManager::GetLeaderboard() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; leaderboard not read");
    return;
  }
  client->ReadLeaderboard(
      LeaderboardStatistic, LeaderboardStart, LeaderboardMaxCount,
      lifetime_.Guarded([this](const std::vector<backend::LeaderboardEntry>& entries) { OnGotLeaderboard(entries); }),
      lifetime_.Guarded([this](const backend::BackendError& error) {
        OnServiceError(error);
        TellOnLeaderboard(score::Leaderboard::ReadFailedText);
      }));
}

void SaveCloudManager::SetLeaderboard() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; score not posted");
    return;
  }
  // The signed-in user's own character, with the total score the demo driver published.
  client->UpdateCharacterStatistics(EntityKey().id, {{LeaderboardStatistic, score::Test::Published().totalScore}},
                                    lifetime_.Guarded([this] { OnPostData(); }),
                                    lifetime_.Guarded([this](const backend::BackendError& error) {
                                      OnServiceError(error);
                                      TellOnLeaderboard(score::Leaderboard::PostFailedText);
                                    }));
}

void SaveCloudManager::OnGotLeaderboard(const std::vector<backend::LeaderboardEntry>& entries) {
  for (const backend::LeaderboardEntry& entry : entries) Log::Write(std::to_string(entry.value));
  // The score panel is optional; without one the values go to the log only.
  if (auto* board = GetRuntime().FindComponent<score::Leaderboard>()) {
    std::vector<score::LeaderboardRow> rows;
    for (const backend::LeaderboardEntry& entry : entries) rows.push_back({entry.position, entry.value});
    board->Show(rows);
  }
}

void SaveCloudManager::OnPostData() {
  Log::Write("Score posted");
  TellOnLeaderboard(score::Leaderboard::PostedText);
}

void SaveCloudManager::TellOnLeaderboard(const char* text) {
  if (auto* board = GetRuntime().FindComponent<score::Leaderboard>()) board->Tell(text);
}

void SaveCloudManager::KeepUnsent() {
  if (account_.unsentKept) return;
  account_.unsentKept = true;
  if (account_.unsentFolder.empty() || account_.signedInEntity.empty()) return;
  // Every document not confirmed, and every change whose save has not fired yet, with
  // the version it is based on.
  std::map<std::string, PendingSaves::Document> mine;
  for (const auto& document : saves_.pending.Unconfirmed()) {
    if (document.entityId == account_.signedInEntity) mine[document.name] = document;
  }
  for (const auto& [name, data] : saves_.armed) mine[name] = {account_.signedInEntity, name, data};
  std::vector<PendingSaves::Document> kept;
  for (auto& [name, document] : mine) {
    document.baseVersion.reset();
    if (auto base = saves_.baseVersions.find(name); base != saves_.baseVersions.end())
      document.baseVersion = base->second;
    kept.push_back(std::move(document));
  }
  UnsentDocuments unsent(UnsentFolderIn(account_.unsentFolder));
  if (const auto written = unsent.Keep(account_.signedInEntity, kept); !written) {
    Log::Write("Unsent layouts not kept: " + written.Error().message);
  } else if (!kept.empty()) {
    Log::Write("Kept " + std::to_string(kept.size()) + " unsent layout(s) for the next sign-in");
  }
}

// ---------------------------------------------------------------------------------------
// Signing out

void SaveCloudManager::SignOut(std::function<void()> done) {
  account_.signOutDone = done ? std::move(done) : [] {};
  account_.signOutLeft = SignOutWaitSeconds;
  std::map<std::string, std::string> waiting;
  waiting.swap(saves_.armed);
  for (auto& [name, data] : waiting) {
    backend::StoreEntry entry;
    entry.name = name;
    entry.data = std::move(data);
    SaveJson({std::move(entry)});
  }
  for (const PendingSaves::Document& document : saves_.pending.Unconfirmed()) saves_.pending.RetryNow(document.name);
}

void SaveCloudManager::FinishSignOut() {
  std::function<void()> done = std::move(account_.signOutDone);
  account_.signOutDone = nullptr;
  account_.unsentKept = false;
  KeepUnsent();
  account_.unsentKept = false;  // the next account's documents are kept at quit too
  LeaveAccount(false);
  Log::Write("Signed out");
  done();
}

void SaveCloudManager::ForgetAccount() {
  account_.signOutDone = nullptr;
  if (!account_.unsentFolder.empty() && !account_.signedInEntity.empty()) {
    if (const auto removed = UnsentDocuments(UnsentFolderIn(account_.unsentFolder)).Keep(account_.signedInEntity, {});
        !removed) {
      Log::Write("Unsent layouts of the deleted account not removed: " + removed.Error().message);
    }
  }
  LeaveAccount(true);
}

void SaveCloudManager::LeaveAccount(bool dropHistory) {
  history::CarHistory* history = dropHistory ? GetRuntime().GetServices().history : nullptr;
  if (scene_.pageManager != nullptr) {
    for (std::size_t i = Pages::allPages.size(); i-- > 0;) {
      deletion_.removedDashboards.insert(Pages::allPages[i]->BoxManager);
      const std::string name = Pages::allPages[i]->LayoutName;
      scene_.pageManager->RemovePage(static_cast<int>(i));
      if (history != nullptr) history->Remove(name);
    }
    scene_.pageManager->CheckPageCount();
  }
  saves_.pending = PendingSaves();
  saves_.armed.clear();
  saves_.baseVersions.clear();
  saves_.conflicts.clear();
  deletion_.deleting.clear();
  deletion_.deferredDeletes.clear();
  deletion_.currentRemovedPage.clear();
  account_.signedInEntity.clear();
}

}  // namespace vornik::pages
