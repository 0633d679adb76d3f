/*
 * Checks the stations that StationList places around a position, their prices over time, the page
 * made from them and the reading of the page's query. Nearby() and Page() get the same query and
 * time, so what ScanStationPage reads back can be compared with the stations behind it. The time
 * is an argument in seconds, so three hours of price drift need no waiting, and the seed given to
 * each list makes its results repeatable. The query parser is tested apart from the list, with one
 * table of accepted and refused queries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "sim/StationList.h"
#include "support/CaseName.h"
#include "vehicle/StationAddress.h"
#include "vehicle/StationPageScan.h"

namespace vornik::sim {
namespace {

using ::testing::MatchesRegex;

// The postcode is the same for each position, so two queries made here differ only in their
// coordinates. Anything else in StationQuery keeps its default.
StationQuery At(double lat, double lon) {
  StationQuery q;
  q.latitude = lat;
  q.longitude = lon;
  q.postcode = "85101";
  return q;
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // The search goes on one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(StationList, PageHoldsTwelveStationsThatTheScanReadsTenOf) {
  const StationList list(1);
  const StationQuery query = At(48.81429, 11.45374);
  const std::string page = list.Page(query, 0);
  const auto stations = list.Nearby(query, 0);
  // Fatal, because the loop below indexes the first ten stations.
  ASSERT_EQ(stations.size(), 12u);

  // Each marker once per station and nowhere else, amid other markup.
  for (std::string_view marker :
       {vehicle::fuelPrice, vehicle::fuelName, vehicle::fuelKMPref, vehicle::fuelStreet, vehicle::CityPlace}) {
    EXPECT_EQ(Count(page, marker), 12u) << marker;
  }
  EXPECT_GT(Count(page, "<"), 12u * 20);

  const vehicle::StationScan scan = vehicle::ScanStationPage(page);
  EXPECT_EQ(scan.closedRows, 10u);
  EXPECT_FALSE(scan.unclosedBlock);
  // Row i of the scan must be station i of Nearby(), so the page has to keep that order; the last
  // two stations stay unread.
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE("station " + std::to_string(i));
    const vehicle::StationValues& row = scan.rows[i];
    const NearbyStation& s = stations[i];
    // The scan holds text and the station holds cents, so 174 is compared as "1.74". A row without
    // a price fails here too, since an empty optional equals no string.
    EXPECT_EQ(row.price, PriceText(s.priceCents));
    EXPECT_EQ(row.serviceName, s.name);
    EXPECT_EQ(row.km, DistanceText(s.km));
    EXPECT_EQ(row.street, s.street);
    EXPECT_EQ(row.city, s.city);
    EXPECT_THAT(std::string(*row.price), MatchesRegex("[12]\\.[0-9][0-9]"));
    EXPECT_THAT(std::string(*row.km), MatchesRegex("[0-9]+,[0-9] km"));
    EXPECT_THAT(s.city, MatchesRegex("[0-9][0-9][0-9][0-9][0-9] [^ ]+"));
    // Street and house number, postcode and town: every row opens a map.
    const vehicle::AddressSplit split = vehicle::SplitStationAddress(*row.street, *row.city);
    EXPECT_TRUE(split.complete);
    // A missing house number turns into "", which the pattern refuses because it wants at least
    // one digit.
    EXPECT_THAT(split.streetNumber.value_or(""), MatchesRegex("[0-9]+"));
  }
  // Nearest first, all of them close by.
  EXPECT_TRUE(std::is_sorted(stations.begin(), stations.end(),
                             [](const NearbyStation& a, const NearbyStation& b) { return a.km < b.km; }));
  EXPECT_LT(stations.back().km, 5.0);
}

TEST(StationList, StationsFollowThePosition) {
  const StationList list(1);
  // A station is recognised by its exact coordinates. The set also keeps them sorted, which
  // set_intersection needs.
  auto positions = [](const std::vector<NearbyStation>& stations) {
    std::set<std::pair<double, double>> out;
    for (const auto& s : stations) out.insert({s.latitude, s.longitude});
    return out;
  };
  const auto here = list.Nearby(At(48.81429, 11.45374), 0);
  const auto nudged = list.Nearby(At(48.81529, 11.45374), 0);  // about 110 m north
  const auto berlin = list.Nearby(At(52.52, 13.405), 0);
  // A small move keeps the nearest station and changes its distance.
  EXPECT_EQ(here.front().latitude, nudged.front().latitude);
  EXPECT_NE(here.front().km, nudged.front().km);
  std::vector<std::pair<double, double>> common;
  const auto a = positions(here), b = positions(berlin);
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  EXPECT_TRUE(common.empty());
  for (const auto& s : berlin) {
    // 0.06 degrees of latitude are about 6.7 km. A degree of longitude is shorter this far north,
    // so 0.09 degrees are only about 6.1 km.
    EXPECT_NEAR(s.latitude, 52.52, 0.06);
    EXPECT_NEAR(s.longitude, 13.405, 0.09);
  }
}

TEST(StationList, PricesDriftSlowly) {
  const StationList list(1);
  const StationQuery query = At(48.81429, 11.45374);
  // The three lists are compared by index, which relies on the same query giving the same stations
  // in the same order at any time.
  const auto start = list.Nearby(query, 0);
  const auto minute = list.Nearby(query, 60);
  const auto later = list.Nearby(query, 3 * 3600);
  bool moved = false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    EXPECT_LE(std::abs(start[i].priceCents - minute[i].priceCents), 1);
    EXPECT_LE(std::abs(start[i].priceCents - later[i].priceCents), 8);
    // Prices are whole cents, so a small drift may not show at one station; one changed price
    // among them all is enough.
    moved = moved || start[i].priceCents != later[i].priceCents;
    EXPECT_GE(later[i].priceCents, 150);
    EXPECT_LE(later[i].priceCents, 215);
  }
  EXPECT_TRUE(moved);
  // Repeatable: the same seed and time give the same page, another seed other stations.
  EXPECT_EQ(list.Page(query, 100), StationList(1).Page(query, 100));
  EXPECT_NE(list.Page(query, 100), StationList(2).Page(query, 100));
}

TEST(StationList, FormatsDistanceAndPriceTheSiteWay) {
  EXPECT_EQ(DistanceText(1.24), "1,2 km");
  // The halfway value has to go up to 0,1 and not down to 0,0. Below, 201 cents must keep the zero
  // in "2.01".
  EXPECT_EQ(DistanceText(0.05), "0,1 km");
  EXPECT_EQ(DistanceText(12.0), "12,0 km");
  EXPECT_EQ(PriceText(174), "1.74");
  EXPECT_EQ(PriceText(201), "2.01");
}

struct QueryCase {
  std::string name;
  // In this and the next three fields nullptr stands for a key that the query does not have.
  const char* lat;
  const char* lon;
  const char* type;
  const char* radius;
  bool ok;
  double latitude, longitude;
};

class StationQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(StationQueryTest, ReadsThePositionAndRefusesWhatItCannotServe) {
  const QueryCase& c = GetParam();
  // The parser takes pointers to strings, so these optionals own the text until it has returned;
  // an empty one is passed on as nullptr.
  auto held = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
  const auto lat = held(c.lat), lon = held(c.lon), type = held(c.type), radius = held(c.radius);
  const std::string postcode = "85101";
  const StationQueryParse parse = ParseStationQuery(lat ? &*lat : nullptr, lon ? &*lon : nullptr,
                                                    type ? &*type : nullptr, &postcode, radius ? &*radius : nullptr);
  ASSERT_EQ(parse.query.has_value(), c.ok) << parse.error;
  EXPECT_EQ(parse.error.empty(), c.ok);
  if (c.ok) {
    EXPECT_DOUBLE_EQ(parse.query->latitude, c.latitude);
    EXPECT_DOUBLE_EQ(parse.query->longitude, c.longitude);
  }
}

// Each refused case has a single missing or bad value among otherwise accepted ones, so the
// refusal can only come from that value. Its 0, 0 position is not compared. "nan" is there because
// common number readers accept it as a number.
INSTANTIATE_TEST_SUITE_P(
    Queries, StationQueryTest,
    ::testing::Values(QueryCase{"app_query", "48.81429", "11.45374", "3", "5", true, 48.81429, 11.45374},
                      QueryCase{"decimal_comma", "48,81429", "11,45374", "3", "5", true, 48.81429, 11.45374},
                      QueryCase{"no_optional_keys", "-33.9", "151.2", nullptr, nullptr, true, -33.9, 151.2},
                      QueryCase{"missing_lat", nullptr, "11.4", "3", "5", false, 0, 0},
                      QueryCase{"lat_not_a_number", "abc", "11.4", "3", "5", false, 0, 0},
                      QueryCase{"lat_out_of_range", "91", "11.4", "3", "5", false, 0, 0},
                      QueryCase{"lon_out_of_range", "48", "-180.5", "3", "5", false, 0, 0},
                      QueryCase{"lat_not_finite", "nan", "11.4", "3", "5", false, 0, 0},
                      QueryCase{"unknown_fuel_type", "48", "11", "4", "5", false, 0, 0},
                      QueryCase{"radius_zero", "48", "11", "3", "0", false, 0, 0}),
    vornik::testing::ByName{});

}  // namespace
}  // namespace vornik::sim
