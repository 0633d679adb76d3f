// Removing a page: the dashboard's delete confirmation asks cloud storage to delete the
// page's object, and the page goes only once the backend has confirmed the deletion.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dashboard/Box.h"
#include "pages/MainScreenFixture.h"
#include "platform/history/SqliteCarHistory.h"
#include "platform/log/Log.h"
#include "support/ScratchFolder.h"

namespace vornik::pages {
namespace {

using testing::MainScreenTest;

class PageRemoval : public MainScreenTest {
 protected:
  void TearDown() override {
    dashboard::Box::edit = false;
    MainScreenTest::TearDown();
  }

  SaveCloudManager& Storage() { return *runtime->FindComponent<SaveCloudManager>(); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& page : Pages::allPages) names.push_back(page->LayoutName);
    return names;
  }

  // A page as a load from the backend adds it, without checking its number.
  void AddLoadedPage(const std::string& serial) {
    manager->AddSerialNumber(serial);
    manager->AddPage(Page::Create({}, serial), true);
  }
};

TEST_F(PageRemoval, TheConfirmationDeletesThePagesObjectAndThePageGoesWhenTheBackendConfirms) {
  for (const char* serial : {"AAA111", "BBB222", "CCC333"}) AddProduct(serial);
  ExpectStrip(2);
  const std::string page = "pageParent/Page_CCC333/";
  Tap(page + "headerRow/editButton");
  ASSERT_TRUE(dashboard::Box::edit);
  const std::size_t storesBefore = backend.storeCalls.size();

  // Asked and cancelled: nothing is sent.
  Tap(page + "editControls/deleteButton");
  ASSERT_TRUE(At(page + "deleteConfirm").ActiveSelf());
  EXPECT_EQ(At(page + "deleteConfirm/card/question").GetText()->GetText(), "Seite wirklich löschen?");
  EXPECT_EQ(At(page + "deleteConfirm/card/deleteConfirmSerial").GetText()->GetText(), "Seriennummer CCC333");
  EXPECT_EQ(At(page + "deleteConfirm/card/confirmDeleteButton/Label").GetText()->GetText(), "Löschen");
  EXPECT_EQ(At(page + "deleteConfirm/card/cancelDeleteButton/Label").GetText()->GetText(), "Abbrechen");
  Tap(page + "deleteConfirm/card/cancelDeleteButton");
  EXPECT_FALSE(At(page + "deleteConfirm").ActiveSelf());
  EXPECT_EQ(backend.storeCalls.size(), storesBefore);

  // Asked and confirmed: one delete entry for the page's object; the page stays until
  // the backend answers.
  LogCapture log;
  Tap(page + "editControls/deleteButton");
  Tap(page + "deleteConfirm/card/confirmDeleteButton");
  ASSERT_EQ(backend.storeCalls.size(), storesBefore + 1);
  const auto& call = backend.storeCalls.back();
  ASSERT_EQ(call.entries.size(), 1u);
  EXPECT_EQ(call.entries[0].name, "CCC333");
  EXPECT_TRUE(call.entries[0].deleteFlag);
  EXPECT_FALSE(call.entries[0].data.has_value());
  EXPECT_EQ(Storage().currentRemovedPage(), "CCC333");
  EXPECT_FALSE(dashboard::Box::edit);  // the page's edit mode ended with the request
  EXPECT_EQ(Names(), (std::vector<std::string>{"AAA111", "BBB222", "CCC333"}));

  Frames(1);  // the backend's confirmation arrives
  EXPECT_TRUE(log.Contains("Delete response: [CCC333: ok (deleted)]"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"AAA111", "BBB222"}));
  EXPECT_EQ(Storage().currentRemovedPage(), "");
  Settle();
  ExpectAligned();
  ExpectStrip(0);
}

TEST_F(PageRemoval, AFailedDeletionKeepsThePage) {
  AddProduct("KEEP01");
  backend.failStores = true;
  LogCapture log;
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  Frames(1);
  EXPECT_EQ(log.Count("Error On Load Data service error 503 unavailable: down"), 1u) << log.Lines().back();
  EXPECT_EQ(Names(), (std::vector<std::string>{"KEEP01"}));
  EXPECT_EQ(Storage().currentRemovedPage(), "KEEP01");
  ExpectAligned();
}

TEST_F(PageRemoval, ThePageOfExactlyTheDeletedNameGoes) {
  // Loaded in this order, "B1" stands behind "B12", whose name contains it.
  AddLoadedPage("B12");
  AddLoadedPage("B1");
  ASSERT_EQ(Names(), (std::vector<std::string>{"B12", "B1"}));
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  Frames(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B1"}));
  ExpectAligned();
}

// The car history of the deleted page goes with it, the other page's stays: on the real
// history file.
TEST_F(PageRemoval, TheDeletedPagesHistoryGoesWithIt) {
  vornik::testing::ScratchFolder folder{"vornik-removal-history"};
  history::SqliteCarHistoryOptions options;
  options.path = folder / "history.sqlite";
  history::SqliteCarHistory store(options);
  runtime->GetServices().history = &store;
  const ui::Runtime::PollerId poller = runtime->AddPoller([&store] { store.Poll(); });
  AddLoadedPage("B12");
  AddLoadedPage("B1");
  for (const char* serial : {"B12", "B1"}) store.Record(serial, 1'798'957'091'000, {450, 0, 48, 11, 21, 86033, 0});
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  Frames(1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"B1"}));
  std::map<std::string, std::size_t> kept;
  for (const char* serial : {"B12", "B1"}) {
    store.Load(serial, 0, INT64_MAX, [&kept, serial](history::HistoryLoad load) {
      kept[serial] = load.ValueOr(std::vector<history::HistoryRow>()).size();
    });
  }
  store.WaitUntilWritten();
  Frames(1);
  EXPECT_EQ(kept, (std::map<std::string, std::size_t>{{"B12", 0}, {"B1", 1}}));
  runtime->GetServices().history = nullptr;
  runtime->RemovePoller(poller);
}

TEST_F(PageRemoval, ASecondConfirmationForTheSamePageChangesNothing) {
  AddProduct("TWICE1");
  AddProduct("OTHER2");
  dashboard::BoxManager& twice = *dashboard::BoxManager::allBoxManagers[0];
  twice.RemovePage();
  twice.RemovePage();  // asked again before the first answer
  LogCapture log;
  Frames(1);
  EXPECT_EQ(log.Count("Deleted object \"TWICE1\" names no page; nothing removed"), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"OTHER2"}));
  ExpectAligned();
}

TEST_F(PageRemoval, DeletingTheOnlyPageEndsOnTheAddSlide) {
  AddProduct("ONLY01");
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  Frames(1);
  Settle();
  EXPECT_TRUE(Pages::allPages.empty());
  EXPECT_TRUE(manager->serialNumbers.empty());
  ExpectStrip(-1);
  EXPECT_TRUE(manager->GetParts().addPageButton->Interactable());
}

}  // namespace
}  // namespace vornik::pages
