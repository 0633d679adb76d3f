// The page strip, the one writer of the page lists: where a page's serial number goes,
// erasing and renumbering, refusing incomplete pages, and leaving the process-wide
// registries when it goes.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/BoxManager.h"
#include "dashboard/LayoutDocument.h"
#include "MainScreenFixture.h"
#include "pages/Pages.h"
#include "pages/PageStrip.h"
#include "platform/log/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

// Pages with their views and dashboards made from the page template and plain
// indicators, as the strip sees them.
class StripParts {
 public:
  // The pointers are non-owning: the view and the indicator live in the runtime's element tree,
  // and the dashboard is a component on the view. Only the page is shared.
  struct Built {
    std::shared_ptr<Page> page;
    ui::Element* view;
    ui::Toggle* indicator;
    dashboard::BoxManager* dashboard;
  };

  // Builds the four parts without touching a strip, so a test can hand them over incomplete. The
  // dashboard is remembered in creation order, whether or not a strip ever accepts it.
  Built Make(const std::string& serial) {
    ui::Element& view = runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "Page_" + serial);
    ui::Toggle& indicator = runtime.Root().CreateChild("PageIndicator").AddToggle();
    dashboards.push_back(view.GetComponent<dashboard::BoxManager>());
    return {Page::Create({}, serial), &view, &indicator, dashboards.back()};
  }

  // Passes on what the strip answers: the new page's index, or -1 when it refuses.
  int Add(PageStrip& strip, const std::string& serial) {
    Built built = Make(serial);
    return strip.Add(built.page, built.view, built.indicator, built.dashboard);
  }

  // Tests declare their StripParts before the strip. Locals are destroyed in reverse order, so the
  // strip goes first, while the views it points to still exist.
  ui::Runtime runtime;
  // Indexed by order of creation, not by page index; the two drift apart once a page is erased.
  std::vector<dashboard::BoxManager*> dashboards;
};

// Reads the process-wide page list rather than the strip, so comparing against it checks that both
// tell the same order.
std::vector<std::string> LayoutNames() {
  std::vector<std::string> names;
  for (const auto& page : Pages::allPages) names.push_back(page->LayoutName);
  return names;
}

struct SerialCase {
  const char* name;
  std::vector<std::string> waiting;  // numbers known before any page is built
  std::vector<std::string> added;    // pages added, in order
  // The expected list after all adds: the numbers of the pages in page order, then those still
  // waiting. With A1 and B2 waiting and only B2 built, that is B2, A1.
  std::vector<std::string> serialNumbers;
};

// A case prints as its name, in test names and failure messages alike.
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.name; }

class SerialPlacement : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialPlacement, EveryPageTakesItsNumberAtItsIndex) {
  const SerialCase& c = GetParam();
  StripParts parts;
  PageStrip strip;
  // The waiting numbers have to be in place before the first page, because the cases are about
  // which entry an added page takes over.
  for (const auto& serial : c.waiting) strip.AppendSerialNumber(serial);
  for (std::size_t k = 0; k < c.added.size(); ++k) {
    EXPECT_EQ(parts.Add(strip, c.added[k]), static_cast<int>(k));
    EXPECT_TRUE(strip.Agrees());
  }
  EXPECT_EQ(strip.SerialNumbers(), c.serialNumbers);
  EXPECT_EQ(LayoutNames(), c.added);
  // Stops the test on a wrong size, since the loop below indexes this list up to the number of
  // added pages.
  ASSERT_EQ(dashboard::BoxManager::allBoxManagers.size(), c.added.size());
  for (std::size_t k = 0; k < c.added.size(); ++k) {
    EXPECT_EQ(dashboard::BoxManager::allBoxManagers[k]->PageIndex(), static_cast<int>(k));
    EXPECT_EQ(Pages::allPages[k]->BoxManager, dashboard::BoxManager::allBoxManagers[k]);
    EXPECT_EQ(strip.PageViews()[k], strip.Slots()[k].view);
    EXPECT_EQ(strip.Toggles()[k], strip.Slots()[k].indicator);
  }
}

// The last case covers duplicates: the first A1 page uses up the waiting entry, so the second
// finds none left and brings its own, giving two entries for two pages.
INSTANTIATE_TEST_SUITE_P(
    PageStrip, SerialPlacement,
    ::testing::Values(
        SerialCase{"new_number_is_appended", {}, {"A1"}, {"A1"}},
        SerialCase{"loaded_numbers_are_used_in_order", {"A1", "B2", "C3"}, {"A1", "B2", "C3"}, {"A1", "B2", "C3"}},
        SerialCase{"number_without_a_page_waits_behind_the_pages", {"A1", "B2"}, {"B2"}, {"B2", "A1"}},
        SerialCase{"created_number_moves_before_waiting_ones", {"K1", "N2"}, {"N2"}, {"N2", "K1"}},
        SerialCase{"second_page_of_one_number_gets_its_own_entry", {"A1"}, {"A1", "A1"}, {"A1", "A1"}}),
    vornik::testing::ByName{});

TEST(PageStrip, EraseTakesThePageOutOfEveryListAndRenumbers) {
  StripParts parts;
  PageStrip strip;
  for (const char* serial : {"S0", "S1", "S2", "S3"}) parts.Add(strip, serial);
  strip.AppendSerialNumber("WAITING");
  // A copy, not a reference: erasing page 1 moves the later slots down, and the test still needs
  // the parts that sat at index 2.
  const PageSlot two = strip.Slots()[2];

  PageSlot removed = strip.Erase(1);
  EXPECT_EQ(removed.serialNumber, "S1");
  EXPECT_EQ(removed.dashboard, parts.dashboards[1]);
  EXPECT_TRUE(strip.Agrees());
  EXPECT_EQ(strip.SerialNumbers(), (std::vector<std::string>{"S0", "S2", "S3", "WAITING"}));
  EXPECT_EQ(LayoutNames(), (std::vector<std::string>{"S0", "S2", "S3"}));
  EXPECT_EQ(strip.Slots()[1].view, two.view);
  EXPECT_EQ(strip.Toggles()[1], two.indicator);
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers[1], two.dashboard);
  // parts.dashboards keeps its creation order, so the former pages 2 and 3 are checked here to
  // have become 1 and 2.
  EXPECT_EQ(two.dashboard->PageIndex(), 1);
  EXPECT_EQ(parts.dashboards[3]->PageIndex(), 2);

  // An index past the pages changes nothing.
  EXPECT_EQ(strip.Erase(3).page, nullptr);
  // Pages 0 to 2 remain, while the number list still has WAITING at index 3. The limit for erasing
  // is therefore the count of pages, not of numbers.
  EXPECT_EQ(strip.Count(), 3u);
  EXPECT_TRUE(strip.Agrees());
}

TEST(PageStrip, APageWithAMissingPartIsRefusedAndNothingChanges) {
  StripParts parts;
  PageStrip strip;
  // One accepted page comes first, so that a refusal can be seen to leave existing entries alone
  // as well.
  parts.Add(strip, "KEEP1");
  auto built = parts.Make("NEW2");
  EXPECT_EQ(strip.Add(built.page, nullptr, built.indicator, built.dashboard), -1);
  EXPECT_EQ(strip.Add(built.page, built.view, nullptr, built.dashboard), -1);
  EXPECT_EQ(strip.Add(built.page, built.view, built.indicator, nullptr), -1);
  EXPECT_EQ(strip.Add(nullptr, built.view, built.indicator, built.dashboard), -1);
  EXPECT_EQ(strip.Count(), 1u);
  EXPECT_EQ(strip.SerialNumbers(), std::vector<std::string>{"KEEP1"});
  EXPECT_EQ(Pages::allPages.size(), 1u);
  EXPECT_EQ(built.page->BoxManager, nullptr);
  // Had the page been accepted it would have become index 1, behind KEEP1; 0 shows that its
  // dashboard was not renumbered.
  EXPECT_EQ(built.dashboard->PageIndex(), 0);
  EXPECT_TRUE(strip.Agrees());
}

TEST(PageStrip, DroppingAWaitingNumberNeverTouchesTheNumberOfAPage) {
  StripParts parts;
  PageStrip strip;
  parts.Add(strip, "A1");
  // The list is now A1 of the page, then A1 and B2 waiting. The first drop may take only the
  // second A1.
  strip.AppendSerialNumber("A1");
  strip.AppendSerialNumber("B2");
  strip.DropPendingSerialNumber("A1");
  EXPECT_EQ(strip.SerialNumbers(), (std::vector<std::string>{"A1", "B2"}));
  // No A1 is waiting any more and C3 was never known, so both calls must leave the list as it is.
  strip.DropPendingSerialNumber("A1");
  strip.DropPendingSerialNumber("C3");
  EXPECT_EQ(strip.SerialNumbers(), (std::vector<std::string>{"A1", "B2"})) << "the page's own number stays";
  EXPECT_TRUE(strip.Agrees());
}

TEST(PageStrip, AddRaisesOnPageAddedOnceTheListsHoldThePage) {
  StripParts parts;
  PageStrip strip;
  std::vector<std::string> heard;
  // The handler runs before Add returns, which is why the names can be compared below without
  // letting a frame pass.
  strip.OnPageAdded.Add([&](const PageSlot& slot) {
    EXPECT_TRUE(strip.Agrees());
    EXPECT_EQ(strip.Slots().back().dashboard, slot.dashboard);
    heard.push_back(slot.serialNumber);
  });
  parts.Add(strip, "E1");
  parts.Add(strip, "E2");
  EXPECT_EQ(heard, (std::vector<std::string>{"E1", "E2"}));
}

TEST(PageStrip, AStripThatGoesTakesItsPagesOutOfTheRegistries) {
  // The parts outlive the inner scope, so the dashboards still exist when the registries are read.
  // Their being empty is the work of the strip's destructor, not of destroyed views.
  StripParts parts;
  {
    PageStrip strip;
    parts.Add(strip, "G1");
    parts.Add(strip, "G2");
    // Makes sure that both registries were filled, otherwise finding them empty afterwards would
    // prove nothing.
    ASSERT_EQ(Pages::allPages.size(), 2u);
    ASSERT_EQ(dashboard::BoxManager::allBoxManagers.size(), 2u);
  }
  EXPECT_TRUE(Pages::allPages.empty());
  EXPECT_TRUE(dashboard::BoxManager::allBoxManagers.empty());
}

// ---- the page manager builds what the strip holds ----

using PageBuilding = MainScreenTest;

TEST_F(PageBuilding, EveryPageDashboardIsRegisteredUntilTheScreenGoes) {
  AddProduct("R1");
  AddProduct("R2");
  // A reference to the process-wide list itself, so it follows later changes.
  const auto& dashboards = dashboard::BoxManager::allBoxManagers;
  ASSERT_EQ(dashboards.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(dashboards[k], manager->allPageViews[k]->GetComponentInChildren<dashboard::BoxManager>());
    EXPECT_EQ(dashboards[k]->OnSaveWanted.Count(), 1u) << "cloud storage watches every page's dashboard";
  }
  // Ends the screen in the middle of the test; what follows reads static lists only.
  runtime.reset();
  EXPECT_TRUE(dashboard::BoxManager::allBoxManagers.empty());
  EXPECT_TRUE(Pages::allPages.empty());
}

TEST_F(PageBuilding, APageWhoseViewCarriesNoDashboardLeavesNothingBehind) {
  // Gives the page template a plain child and no BoxManager, so each page built from it lacks its
  // dashboard.
  Build(2400, [](ui::Element& root) { root.CreateChild("notADashboard"); });
  // The records come from the standard layout, which leaves the template as the only reason for
  // the page to fail.
  auto records =
      dashboard::DecodeRecords(*dashboard::ParseCloudBox(dashboard::StandardLayout).document, dashboard::IconRule::AsIs)
          .records;
  LogCapture log;

  // A load collects the name before it builds the page.
  manager->AddSerialNumber("BAD1");
  manager->AddPage(Page::Create(records, "BAD1"), true);
  // The user's way: the panel accepts the number, the create button builds the page.
  AddProduct("BAD2");
  Frames(1);

  EXPECT_TRUE(log.Contains("Page template carries no dashboard: BAD1"));
  EXPECT_TRUE(log.Contains("Page template carries no dashboard: BAD2"));
  ExpectAligned();
  EXPECT_TRUE(Pages::allPages.empty()) << "no page is registered";
  // BAD1 was put on the list before its page was built, so the failed build has to take it off
  // again.
  EXPECT_TRUE(manager->serialNumbers.empty()) << "no number stays waiting for a page";
  EXPECT_EQ(At("pageParent").ChildCount(), 0u) << "the views are destroyed";
  EXPECT_EQ(At("toggleGroup/toggleParent").ChildCount(), 0u) << "no indicator was made";
  ExpectStrip(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(),
            "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen.");
}

}  // namespace
}  // namespace vornik::pages::testing
