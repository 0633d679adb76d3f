#include "pages/SaveCloudManager.h"

#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "pages/Page.h"
#include "pages/PageManager.h"
#include "pages/Pages.h"
#include "platform/log/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"

namespace vornik::pages {

void SaveCloudManager::Awake() {
  pageManager = GetRuntime().FindComponent<PageManager>();
  if (pageManager != nullptr) {
    pageManager->Strip().OnPageAdded.Add([this](const PageSlot& slot) { Watch(*slot.dashboard); });
  }
}

void SaveCloudManager::Watch(dashboard::BoxManager& boxManager) {
  boxManager.OnSaveWanted.Add([this](dashboard::BoxManager& wanting) { SaveBoxLayouts(wanting); });
  boxManager.OnPageRemovalWanted.Add(
      [this](const std::vector<backend::StoreEntry>& entries) { RemoveObject(entries); });
}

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
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; layout not stored");
    return;
  }
  client->StoreObjects(
      entityKey, entries, [this](const backend::StoreResult& result) { OnSaveSuccessfull(result); },
      [this](const backend::BackendError& error) { OnServiceError(error); });
}

void SaveCloudManager::RemoveObject(std::vector<backend::StoreEntry> entries) {
  if (entries.empty()) return;
  currentRemovedPage = entries.front().name;
  backend::BackendClient* client = GetRuntime().GetServices().backend;
  if (client == nullptr) {
    Log::Write("No backend client; page " + currentRemovedPage + " not deleted");
    return;
  }
  client->StoreObjects(
      entityKey, entries, [this](const backend::StoreResult& result) { OnDeleteSuccess(result); },
      [this](const backend::BackendError& error) { OnServiceError(error); });
}

// The page is found by its exact name: a name that merely contains another page's name
// ("B12" holds "B1") must not take that page away.
void SaveCloudManager::OnDeleteSuccess(const backend::StoreResult& result) {
  Log::Write("Delete response: " + result.ToString());
  int index = -1;
  for (std::size_t i = 0; i < Pages::allPages.size(); ++i) {
    if (Pages::allPages[i]->LayoutName == currentRemovedPage) index = static_cast<int>(i);
  }
  if (index < 0 || pageManager == nullptr) {
    Log::Write("Deleted object \"" + currentRemovedPage + "\" names no page; nothing removed");
    return;
  }
  pageManager->RemovePage(index);
  currentRemovedPage.clear();
  pageManager->CheckPageCount();
}

void SaveCloudManager::OnSaveSuccessfull(const backend::StoreResult& result) { Log::Write(result.ToString()); }

void SaveCloudManager::OnServiceError(const backend::BackendError& error) {
  Log::Write("Error On Load Data " + error.ToString());
}

void SaveCloudManager::InitializeLoadedBoxes(const dashboard::CloudBox& boxes, const std::string& layoutName) {
  tempList.clear();
  dashboard::RecordsDecode decoded = dashboard::DecodeRecords(boxes, dashboard::IconRule::SubstituteMissing);
  if (!decoded.error.empty()) {
    Log::Write("Layout document " + layoutName + " rejected: " + decoded.error);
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

}  // namespace vornik::pages
