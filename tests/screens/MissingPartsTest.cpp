// Each controller needs the parts its screen builds: on a screen that lacks one of them,
// attaching it stops the test program (as a debug build) with the report that names the
// part, so a renamed element fails where the screen is built, not later in a run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/IntroAnimation.h"
#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "history/HistoryPanel.h"
#include "pages/PageManager.h"
#include "pages/PageNotice.h"
#include "platform/ui/Element.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "score/Leaderboard.h"
#include "screens/DashboardTemplate.h"
#include "screens/LoginScreen.h"
#include "screens/MainScreen.h"
#include "screens/parts/CarPanelsParts.h"
#include "screens/parts/DashboardTemplateParts.h"
#include "screens/parts/HistoryPanelParts.h"
#include "screens/parts/LoginScreenParts.h"
#include "screens/parts/MainScreenParts.h"
#include "screens/parts/PageNoticeParts.h"
#include "screens/parts/ScorePanelParts.h"
#include "screens/parts/TileTemplateParts.h"
#include "screens/ScorePanel.h"
#include "screens/TileTemplate.h"
#include "support/CaseName.h"
#include "vehicle/CarContents.h"
#include "vehicle/FuelInfo.h"

namespace vornik::screens {
namespace {

using Attach = std::function<void(ui::Element& screen)>;
// One row of the table at the end of the file. Rows are filled by position, so a new field belongs
// after `report` with a default value, or every row shifts. `within` comes last because most rows
// leave it out.
struct MissingCase {
  std::string name;
  // A function and not a finished template, so the template is built while the test runs, not
  // while the suite is being registered.
  std::function<ui::Template()> screen;
  std::string part;  // the element renamed, the first of its name below `within`
  // Runs twice on the same screen, first whole and then with the part renamed, so it must bear
  // being repeated.
  Attach attach;
  // A regular expression that EXPECT_DEATH looks for anywhere in the error output. A fragment such
  // as "no part remTog" is therefore enough, and ".*" stands for the path before an element's
  // name.
  std::string report;
  std::string within{};  // an element of the screen by name; the screen itself when empty
};

class MissingPart : public ::testing::TestWithParam<MissingCase> {};

// Attaches the controller to the whole screen first, then renames one part and expects the same
// call to end the process with the report of that row.
TEST_P(MissingPart, AttachingTheControllerToAScreenWithoutThePartStopsWithTheReport) {
  // In this style the death test starts the program anew and runs this test again up to the dying
  // statement, instead of going on in a bare fork. That is slower, but threads already running
  // cannot leave the child with locks held.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const MissingCase& c = GetParam();
  ui::Runtime runtime;
  // The name given here is the one the reports quote as "below 'screen'", so changing it breaks
  // those rows.
  ui::Element& screen = runtime.Instantiate(c.screen(), runtime.Root(), "screen");
  // Needed where a name occurs more than once: the search takes the first match, so the
  // `fuel_content_view` row starts at that panel to rename its own `closeButton` and not another
  // one.
  ui::Element& within = c.within.empty() ? screen : *screen.FindDescendant(c.within);
  ui::Element* part = within.FindDescendant(c.part);
  // Catches a row whose part the screen does not build, before the pointer is used below.
  ASSERT_NE(part, nullptr) << "the screen builds " << c.part;
  // A report at this point would end the test program itself, so the death expected below can only
  // come from the rename.
  c.attach(screen);  // the whole screen: attached again without a report
  // The element stays in the tree with its children and only the lookup by name fails: `remTog`
  // becomes `remTog_renamed`.
  part->SetName(c.part + "_renamed");
  // The statement dies in the child process; this one lives on and compares the child's error
  // output with the report.
  EXPECT_DEATH(c.attach(screen), c.report);
}

void AttachLogin(ui::Element& screen) { ui::AttachController<account::LoginManager>(screen, screen, "LoginManager"); }
// The controller sits on the start-up page but looks for its parts from the screen, which is why
// its report says "below 'screen'" and gives the path `startUpPage/logo`.
void AttachIntro(ui::Element& screen) {
  ui::AttachController<account::IntroAnimation>(*screen.FindDescendant(login_parts::StartUpPage), screen,
                                                "IntroAnimation");
}
void AttachPages(ui::Element& screen) {
  ui::AttachController<pages::PageManager>(screen, screen, "PageManager", pages::PageManager::Setup{});
}

// The long press is taken from the tile's root element, so this fits only a template whose root
// carries one.
void AttachTile(ui::Element& screen) {
  ui::AttachController<dashboard::Box>(screen, screen, "Box", dashboard::Box::Looks{}, *screen.GetLongPress());
}

void AttachDashboard(ui::Element& screen) {
  ui::AttachController<dashboard::BoxManager>(screen, screen, "BoxManager", TileTemplate(), ui::Color{});
}

void AttachNotice(ui::Element& screen) { ui::AttachController<pages::PageNotice>(screen, screen, "PageNotice"); }

// The controller of the named element (found below the screen), with its parts below it.
template <class C>
Attach Below(const char* host, const char* controller) {
  // The lambda keeps the bare pointers, so both texts must outlive the table, as literals and
  // constants do.
  return [host, controller](ui::Element& screen) {
    ui::Element& element = *screen.FindDescendant(host);
    // The element is both the controller's place and the root of its search, so the report names
    // that element, as in '.*row2', and not the screen.
    ui::AttachController<C>(element, element, controller);
  };
}

// One rename can bring several entries into a report: without `dsgvoPanel` its `decline` and
// `accept` are missing too, and a part looked up twice, such as `startUpPage/logo`, is listed
// twice. A controller that changes its lookups or their order therefore changes the texts here.
INSTANTIATE_TEST_SUITE_P(
    Controllers, MissingPart,
    ::testing::Values(
        MissingCase{"sign_in_feedback", LoginScreen, login_parts::Feedback, AttachLogin,
                    "LoginManager below 'screen' is disabled: no part feedback"},
        MissingCase{"sign_in_panel_answer", LoginScreen, login_parts::DsgvoPanel, AttachLogin,
                    "no part dsgvoPanel, …/decline, …/accept"},
        MissingCase{"sign_in_remember_toggle", LoginScreen, login_parts::RemTog, AttachLogin, "no part remTog"},
        MissingCase{"intro_logo", LoginScreen, login_parts::Logo, AttachIntro,
                    "IntroAnimation below 'screen' is disabled: no part startUpPage/logo, startUpPage/logo"},
        MissingCase{"pages_check_button", [] { return MainScreen(); }, main_parts::CheckButton, AttachPages,
                    "PageManager below 'screen' is disabled: no part checkButton"},
        MissingCase{"pages_close_button", [] { return MainScreen(); }, main_parts::CloseButton, AttachPages,
                    "no part pageCreatorPanel/closeButton"},
        MissingCase{"history_export_button", DashboardTemplate, history_parts::ExportButton,
                    Below<history::HistoryPanel>(history_parts::Panel, "HistoryPanel"),
                    "HistoryPanel below '.*history_content_view' is disabled: no part exportButton, exportButton"},
        MissingCase{"history_chart_series", DashboardTemplate, history_parts::Series,
                    Below<history::HistoryPanel>(history_parts::Panel, "HistoryPanel"), "no part plotArea/series",
                    history_parts::SpeedChart},
        MissingCase{"leaderboard_status", ScorePanel, score_parts::Status,
                    Below<score::Leaderboard>(score_parts::Leaderboard, "Leaderboard"),
                    "Leaderboard below '.*leaderboard' is disabled: no part status", score_parts::Leaderboard},
        MissingCase{"service_row_date", DashboardTemplate, car_panel_parts::Date,
                    Below<vehicle::CarContents>("row2", "CarContents"),
                    "CarContents below '.*row2' is disabled: no part date", "row2"},
        MissingCase{"tile_delete_button", TileTemplate, tile_parts::DeleteButton, AttachTile,
                    "Box below 'screen' is disabled: no part boxEdit/deleteButton, boxEdit/deleteButton"},
        MissingCase{"tile_small_fuel_gauge", TileTemplate, tile_parts::FuelSliderSmall, AttachTile,
                    "no part type_6/fuelSlider_Small"},
        MissingCase{"dashboard_save_symbol", DashboardTemplate, dashboard_parts::SaveSymbol, AttachDashboard,
                    "BoxManager below 'screen' is disabled: no part saveSymbol"},
        MissingCase{"dashboard_data_toggle", DashboardTemplate, "dataToggle_3", AttachDashboard,
                    "no part customBoxCreatorPanel/dataToggle_3, customBoxCreatorPanel/dataToggle_3, …/icon"},
        MissingCase{"dashboard_panel_close", DashboardTemplate, car_panel_parts::CloseButton, AttachDashboard,
                    "no part fuel_content_view/closeButton", car_panel_parts::FuelPanel},
        MissingCase{"dashboard_service_rows", DashboardTemplate, car_panel_parts::HistoryRows, AttachDashboard,
                    "no part contentHolders"},
        MissingCase{"page_notice_text", DashboardTemplate, notice_parts::NoticeText, AttachNotice,
                    "PageNotice below 'screen' is disabled: no part pageNotice/noticeText"},
        MissingCase{"station_map_button", DashboardTemplate, car_panel_parts::MapButton,
                    Below<vehicle::FuelInfo>("station3", "FuelInfo"), "no part mapButton, mapButton", "station3"}),
    vornik::testing::ByName{});

}  // namespace
}  // namespace vornik::screens
