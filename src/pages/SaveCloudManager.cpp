#include "pages/SaveCloudManager.h"

#include <algorithm>
#include <filesystem>

#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "pages/Page.h"
#include "pages/PageManager.h"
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
  unsentFolder = GetRuntime().GetServices().stateFolder;
  pageManager = GetRuntime().FindComponent<PageManager>();
  if (pageManager != nullptr) {
    pageManager->Strip().OnPageAdded.Add([this](const PageSlot& slot) { Watch(*slot.dashboard); });
  }
}

void SaveCloudManager::OnDestroy() { KeepUnsent(); }

void SaveCloudManager::Watch(dashboard::BoxManager& boxManager) {
  boxManager.OnSaveWanted.Add([this](dashboard::BoxManager& wanting) { SaveBoxLayouts(wanting); });
  boxManager.OnPageRemovalWanted.Add(
      [this](const std::vector<backend::StoreEntry>& entries) { RemoveObject(entries); });
}

backend::EntityKey SaveCloudManager::EntityKey() {
  if (login == nullptr) login = GetRuntime().FindComponent<account::LoginManager>();
  if (login == nullptr) return {};
  return {login->entityId, login->entityType};
}

bool SaveCloudManager::SignedIn() { return !EntityKey().id.empty(); }

// ---------------------------------------------------------------------------------------
// Saving

void SaveCloudManager::SaveBoxLayouts(dashboard::BoxManager& boxManager) {
  cloudBoxes = dashboard::CloudBox{};
  for (const dashboard::Box* box : boxManager.AllManagerBoxes()) {
    // A document holds at most MaxTilesPerPage tiles, so that it reads back.
    if (!dashboard::AppendTile(cloudBoxes, box->BoxName(), box->Width(), box->Height(), box->SpritePath(),
                               box->BoxDataArray(), box->TypeInt(), box->ColorInt())) {
      Log::Write("Layout of " + boxManager.BoxManagerLayoutName() + " has more than " +
                 std::to_string(dashboard::MaxTilesPerPage) + " tiles; the first " +
                 std::to_string(dashboard::MaxTilesPerPage) + " are saved");
      break;
    }
    Log::Write("Save Icon " + std::to_string(cloudBoxes.icons.back()));
  }
  backend::StoreEntry entry;
  entry.name = boxManager.BoxManagerLayoutName();
  entry.data = dashboard::ToCompactJson(cloudBoxes);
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
  for (const auto& entry : entries) {
    if (!entry.deleteFlag && entry.data) pending.Sent({entity.id, entry.name, *entry.data});
  }
  Send(entity, std::move(entries));
}

void SaveCloudManager::Send(const backend::EntityKey& entity, std::vector<backend::StoreEntry> entries) {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; layout not stored");
    for (const auto& entry : entries) {
      if (entry.data) pending.Failed(entry.name, *entry.data);
    }
    GetRuntime().Announce(dashboard::BoxManager::NotSavedText);
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    if (entry.data) names.push_back(entry.name);
  }
  StoreDocuments(*client, entity, std::move(entries), [this, names](bool stored) {
    GetRuntime().Announce(stored ? dashboard::BoxManager::SavedText : dashboard::BoxManager::NotSavedText);
    if (stored) return;
    for (const auto& name : names) {
      if (float pause = pending.PauseOf(name); pause > 0) {
        Log::Write("Layout " + name + " is sent again in " + std::to_string(static_cast<int>(pause)) + " s");
      }
    }
  });
}

void SaveCloudManager::StoreDocuments(backend::BackendClient& client, const backend::EntityKey& entity,
                                      std::vector<backend::StoreEntry> entries,
                                      std::function<void(bool stored)> answered) {
  client.StoreObjects(
      entity, entries,
      lifetime_.Guarded([this, entries, answered](const backend::StoreResult& result) {
        for (const auto& entry : entries) {
          if (entry.data) pending.Stored(entry.name, *entry.data);
        }
        OnSaveSuccessfull(result);
        answered(true);
      }),
      lifetime_.Guarded([this, entries, answered](const backend::BackendError& error) {
        OnServiceError(error);
        for (const auto& entry : entries) {
          if (entry.data) pending.Failed(entry.name, *entry.data);
        }
        answered(false);
      }));
}

void SaveCloudManager::Update(float deltaTime) {
  const backend::EntityKey entity = EntityKey();
  for (const PendingSaves::Document& document : pending.Due(deltaTime)) {
    // A document of another user waits for that user's next sign-in (there is no
    // sign-out today, so this does not happen).
    if (document.entityId != entity.id) continue;
    backend::StoreEntry entry;
    entry.name = document.name;
    entry.data = document.data;
    Send(entity, {std::move(entry)});
  }
}

void SaveCloudManager::OnSaveSuccessfull(const backend::StoreResult& result) { Log::Write(result.ToString()); }

// ---------------------------------------------------------------------------------------
// Deleting

void SaveCloudManager::RemoveObject(std::vector<backend::StoreEntry> entries) {
  if (entries.empty()) return;
  currentRemovedPage = entries.front().name;
  // A waiting save of a page that goes must not bring its object back.
  for (const auto& entry : entries) pending.Forget(entry.name);
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; page " + currentRemovedPage + " not deleted");
    return;
  }
  client->StoreObjects(
      EntityKey(), entries, lifetime_.Guarded([this](const backend::StoreResult& result) { OnDeleteSuccess(result); }),
      lifetime_.Guarded([this](const backend::BackendError& error) { OnServiceError(error); }));
}

void SaveCloudManager::OnDeleteSuccess(const backend::StoreResult& result) {
  Log::Write("Delete response: " + result.ToString());
  // The page is found by its exact name: a name that merely contains another page's name
  // ("B12" holds "B1") must not take that page away.
  int index = -1;
  for (std::size_t i = 0; i < Pages::allPages.size(); ++i) {
    if (Pages::allPages[i]->LayoutName == currentRemovedPage) index = static_cast<int>(i);
  }
  if (index < 0 || pageManager == nullptr) {
    Log::Write("Deleted object \"" + currentRemovedPage + "\" names no page; nothing removed");
    return;
  }
  pageManager->RemovePage(index);  // the registry entry goes with the page's other entries
  // The car history of the page goes with it.
  if (history::CarHistory* history = GetRuntime().GetServices().history) history->Remove(currentRemovedPage);
  currentRemovedPage.clear();
  pageManager->CheckPageCount();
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
  signedInEntity = entityId;
  if (!unsentFolder.empty()) {
    auto read = UnsentDocuments(UnsentFolderIn(unsentFolder)).Read(entityId);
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
  auto oneAnswered = lifetime_.Guarded([this, waiting](bool) {
    if (--*waiting == 0) ReadObjects();
  });
  const backend::EntityKey entity = EntityKey();
  for (const PendingSaves::Document& document : unsent) {
    Log::Write("Sending the layout " + document.name + " kept from the last run");
    pending.Sent(document);
    backend::StoreEntry entry;
    entry.name = document.name;
    entry.data = document.data;
    StoreDocuments(*client, entity, {std::move(entry)}, oneAnswered);
  }
}

void SaveCloudManager::ReadObjects() {
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; pages not loaded");
    return;
  }
  client->ReadObjects(EntityKey(), lifetime_.Guarded([this](const backend::ObjectList& objects) { OnLoadData(objects); }),
                      lifetime_.Guarded([this](const backend::BackendError& error) { OnServiceError(error); }));
}

void SaveCloudManager::OnLoadData(const backend::ObjectList& objects) {
  if (pageManager == nullptr) {
    Log::Write("No page manager; pages not loaded");
    return;
  }
  jsonBoxes.clear();
  jsonKeys.clear();
  for (const backend::StoredObject& object : objects) {
    const auto& known = pageManager->SerialNumbers();
    if (std::find(known.begin(), known.end(), object.name) != known.end()) continue;
    dashboard::CloudBoxParse parsed = dashboard::ParseCloudBox(object.data);
    if (!parsed.document) {
      Log::Write("Layout document " + object.name + " rejected: " + parsed.error);
      continue;
    }
    jsonBoxes.push_back(std::move(*parsed.document));
    jsonKeys.push_back(object.name);
    pageManager->AddSerialNumber(object.name);
  }
  for (std::size_t i = 0; i < jsonBoxes.size(); ++i) InitializeLoadedBoxes(jsonBoxes[i], jsonKeys[i]);
  pageManager->CheckPageCount();
  if (!Pages::allPages.empty()) pageManager->SlidePageIn(0);
}

void SaveCloudManager::InitializeLoadedBoxes(const dashboard::CloudBox& boxes, const std::string& layoutName) {
  tempList.clear();
  dashboard::RecordsDecode decoded = dashboard::DecodeRecords(boxes, dashboard::IconRule::SubstituteMissing);
  if (!decoded.error.empty()) {
    Log::Write("Layout document " + layoutName + " rejected: " + decoded.error);
    if (pageManager != nullptr) pageManager->Strip().DropPendingSerialNumber(layoutName);
    return;
  }
  for (std::size_t i = 0; i < decoded.substitutedIcons; ++i) Log::Write("Not an icon");
  tempList = std::move(decoded.records);
  // Without a page manager the page would sit in the registry with no dashboard and
  // shift every later index, so it is not registered at all.
  if (pageManager == nullptr) {
    Log::Write("No page manager; page " + layoutName + " not added");
    return;
  }
  pageManager->AddPage(Page::Create(tempList, layoutName), true);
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
  if (unsentKept) return;
  unsentKept = true;
  if (unsentFolder.empty() || signedInEntity.empty()) return;
  std::vector<PendingSaves::Document> mine;
  for (const auto& document : pending.Unconfirmed()) {
    if (document.entityId == signedInEntity) mine.push_back(document);
  }
  UnsentDocuments unsent(UnsentFolderIn(unsentFolder));
  if (const auto kept = unsent.Keep(signedInEntity, mine); !kept) {
    Log::Write("Unsent layouts not kept: " + kept.Error().message);
  } else if (!mine.empty()) {
    Log::Write("Kept " + std::to_string(mine.size()) + " unsent layout(s) for the next sign-in");
  }
}

}  // namespace vornik::pages
