// Keeping the product pages: adding, creating from the standard layout, the five-page
// limit, removing, and the index alignment of every page list.

#include "dashboard/Box.h"
#include "dashboard/LayoutDocument.h"
#include "MainScreenFixture.h"
#include "platform/log/Log.h"
#include "support/SignedInUser.h"

namespace vornik::pages::testing {
namespace {

constexpr const char* Invite = "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen.";
constexpr const char* Limit = "Du hast die maximale Anzahl an verfügbaren Produkten erreicht. (5)";

using PageKeeping = MainScreenTest;

TEST_F(PageKeeping, EmptyStartShowsTheAddSlideWithTheInvitation) {
  manager->CheckPageCount();
  Settle();
  ExpectStrip(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Invite);
  EXPECT_TRUE(manager->GetParts().addPageButton->Interactable());
}

TEST_F(PageKeeping, FivePagesReachTheLimitAndAFurtherCreateChangesNothing) {
  const std::vector<std::string> serials = {"A100", "B200", "C300", "D400", "E500"};
  for (std::size_t n = 0; n < serials.size(); ++n) {
    SCOPED_TRACE(serials[n]);
    AddProduct(serials[n]);
    ExpectAligned();
    ExpectStrip(static_cast<int>(n));
    // Every created page starts with the six tiles of the standard layout.
    EXPECT_EQ(dashboard::BoxManager::allBoxManagers.back()->AllManagerBoxes().size(), 6u);
    EXPECT_FALSE(dashboard::BoxManager::allBoxManagers.back()->IsStarted());
  }
  EXPECT_EQ(manager->serialNumbers, serials);

  Tap("toggleGroup/addPage_Toggle");
  Settle();
  ExpectStrip(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Limit);
  EXPECT_FALSE(manager->GetParts().addPageButton->Interactable());

  // At the limit the panel cannot be reached by the plus button, and a direct call of
  // CreatePage neither adds a page nor touches the lists or the panel.
  Tap("addSlide/addPageButton");
  Settle();
  EXPECT_FALSE(manager->isOpen());
  manager->SetCurrentSerialNumber("F600");
  LogCapture log;
  manager->CreatePage();
  Settle();
  ExpectAligned();
  EXPECT_EQ(manager->allPageViews.size(), 5u);
  EXPECT_EQ(manager->serialNumbers, serials);
  EXPECT_FALSE(manager->isOpen());
  EXPECT_FALSE(manager->isClose());
  EXPECT_FALSE(log.Contains("Add SN: F600"));
  EXPECT_FALSE(log.Contains("Create page with serial: F600"));
  ExpectStrip(-1);
}

TEST_F(PageKeeping, RemovingAPageAtTheLimitInvitesAnotherProductAgain) {
  const std::vector<std::string> serials = {"L1", "L2", "L3", "L4", "L5"};
  for (const auto& serial : serials) AddProduct(serial);
  Tap("toggleGroup/addPage_Toggle");
  Settle();
  ASSERT_EQ(manager->GetParts().pageMaxInfo->GetText(), Limit);
  ASSERT_FALSE(manager->GetParts().addPageButton->Interactable());

  manager->RemovePage(2);
  manager->CheckPageCount();
  Settle();
  ExpectAligned();
  EXPECT_EQ(manager->serialNumbers, (std::vector<std::string>{"L1", "L2", "L4", "L5"}));
  ExpectStrip(0);
  // Pages are left, so the removal itself does not bring the add slide in.
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Limit);

  Tap("toggleGroup/addPage_Toggle");
  Settle();
  ExpectStrip(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Invite);
  EXPECT_TRUE(manager->GetParts().addPageButton->Interactable());

  // The freed place takes a new product, which is the limit again.
  AddProduct("L6");
  ExpectAligned();
  ExpectStrip(4);
  EXPECT_EQ(manager->serialNumbers, (std::vector<std::string>{"L1", "L2", "L4", "L5", "L6"}));
  Tap("toggleGroup/addPage_Toggle");
  Settle();
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Limit);
  EXPECT_FALSE(manager->GetParts().addPageButton->Interactable());
}

TEST_F(PageKeeping, CreatingWritesItsLogLinesAndDoesNotRepeatAKnownSerial) {
  // The loader collects the stored names before it builds their pages.
  manager->AddSerialNumber("KNOWN1");
  manager->SetCurrentSerialNumber("KNOWN1");
  manager->SetIsOpen(true);  // as after the plus button
  LogCapture log;
  manager->CreatePage();
  Settle();
  EXPECT_EQ(manager->serialNumbers, std::vector<std::string>{"KNOWN1"});
  EXPECT_FALSE(log.Contains("Add SN: KNOWN1"));
  EXPECT_TRUE(log.Contains("Create page with serial: KNOWN1"));
  ExpectAligned();

  manager->SetCurrentSerialNumber("NEW2");
  manager->SetIsOpen(true);
  manager->CreatePage();
  Settle();
  EXPECT_TRUE(log.Contains("Add SN: NEW2"));
  EXPECT_EQ(log.Count("Add SN: NEW2"), 1u);
  EXPECT_EQ(manager->serialNumbers, (std::vector<std::string>{"KNOWN1", "NEW2"}));
  ExpectAligned();
}

TEST_F(PageKeeping, AddedPageStandsAtZeroAtOnceWhileOlderPagesSlideOutLeft) {
  AddProduct("P1");
  AddProduct("P2");
  ExpectStrip(1);

  // A page rebuilt from storage: two records, marked as loaded.
  auto document = dashboard::ParseCloudBox(dashboard::StandardLayout).document;
  ASSERT_TRUE(document);
  auto records = dashboard::DecodeRecords(*document, dashboard::IconRule::AsIs).records;
  records.resize(2);
  manager->AddSerialNumber("P3");
  manager->AddPage(Page::Create(records, "P3"), true);

  ASSERT_EQ(manager->allPageViews.size(), 3u);
  ExpectAligned();
  EXPECT_FLOAT_EQ(ViewX(2), 0);
  EXPECT_FLOAT_EQ(ViewX(1), 0);  // its slide has not advanced yet
  auto* loaded = dashboard::BoxManager::allBoxManagers.back();
  EXPECT_TRUE(loaded->IsStarted());
  EXPECT_EQ(loaded->AllManagerBoxes().size(), 2u);
  EXPECT_EQ(loaded->BoxProductName(), "");
  // Neither the indicator nor the active index changes; the callers do that.
  EXPECT_EQ(manager->currentActivePageIndex(), 1);
  EXPECT_TRUE(manager->allToggles[1]->IsOn());
  EXPECT_FALSE(manager->allToggles[2]->IsOn());

  Frames(1);
  EXPECT_LT(ViewX(1), 0);
  EXPECT_GT(ViewX(1), -W);
  Settle();
  EXPECT_FLOAT_EQ(ViewX(0), -W);
  EXPECT_FLOAT_EQ(ViewX(1), -W);
  EXPECT_FLOAT_EQ(ViewX(2), 0);
}

TEST_F(PageKeeping, RemovingPageOneOfFourRealignsEveryListAndShowsPageZero) {
  for (const char* serial : {"S0", "S1", "S2", "S3"}) AddProduct(serial);
  ExpectAligned();
  auto* formerTwo = dashboard::BoxManager::allBoxManagers[2];
  auto* formerThree = dashboard::BoxManager::allBoxManagers[3];
  ui::Element* viewTwo = manager->allPageViews[2];
  ui::Toggle* toggleThree = manager->allToggles[3];
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(IndicatorX(k), -65.0f + 65.0f * static_cast<float>(k));

  // What the deletion confirmation does: remove the page (registry entry included),
  // then show the add slide if no page is left.
  manager->RemovePage(1);
  manager->CheckPageCount();
  Settle();

  ExpectAligned();
  EXPECT_EQ(manager->serialNumbers, (std::vector<std::string>{"S0", "S2", "S3"}));
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers[1], formerTwo);
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers[2], formerThree);
  EXPECT_EQ(formerTwo->PageIndex(), 1);
  EXPECT_EQ(formerThree->PageIndex(), 2);
  EXPECT_EQ(manager->allPageViews[1], viewTwo);
  EXPECT_EQ(manager->allToggles[2], toggleThree);
  // The removed page's view and indicator are gone from the screen.
  EXPECT_EQ(At("pageParent").ChildCount(), 3u);
  EXPECT_EQ(At("toggleGroup/toggleParent").ChildCount(), 3u);
  ExpectStrip(0);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(IndicatorX(k), -65.0f + 65.0f * static_cast<float>(k));
}

TEST_F(PageKeeping, RemovingTheOnlyPageEndsOnTheAddSlide) {
  AddProduct("ONLY1");
  ExpectStrip(0);

  manager->RemovePage(0);
  manager->CheckPageCount();
  Settle();

  EXPECT_TRUE(Pages::allPages.empty());
  EXPECT_TRUE(dashboard::BoxManager::allBoxManagers.empty());
  EXPECT_TRUE(manager->allPageViews.empty());
  EXPECT_TRUE(manager->allToggles.empty());
  EXPECT_TRUE(manager->serialNumbers.empty());
  EXPECT_EQ(At("pageParent").ChildCount(), 0u);
  ExpectStrip(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Invite);
  EXPECT_TRUE(manager->GetParts().addPageButton->Interactable());
}

TEST_F(PageKeeping, NewPageSavesItsStandardLayoutTenSecondsLater) {
  auto* storage = runtime->FindComponent<SaveCloudManager>();
  ASSERT_NE(storage, nullptr);
  vornik::testing::SignedInUser(*runtime, "user-1", "title_player_account");

  AddProduct("SAVE01");  // the tiles were added about 0.7 s ago
  EXPECT_TRUE(backend.storeCalls.empty());
  Seconds(8.8f);
  EXPECT_TRUE(backend.storeCalls.empty());
  Seconds(1.0f);
  ASSERT_EQ(backend.storeCalls.size(), 1u);
  const auto& call = backend.storeCalls.front();
  EXPECT_EQ(call.entity, (backend::EntityKey{"user-1", "title_player_account"}));
  ASSERT_EQ(call.entries.size(), 1u);
  EXPECT_EQ(call.entries[0].name, "SAVE01");
  EXPECT_FALSE(call.entries[0].deleteFlag);
  EXPECT_EQ(call.entries[0].data.value_or(""), std::string(dashboard::StandardLayout));
  Seconds(15);
  EXPECT_EQ(backend.storeCalls.size(), 1u);
}

}  // namespace
}  // namespace vornik::pages::testing
