#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Component.h"

namespace vornik::dashboard {
class BoxManager;
}

namespace vornik::pages {

class PageManager;

// Cloud storage of the pages' layout documents: encodes a dashboard into its document
// and stores it as the backend object named by the page's serial number, and rebuilds a
// page from a decoded document.
//
// It hears of every dashboard the page strip adds and subscribes to the dashboard's
// OnSaveWanted and OnPageRemovalWanted, so a dashboard stores its layout and asks for its
// page's removal without knowing who does it. A page goes only once the backend has
// confirmed the deletion of its object (OnDeleteSuccess).
class SaveCloudManager : public ui::Component {
 public:
  // Finds the page manager and watches the dashboards its strip adds.
  void Awake() override;

  // Stores the dashboard's layout whenever its save trigger fires and deletes its page's
  // object when the dashboard asks for it.
  void Watch(dashboard::BoxManager& boxManager);

  // Encodes the dashboard's tiles (layout order) and hands the text to SaveJson as one
  // store entry named by the dashboard's layout name.
  void SaveBoxLayouts(dashboard::BoxManager& boxManager);
  // Sends one store request with the signed-in entity and the entries.
  void SaveJson(std::vector<backend::StoreEntry> entries);
  // Decodes the document's tiles into tempList and adds them as a loaded page. A document
  // that cannot be turned into tiles is rejected as a whole with one log line.
  void InitializeLoadedBoxes(const dashboard::CloudBox& boxes, const std::string& layoutName);

  // Sends one store request that deletes the entries' objects; remembers the first
  // entry's name in currentRemovedPage. An empty list sends nothing.
  void RemoveObject(std::vector<backend::StoreEntry> entries);

  void OnSaveSuccessfull(const backend::StoreResult& result);
  // The deletion is confirmed: the page whose LayoutName is currentRemovedPage goes and
  // page 0 (or the add slide) comes into view. A confirmation that names no page changes
  // nothing.
  void OnDeleteSuccess(const backend::StoreResult& result);
  void OnServiceError(const backend::BackendError& error);

  // The signed-in user's entity key, sent with every object request.
  const backend::EntityKey& EntityKey() const { return entityKey; }
  void SetEntityKey(backend::EntityKey key) { entityKey = std::move(key); }

  PageManager* pageManager = nullptr;
  std::string currentRemovedPage;  // the object whose deletion was asked for last
  dashboard::CloudBox cloudBoxes;  // the document written last
  std::vector<std::shared_ptr<dashboard::BoxLoaded>> tempList;

 private:
  backend::EntityKey entityKey;
};

}  // namespace vornik::pages
