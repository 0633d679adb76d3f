// What the main screen says to assistive technology: the names of its word-less
// controls and page dots, and the announcements of the check result, the save and the
// sync.

#include <string>
#include <vector>

#include "MainScreenFixture.h"
#include "platform/ui/Accessible.h"
#include "support/CaseName.h"
#include "support/SignedInUser.h"

namespace vornik::pages::testing {
namespace {

// Records what the runtime announces, in order, so that tests can compare the complete list: a
// repeated or unexpected announcement fails like a missing one. Tests clear the list just before
// the step they look at, since adding products may announce things too.
class MainScreenAccessibility : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    // The handler captures this fixture, so the runtime must not announce anything after the
    // fixture is gone.
    runtime->OnAnnounce.Add([this](const std::string& text) { announced.push_back(text); });
  }
  std::string NameOf(const std::string& path) const { return ui::AccessibleName(At(path)); }
  std::vector<std::string> announced;
};

TEST_F(MainScreenAccessibility, WordlessControlsHaveNames) {
  struct Named {
    const char* path;
    const char* role;
    const char* name;
  };
  const Named cases[] = {
      {"addSlide/addPageButton", "button", "Produkt hinzufügen"},
      {"pageCreatorPanel/closeButton", "button", "Schließen"},
      {"pageCreatorPanel/bodyScroll/body/serialInput", "text-input", "Seriennummer"},
      {"pageCreatorPanel/bodyScroll/body/checkButton", "button", "Prüfen"},
      {"pageCreatorPanel/bodyScroll/body/terms/agbToggle", "toggle", "Ich akzeptiere die Nutzungsbedingungen."},
      {"toggleGroup/addPage_Toggle", "page-indicator", "Seite: Produkt hinzufügen"},
      {"pageCreatorPanel", "dialog", "Produkt hinzufügen"},
  };
  // The panel is still closed here: names and roles have to be right whether or not a control can
  // be seen at the moment.
  for (const Named& c : cases) {
    SCOPED_TRACE(c.path);
    // RoleName is compared as a C string, by its characters; EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(ui::RoleName(ui::AccessibleRole(At(c.path))), c.role);
    EXPECT_EQ(NameOf(c.path), c.name);
  }
  // The closed panel is out of the tree for a reader, its controls with it.
  EXPECT_EQ(ui::StateWords(ui::StateOf(At("pageCreatorPanel/bodyScroll/body/checkButton"))), "hidden");
}

TEST_F(MainScreenAccessibility, PageDotsSayWhichPageOfHowManyAndTheCurrentOneIsChecked) {
  AddProduct("VX1001");
  AddProduct("VX2002");
  AddProduct("VX3003");
  ASSERT_EQ(manager->allToggles.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const ui::Element& dot = manager->allToggles[k]->GetElement();
    EXPECT_STREQ(ui::RoleName(ui::AccessibleRole(dot)), "page-indicator");
    EXPECT_EQ(ui::AccessibleName(dot), "Seite " + std::to_string(k + 1) + " von 3");
    // Compared with the toggle's own state, so the test holds whichever page is current after the
    // three additions.
    EXPECT_EQ(ui::StateOf(dot).checked, manager->allToggles[k]->IsOn()) << k;
  }
  // Removing the first page moves the others up: the dot that said "Seite 2 von 3" must now say
  // "Seite 1 von 2". Number and total both have to be refreshed on the dots that remain.
  manager->RemovePage(0);
  Settle();
  ASSERT_EQ(manager->allToggles.size(), 2u);
  EXPECT_EQ(ui::AccessibleName(manager->allToggles[0]->GetElement()), "Seite 1 von 2");
  EXPECT_EQ(ui::AccessibleName(manager->allToggles[1]->GetElement()), "Seite 2 von 2");
}

// A reader presents the page in view; the other pages of the strip stand beside the
// screen and say so, as does what they hold.
TEST_F(MainScreenAccessibility, OnlyThePageInViewIsOnTheScreenForAReader) {
  AddProduct("VX1001");
  AddProduct("VX2002");
  Settle();
  ASSERT_EQ(manager->allPageViews.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const ui::Element& page = *manager->allPageViews[k];
    // The expected state follows the manager's current index, so exactly the page it names must be
    // on the screen and the other must not.
    const bool inView = static_cast<int>(k) == manager->currentActivePageIndex();
    SCOPED_TRACE(k);
    EXPECT_EQ(ui::StateOf(page).offscreen, !inView);
    const ui::Element* edit = page.Find("headerRow/editButton");
    ASSERT_NE(edit, nullptr);
    // The button itself is not moved or hidden; it has to take "offscreen" from the page that
    // holds it. An empty text means that there is no state to report.
    EXPECT_EQ(ui::StateWords(ui::StateOf(*edit)), inView ? "" : "offscreen");
  }
}

// VX1001 is added first so that the second check meets a serial number the user already has. The
// add page has to be in view before its button is tapped, and that button opens the panel with the
// check.
TEST_F(MainScreenAccessibility, TheCheckResultIsAnnouncedAsItIsShown) {
  AddProduct("VX1001");
  announced.clear();
  Tap("toggleGroup/addPage_Toggle");
  Settle();
  Tap("addSlide/addPageButton");
  Settle();
  struct Check {
    const char* serial;
    const char* said;
  };
  const Check checks[] = {
      {"VX2002", "Seriennummer 'VX2002' ist verfügbar."},
      {"VX1001", "Du hast das Produkt mit dieser Seriennummer 'VX1001' bereits hinzugefügt."},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.serial);
    // Empties the field left over from the previous case, so that each check starts with its own
    // serial number alone.
    manager->GetParts().serialInput->SetText("");
    TypeSerial(c.serial);
    // Cleared after the typing, so the list holds just what the tap on the check button causes;
    // the check must be answered within that tap.
    announced.clear();
    Tap("pageCreatorPanel/bodyScroll/body/checkButton");
    ASSERT_EQ(announced, (std::vector<std::string>{c.said}));
    EXPECT_EQ(manager->GetParts().check_feedback->GetText(), c.said);
  }
}

// One way a save can end. signedIn and storeFails set up the conditions, and result is the text
// that must follow the saving text.
struct SaveCase {
  const char* name;
  bool signedIn;
  bool storeFails;
  const char* result;
};
// GoogleTest finds this through the parameter's namespace and prints the case's name in messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a GoogleTest test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make it ambiguous.
class SaveAnnouncement : public MainScreenAccessibility, public ::testing::WithParamInterface<SaveCase> {};

// "Saved" is said only once the backend has stored the layout, never on the way there.
TEST_P(SaveAnnouncement, ASaveIsAnnouncedOnceAtItsStartAndWithTheBackendsAnswer) {
  const SaveCase& c = GetParam();
  if (c.signedIn) {
    vornik::testing::SignedInUser(*runtime, "user-1", "title_player_account");
  }
  AddProduct("VX1001");
  Seconds(11);  // the creation's own save
  dashboard::BoxManager& dashboard = *dashboard::BoxManager::allBoxManagers.at(0);
  // Set only after the creation's own save has run its course, so the refusal meets the saves made
  // below and not the setup.
  backend.failStores = c.storeFails;
  announced.clear();
  dashboard.SaveBoxManagerLayout();
  // Three seconds is still within the first save's spin. The second call must add no other saving
  // text, and the result must not be out yet.
  Seconds(3);
  dashboard.SaveBoxManagerLayout();  // a second change within the spin restarts it silently
  EXPECT_EQ(announced, (std::vector<std::string>{dashboard::BoxManager::SavingText}));
  // By now 13.5 s have passed since the first call and 10.5 s since the second. One result for
  // both calls shows that the restarted spin replaced the first instead of running beside it.
  Seconds(10.5f);
  EXPECT_EQ(announced, (std::vector<std::string>{dashboard::BoxManager::SavingText, c.result}));
  dashboard.SaveBoxManagerLayout();  // the next change is a new save
  EXPECT_EQ(announced.back(), dashboard::BoxManager::SavingText);
}

// A refused store and a missing user lead to the same text by different ways: in the last case the
// backend is not set to fail, there is just nobody signed in.
INSTANTIATE_TEST_SUITE_P(Answers, SaveAnnouncement,
                         ::testing::Values(SaveCase{"stored", true, false, dashboard::BoxManager::SavedText},
                                           SaveCase{"refused", true, true, dashboard::BoxManager::NotSavedText},
                                           SaveCase{"nobody signed in", false, false,
                                                    dashboard::BoxManager::NotSavedText}),
                         vornik::testing::ByName{});

TEST_F(MainScreenAccessibility, TheSyncIsAnnouncedAtItsStartAndItsEnd) {
  AddProduct("VX1001");
  dashboard::BoxManager& dashboard = *dashboard::BoxManager::allBoxManagers.at(0);
  announced.clear();
  dashboard.ShowSync();
  // Checked before any time passes: the start is announced within the call itself.
  EXPECT_EQ(announced, (std::vector<std::string>{dashboard::BoxManager::SyncingText}));
  // Half a second beyond the longest spin, so the end has been announced whichever length was
  // drawn.
  Seconds(5.5f);  // the spin ends the sync within 1..5 s
  EXPECT_EQ(announced,
            (std::vector<std::string>{dashboard::BoxManager::SyncingText, dashboard::BoxManager::SyncedText}));
}

}  // namespace
}  // namespace vornik::pages::testing
