#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "vehicle/StationPageScan.h"

namespace vornik::vehicle {
namespace {

using Text = std::optional<std::string>;

// What one row should hold after the scan; nullopt: the scan wrote nothing there.
struct Row {
  Text price, name, km, street, city;
  // nullopt and an empty string compare as different, so a value found empty does not pass for one
  // never written.
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  auto put = [os](const char* what, const Text& t) { *os << what << "=" << (t ? "\"" + *t + "\"" : "-") << " "; };
  put("price", r.price);
  put("name", r.name);
  put("km", r.km);
  put("street", r.street);
  put("city", r.city);
}

Row ToRow(const StationValues& v) {
  auto own = [](const std::optional<std::string_view>& t) { return t ? Text(std::string(*t)) : Text(); };
  return {own(v.price), own(v.serviceName), own(v.km), own(v.street), own(v.city)};
}

// One station as the site lays it out: price block, name, distance (line break, blanks,
// inner span), street and city, amid other markup. An empty piece is left out.
std::string Station(const std::string& price, const std::string& name, const std::string& km, const std::string& street,
                    const std::string& city) {
  std::string out = "<li class=\"fuel-station\"><div class=\"price-box\">";
  if (!price.empty()) out += "<span class=\"price\">" + price + "<sup>9</sup></span>";
  out += "</div>\n<div class=\"fuel-station-location\">";
  if (!name.empty()) out += std::string(fuelName) + name + "</span>";
  if (!km.empty()) out += std::string(fuelKMPref) + "\n          <span>" + km + "</span>\n        </div>";
  if (!street.empty()) out += std::string(fuelStreet) + street + "</div>";
  if (!city.empty()) out += std::string(CityPlace) + city + "</div>";
  out += "</div></li>\n";
  return out;
}

std::string Page(const std::string& stations) {
  return "<!DOCTYPE html><html lang=\"de\"><head><title>Tankstellen</title></head><body>\n<ul class=\"list\">\n" +
         stations + "</ul>\n<footer class=\"site-footer\"><p>Preise ohne Gew&auml;hr</p></footer></body></html>\n";
}

Row Full(int n) {
  const std::string k = std::to_string(n);
  return {"1.7" + k, "Station " + k, k + ",5 km",
          "Hauptstra\xc3\x9f"
          "e " +
              k,
          "8510" + k + " Lenting"};
}

// All five values of r must be set, since each optional is dereferenced.
std::string StationOf(const Row& r) { return Station(*r.price, *r.name, *r.km, *r.street, *r.city); }

std::string Stations(int count) {
  std::string out;
  for (int n = 0; n < count; ++n) out += StationOf(Full(n));
  return out;
}

struct ScanCase {
  std::string name;
  std::string html;
  std::vector<Row> rows;  // expected rows 0..; rows past the list are expected untouched
  std::size_t closedRows;
  bool unclosed;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class StationPageScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(StationPageScanTest, FillsTheRowsTheMarkersGive) {
  const ScanCase& c = GetParam();
  const StationScan scan = ScanStationPage(c.html);
  EXPECT_EQ(scan.closedRows, c.closedRows);
  EXPECT_EQ(scan.unclosedBlock, c.unclosed);
  for (std::size_t i = 0; i < MaxStations; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(ToRow(scan.rows[i]), i < c.rows.size() ? c.rows[i] : Row{});
  }
}

std::vector<ScanCase> Cases() {
  const Row none{};
  std::vector<ScanCase> cases;
  cases.push_back({"price_before_sup_9",
                   Page(Station("1.74", "Aral", "1,2 km",
                                "Hauptstra\xc3\x9f"
                                "e 12",
                                "85101 Lenting")),
                   {{"1.74", "Aral", "1,2 km",
                     "Hauptstra\xc3\x9f"
                     "e 12",
                     "85101 Lenting"}},
                   1,
                   false});
  cases.push_back({"price_with_another_digit_is_no_price",
                   Page("<span>1.74<sup>8</sup></span>" + std::string(CityPlace) + "X</div>"),
                   {{{}, {}, {}, {}, "X"}},
                   1,
                   false});
  cases.push_back({"price_is_the_four_characters_before_the_marker",
                   Page("<b>12.349<sup>9</sup></b>" + std::string(CityPlace) + "X</div>"),
                   {{".349", {}, {}, {}, "X"}},
                   1,
                   false});
  cases.push_back({"price_marker_at_the_start_has_no_price",
                   "<sup>9</sup>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, {}, {}, "X"}},
                   1,
                   false});
  cases.push_back({"price_with_exactly_four_characters_before_it",
                   "1.74<sup>9</sup>" + std::string(CityPlace) + "X</div>",
                   {{"1.74", {}, {}, {}, "X"}},
                   1,
                   false});
  cases.push_back({"price_with_three_characters_before_it_has_none",
                   ".74<sup>9</sup>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, {}, {}, "X"}},
                   1,
                   false});
  // Characters, not bytes: the euro sign is three bytes of one character.
  cases.push_back({"price_counts_characters_not_bytes",
                   Page("<b>\xE2\x82\xAC"
                        "1,7<sup>9</sup></b>" +
                        std::string(CityPlace) + "X</div>"),
                   {{"\xE2\x82\xAC"
                     "1,7",
                     {},
                     {},
                     {},
                     "X"}},
                   1,
                   false});
  cases.push_back({"price_of_three_characters_in_five_bytes_has_none",
                   "\xE2\x82\xAC"
                   "17<sup>9</sup>" +
                       std::string(CityPlace) + "X</div>",
                   {{{}, {}, {}, {}, "X"}},
                   1,
                   false});
  // A byte that starts no sequence is one character of its own.
  cases.push_back({"price_with_a_stray_byte",
                   Page("<b>\xFF"
                        "1,7<sup>9</sup></b>" +
                        std::string(CityPlace) + "X</div>"),
                   {{"\xFF"
                     "1,7",
                     {},
                     {},
                     {},
                     "X"}},
                   1,
                   false});
  cases.push_back({"three_stations_fill_rows_0_to_2", Page(Stations(3)), {Full(0), Full(1), Full(2)}, 3, false});
  {
    Row second = Full(2);  // the third station's values overwrite the second's in row 1
    cases.push_back({"missing_city_merges_stations_2_and_3",
                     Page(StationOf(Full(0)) +
                          Station("1.91", "Esso", "2,0 km",
                                  "Ringstra\xc3\x9f"
                                  "e 4",
                                  "") +
                          StationOf(Full(2))),
                     {Full(0), second},
                     2,
                     false});
  }
  {
    const std::string price = "x1.74" + std::string(fuelPrice);  // the marker ends the text
    cases.push_back({"price_marker_in_the_last_12_characters", price, {}, 0, false});
    cases.push_back({"price_marker_one_character_before_the_end_counts",
                     std::string(CityPlace) + "X</div>" + price + " ",
                     {{{}, {}, {}, {}, "X"}, {"1.74", {}, {}, {}, {}}},
                     1,
                     false});
  }
  cases.push_back({"city_closing_tag_within_the_last_12_characters_still_closes",
                   std::string(CityPlace) + "85101 Lenting</div>",
                   {{{}, {}, {}, {}, "85101 Lenting"}},
                   1,
                   false});
  cases.push_back({"distance_with_line_break_blanks_and_inner_span",
                   std::string(fuelKMPref) + "\n      <span>1,2 km</span></div>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, "1,2 km", {}, "X"}},
                   1,
                   false});
  // The inner "<span>" counts only when it ends within the field; ending exactly at its
  // end leaves an empty distance, one after the field is not the field's.
  cases.push_back({"distance_inner_span_ending_exactly_at_the_field_end",
                   std::string(fuelKMPref) + "1,2 km<span></span></div>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, "", {}, "X"}},
                   1,
                   false});
  cases.push_back({"distance_inner_span_after_the_field_is_not_cut",
                   std::string(fuelKMPref) + "1,2 km</span><span>x</span></div>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, "1,2 km", {}, "X"}},
                   1,
                   false});
  cases.push_back({"distance_without_inner_span_is_the_whole_block",
                   std::string(fuelKMPref) + "1,2 km</span></div>" + std::string(CityPlace) + "X</div>",
                   {{{}, {}, "1,2 km", {}, "X"}},
                   1,
                   false});
  {
    std::vector<Row> ten;
    for (int n = 0; n < 10; ++n) ten.push_back(Full(n));
    cases.push_back({"more_than_ten_stations_keep_the_first_ten", Page(Stations(12)), ten, 10, false});
  }
  {
    Row second = none;
    second.price = "1.99";
    cases.push_back({"unclosed_name_ends_the_scan",
                     Page(StationOf(Full(0)) + "<p>1.99<sup>9</sup></p>" + std::string(fuelName) + "Shell"),
                     {Full(0), second},
                     1,
                     true});
  }
  cases.push_back(
      {"unclosed_city_ends_the_scan_with_the_row_open",
       std::string(fuelName) + "Aral</span>" + std::string(CityPlace) + "85101 Lenting</span> and more text",
       {{{}, "Aral", {}, {}, {}}},
       0,
       true});
  cases.push_back({"unclosed_street_ends_the_scan",
                   std::string(fuelStreet) + "Hauptstra\xc3\x9f"
                                             "e 12 and no end tag",
                   {},
                   0,
                   true});
  cases.push_back(
      {"values_stand_as_they_are",
       std::string(fuelName) + "  Aral &amp; Co\n</span>" + std::string(CityPlace) + " 85101  Lenting </div>",
       {{{}, "  Aral &amp; Co\n", {}, {}, " 85101  Lenting "}},
       1,
       false});
  cases.push_back({"a_later_value_overwrites_an_earlier_one_in_the_row",
                   std::string(fuelName) + "Aral</span>" + std::string(fuelName) + "Esso</span>" +
                       std::string(CityPlace) + "X</div>",
                   {{{}, "Esso", {}, {}, "X"}},
                   1,
                   false});
  cases.push_back({"similar_class_names_are_no_markers",
                   "<span class=\"fuel-station-location-name-extra\">no</span><div class=\"fuel-station-location-city "
                   "small\">no</div><span class='fuel-station-location-name'>no</span><sup>9</sup >",
                   {},
                   0,
                   false});
  cases.push_back({"empty_page", "", {}, 0, false});
  cases.push_back({"foreign_page", Page("<p>Keine Tankstellen gefunden.</p>"), {}, 0, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, StationPageScanTest, ::testing::ValuesIn(Cases()), vornik::testing::ByName{});

// The values are views into html, not copies, so the page must outlive the scan. The end of the
// city is one past its last character and may therefore equal the end of the text.
TEST(StationPageScan, ValuesPointIntoThePage) {
  const std::string html = Page(Stations(1));
  const StationScan scan = ScanStationPage(html);
  ASSERT_TRUE(scan.rows[0].city.has_value());
  EXPECT_GE(scan.rows[0].city->data(), html.data());
  EXPECT_LE(scan.rows[0].city->data() + scan.rows[0].city->size(), html.data() + html.size());
}

}  // namespace
}  // namespace vornik::vehicle
