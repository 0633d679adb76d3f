// Fuel prices on a dashboard: the station-list URL, the request routine against a server
// on loopback and against the real demo car, the rows of both fuel panels, and a row
// opening its station in the map service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dashboard/BoxManager.h"
#include "platform/browser/RecordingBrowser.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "screens/DashboardTemplate.h"
#include "support/CaseName.h"
#include "support/SimProcess.h"
#include "vehicle/Endpoints.h"
#include "vehicle/FuelInfo.h"
#include "vehicle/GPSManager.h"
#include "vehicle/StationPageScan.h"

namespace vornik::dashboard {
namespace {

using namespace std::chrono_literals;
using ::testing::MatchesRegex;

// Builds one list item from BoxManager's own markers, so the sample page follows the constants
// that the reader uses.
std::string Station(const std::string& price, const std::string& name, const std::string& km, const std::string& street,
                    const std::string& city) {
  // The price stands before its marker, while name, distance, street and city follow theirs. The
  // distance sits in a further span on the next line, so it does not touch its marker directly.
  return "<li><span>" + price + "<sup>9</sup></span>" + std::string(BoxManager::fuelName) + name + "</span>" +
         std::string(BoxManager::fuelKMPref) + "\n    <span>" + km + "</span></div>" +
         std::string(BoxManager::fuelStreet) + street + "</div>" + std::string(BoxManager::CityPlace) + city +
         "</div></li>\n";
}

// The street literals are split after \x9f because a hex escape takes in every hex digit that
// follows, and the "e" would become part of it.
const std::string ThreeStations = "<html><body><ul>\n" +
                                  Station("1.74", "Aral", "1,2 km",
                                          "Hauptstra\xc3\x9f"
                                          "e 12",
                                          "85101 Lenting") +
                                  Station("1.81", "JET", "2,0 km",
                                          "Ringstra\xc3\x9f"
                                          "e 4",
                                          "85049 Ingolstadt") +
                                  Station("1.69", "Esso", "3,4 km", "Gewerbering 7", "85080 Gaimersheim") +
                                  "</ul></body></html>\n";

// A loopback server for the station list: the page, an error status, or a large page.
class StationServer {
 public:
  StationServer() {
    // Each route ends in the path that FuelDataUrl appends to the site, so a test picks an answer
    // by using "/ok" or "/error" as the base.
    server_.Get("/ok/tankstelle_liste",
                [](const httplib::Request&, httplib::Response& res) { res.set_content(ThreeStations, "text/html"); });
    // The body is a complete station page, so rows that stay untouched show that the status
    // decides and not the content.
    server_.Get("/error/tankstelle_liste", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(ThreeStations, "text/html");
    });
    // The 450 behind FuelAmount is the value that the request test expects from FuelAmount_01.
    server_.Get("/car/zelvana", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033"
          "AverageSpeeed#06:64",
          "text/plain");
    });
    // 100 KiB of blanks before the stations put the page above 64 KiB but well below 1 MiB.
    server_.Get("/large/tankstelle_liste", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100 * 1024, ' ') + ThreeStations, "text/html");
    });
    // The blanks alone make up exactly 1 MiB, so the stations behind them push the page over it.
    server_.Get("/huge/tankstelle_liste", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1024 * 1024, ' ') + ThreeStations, "text/html");
    });
    server_.Get("/moved/tankstelle_liste", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/ok/tankstelle_liste");
      res.set_content(ThreeStations, "text/html");
    });
    // Binding happens here and not on the thread, so port_ is set before anyone can call Url. The
    // system picks a free port, which keeps parallel test runs apart.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StationServer() {
    // Stopping makes listen_after_bind return; without it join would wait forever.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& base) const { return "http://127.0.0.1:" + std::to_string(port_) + base; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A page view with its dashboard, a real HTTP client and a recording browser; the
// dashboard starts with the first frame.
struct FuelScene {
  // The default car address is the port that the request cases use as one where nothing listens,
  // for tests that need no car data.
  explicit FuelScene(std::string fuelSite, std::string carData = "http://127.0.0.1:9") {
    runtime.GetServices().http = &client;
    runtime.GetServices().browser = &browser;
    runtime.GetServices().settings.Provide(
        vehicle::Endpoints{std::move(carData), std::move(fuelSite), "https://maps.example"});
    // Captures this, so the scene must not be moved or copied once built.
    runtime.AddPoller([this] { client.Poll(); });
    page = &runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
    manager = page->GetComponent<BoxManager>();
  }
  // Steps frames until the start's requests and routines are finished, and returns false if that
  // takes more than 20 s of real time.
  bool Settle() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The check follows the step because the dashboard starts with the first frame: asked before
    // it, nothing would be pending and the wait would end at once.
    do {
      runtime.Step(1.0f / 60);
      // Both counts matter, as a routine may still have to work on an answer that the client has
      // already delivered.
      if (client.Pending() == 0 && runtime.RoutineCount() == 0) return true;
      // Transfers need real time while Step only advances simulated time, so the pause keeps the
      // loop from spinning.
      std::this_thread::sleep_for(1ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  const std::vector<vehicle::FuelInfo*>& Fuel() const { return manager->GetParts().panels.allFuelInfos; }
  const std::vector<vehicle::FuelInfo*>& EFuel() const { return manager->GetParts().panels.allEFuelInfos; }

  ui::Runtime runtime;
  http::CurlHttpClient client;
  browser::RecordingBrowser browser;
  ui::Element* page = nullptr;
  BoxManager* manager = nullptr;
};

// A copy of a row's five texts, so that one comparison covers the row and a failure prints all of
// it.
struct RowTexts {
  std::string price, name, km, street, city;
  bool operator==(const RowTexts&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside RowTexts.
void PrintTo(const RowTexts& r, std::ostream* os) {
  *os << "{" << r.price << " | " << r.name << " | " << r.km << " | " << r.street << " | " << r.city << "}";
}

RowTexts Texts(const vehicle::FuelInfo& row) {
  return {row.Price(), row.ServiceName(), row.Km(), row.Street(), row.City()};
}

// Expected in rows beyond the given stations, and in all rows when no page was read.
const RowTexts Untouched{"-.--", "Tankstelle", "", "", ""};  // what the panels are built with
// Has to agree with the arguments in ThreeStations, in the same order.
const std::vector<RowTexts> ThreeRows = {
    {"1.74", "Aral", "1,2 km",
     "Hauptstra\xc3\x9f"
     "e 12",
     "85101 Lenting"},
    {"1.81", "JET", "2,0 km",
     "Ringstra\xc3\x9f"
     "e 4",
     "85049 Ingolstadt"},
    {"1.69", "Esso", "3,4 km", "Gewerbering 7", "85080 Gaimersheim"},
};

// Expects the texts in first in the leading rows and Untouched in the rest, in both panels; an
// empty vector therefore means that no row was filled.
void ExpectRows(const FuelScene& scene, const std::vector<RowTexts>& first) {
  for (const auto* rows : {&scene.Fuel(), &scene.EFuel()}) {
    ASSERT_EQ(rows->size(), 10u);
    for (std::size_t i = 0; i < rows->size(); ++i) {
      EXPECT_EQ(Texts(*(*rows)[i]), i < first.size() ? first[i] : Untouched) << "row " << i;
    }
  }
}

// Seven significant digits, not seven decimals: 52.520008 becomes 52.52001 and -13.404954 becomes
// -13.40495.
TEST(FuelPrices, TheStationListUrlCarriesThePositionAtSevenDigits) {
  FuelScene scene("https://fuel.example");
  EXPECT_EQ(scene.manager->FuelDataUrl(),
            "https://fuel.example/tankstelle_liste?lat=48.81429&lon=11.45374&ort=85101&spritsorte=3&r=5");
  // The position is static and shared by all scenes in the process, so it is put back before the
  // result is checked.
  vehicle::GPSManager::latidude = 52.520008f;
  vehicle::GPSManager::longitude = -13.404954f;
  const std::string moved = scene.manager->FuelDataUrl();
  vehicle::GPSManager::latidude = vehicle::GPSManager::DefaultLatitude;
  vehicle::GPSManager::longitude = vehicle::GPSManager::DefaultLongitude;
  EXPECT_EQ(moved, "https://fuel.example/tankstelle_liste?lat=52.52001&lon=-13.40495&ort=85101&spritsorte=3&r=5");
}

TEST(FuelPrices, MarkersAreTheSitesTexts) {
  // Spelled out here because Station uses the constants themselves: a changed marker would alter
  // the sample page along with the reader, and the other tests could still pass.
  EXPECT_EQ(BoxManager::fuelPrice, "<sup>9</sup>");
  EXPECT_EQ(BoxManager::fuelName, "<span class=\"fuel-station-location-name\">");
  EXPECT_EQ(BoxManager::fuelKMPref, "<div class=\"fuel-station-location-distance d-flex justify-content-end\">");
  EXPECT_EQ(BoxManager::fuelStreet, "<div class=\"fuel-station-location-street\">");
  EXPECT_EQ(BoxManager::CityPlace, "<div class=\"fuel-station-location-city\">");
  EXPECT_EQ(BoxManager::spanPref, "<span>");
  EXPECT_EQ(BoxManager::spanSuf, "</span>");
  EXPECT_EQ(BoxManager::divSuf, "</div>");
  for (auto [marker, length] : {std::pair{BoxManager::fuelPrice, 12u}, std::pair{BoxManager::fuelName, 41u},
                                std::pair{BoxManager::fuelKMPref, 71u}, std::pair{BoxManager::fuelStreet, 42u},
                                std::pair{BoxManager::CityPlace, 40u}}) {
    EXPECT_EQ(marker.size(), length) << marker;
  }
}

TEST(FuelPrices, ThreeStationsFillRowsZeroToTwoOfBothPanels) {
  // No frame is stepped, so the dashboard does not start and no request disturbs the rows; the
  // page text is handed over directly.
  FuelScene scene("");
  scene.manager->LoadWebsiteData(ThreeStations);
  ExpectRows(scene, ThreeRows);
  // A later page that says less changes only what it gives.
  scene.manager->LoadWebsiteData("<div class=\"fuel-station-location-city\">85077 Manching</div>  and the end");
  std::vector<RowTexts> after = ThreeRows;
  after[0].city = "85077 Manching";
  ExpectRows(scene, after);
}

struct RequestCase {
  std::string name;
  std::string base;                // below the server; "closed" for a port nothing listens on
  std::vector<std::string> lines;  // expected in this order
  // Whether the rows should show ThreeRows or stay untouched.
  bool filled;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class FuelRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FuelRequestTest, TheRoutineLogsItsStepsAndReadsOnlyAPage) {
  const RequestCase& c = GetParam();
  // Declared before the scene and so destroyed after it: the server is still there while the
  // client goes away. The log capture also comes first, to catch lines from the start.
  StationServer server;
  LogCapture log;
  // The car data comes from the local server even when the station site is closed, so the two
  // answers can be told apart.
  FuelScene scene(c.base == "closed" ? "http://127.0.0.1:9" : server.Url(c.base), server.Url("/car"));
  ASSERT_TRUE(scene.Settle());
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    // Keeps the lines of the station request and drops the rest. A small page is logged as its
    // whole text, hence the comparison with ThreeStations.
    if (line == "Web Request" || line == "Request Done" || line == "Error in loading CarData" ||
        line.starts_with("Station page ") || line == ThreeStations) {
      lines.push_back(line);
    }
  }
  EXPECT_EQ(lines, c.lines);
  ExpectRows(scene, c.filled ? ThreeRows : std::vector<RowTexts>{});
  // Holds in the failing cases as well: a missing station page must not stop the car data. It also
  // shows that "Error in loading CarData" comes from the station request here.
  EXPECT_EQ(scene.manager->FuelAmount_01(), 450.0f) << "the car data of the same start";
}

// "Request Done" is expected even when nothing answers, so the line after it tells the outcome:
// the page text, its size when it is over 64 KiB, or the error.
INSTANTIATE_TEST_SUITE_P(
    Answers, FuelRequestTest,
    ::testing::Values(
        RequestCase{"page", "/ok", {"Web Request", "Request Done", ThreeStations}, true},
        RequestCase{"http_error", "/error", {"Web Request", "Request Done", "Error in loading CarData"}, false},
        RequestCase{"no_answer_at_all", "closed", {"Web Request", "Request Done", "Error in loading CarData"}, false},
        RequestCase{"page_over_64_KiB_logs_its_size",
                    "/large",
                    {"Web Request", "Request Done",
                     "Station page of " + std::to_string(100 * 1024 + ThreeStations.size()) + " bytes"},
                    true},
        // Past the HTTP client's 1 MiB the page is not read, and the log says why.
        RequestCase{
            "page_over_1_MiB_is_not_read",
            "/huge",
            {"Web Request", "Request Done", "Error in loading CarData", "Station page larger than 1 MiB; not read"},
            false},
        // A redirect (not followed) is no station page, though its body looks like one.
        RequestCase{
            "redirect_is_no_page", "/moved", {"Web Request", "Request Done", "Error in loading CarData"}, false}),
    vornik::testing::ByName{});

TEST(FuelPrices, TheDemoCarsStationPageFillsTheRows) {
  vornik::testing::SimProcess sim(VORNIK_SIM_PATH, {"--frozen"});
  // Without a port the process did not come up, and its log is printed to show why.
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  FuelScene scene(sim.BaseUrl(), sim.BaseUrl());
  ASSERT_TRUE(scene.Settle());
  // Checks the form of the texts instead of fixed values. Every row is checked, so the page has to
  // bring a station for each of them.
  for (const auto* rows : {&scene.Fuel(), &scene.EFuel()}) {
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const RowTexts row = Texts(*(*rows)[i]);
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_THAT(row.price, MatchesRegex("[12]\\.[0-9][0-9]"));
      EXPECT_THAT(row.km, MatchesRegex("[0-9]+,[0-9] km"));
      EXPECT_THAT(row.city, MatchesRegex("[0-9][0-9][0-9][0-9][0-9] .+"));
      // This is the name an unfilled row carries.
      EXPECT_NE(row.name, "Tankstelle");
    }
  }
  // One row stands for the rest: both panels show the same station at the same place.
  EXPECT_EQ(Texts(*scene.Fuel()[4]), Texts(*scene.EFuel()[4]));
  EXPECT_EQ(scene.manager->FuelAmount_01(), 450.0f) << "the car data came too";
}

TEST(FuelPrices, ARowOpensItsStationInTheMapService) {
  FuelScene scene("");
  vehicle::FuelInfo& row = *scene.Fuel()[2];
  row.SetStreet(
      "Hauptstra\xc3\x9f"
      "e 12");
  row.SetCity("85101 Musterstadt");
  // Starts after the texts are set, so it holds just what the click logs.
  LogCapture log;
  ui::Button* button = row.GetElement().Find("mapButton")->GetButton();
  ASSERT_NE(button, nullptr);
  button->Click();
  // The street part keeps the blank before the number, which gives "%20" ahead of the "+"
  // separator, and the two UTF-8 bytes of the sharp s are encoded one by one as %C3%9F.
  EXPECT_EQ(scene.browser.Urls(),
            std::vector<std::string>{"https://maps.example/maps/place/+Hauptstra%C3%9Fe%20+12+85101+Musterstadt"});
  // Two blanks stand before the colon: one ends the street part, the other belongs to the log
  // text.
  EXPECT_THAT(log.Lines(), ::testing::ElementsAre("Street Hauptstra\xc3\x9f"
                                                  "e  : 12",
                                                  "City 85101 : Musterstadt"));
  EXPECT_EQ(row.streetOnly(),
            "Hauptstra\xc3\x9f"
            "e ");
  EXPECT_EQ(row.streetNumber(), "12");
  EXPECT_EQ(row.plz(), "85101");
  EXPECT_EQ(row.cityOnly(), "Musterstadt");
}

// The street is split before the city is judged: "Ring 4" with "Lenting" leaves the number 4
// behind although no map opens. "Marktplatz" has no second word, and the double blank in "Am
// Markt" yields no number either.
TEST(FuelPrices, AnAddressWithTooFewWordsOpensNothing) {
  struct Case {
    const char* street;
    const char* city;
    const char* streetNumber;  // what the split reached
  };
  for (const Case& c : {Case{"Marktplatz", "85101 Lenting", ""}, Case{"Am  Markt", "85101 Lenting", ""},
                        Case{"Ring 4", "Lenting", "4"}}) {
    SCOPED_TRACE(c.street);
    // A new scene for each case, so that neither an opened address nor a split from the case
    // before can show up.
    FuelScene scene("");
    vehicle::FuelInfo& row = *scene.Fuel()[0];
    row.SetStreet(c.street);
    row.SetCity(c.city);
    LogCapture log;
    row.OpenInMaps();
    EXPECT_TRUE(scene.browser.Urls().empty());
    // Not even the street line appears for "Ring 4", so logging waits until both parts are
    // complete.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(row.streetNumber(), c.streetNumber);
  }
}

}  // namespace
}  // namespace vornik::dashboard
