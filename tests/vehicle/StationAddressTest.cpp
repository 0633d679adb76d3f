#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/CaseName.h"
#include "vehicle/StationAddress.h"

namespace vornik::vehicle {
namespace {

using Text = std::optional<std::string>;

struct SplitCase {
  std::string name;
  std::string street, city;
  // nullopt says that the split did not get this far; an empty string says that the word was there
  // but empty.
  Text streetNumber, streetOnly, plz, cityOnly;
  bool complete;
  Text url;  // the place URL under https://maps.example when complete
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class StationAddressTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StationAddressTest, SplitsStreetAndCityIntoThePlaceUrl) {
  const SplitCase& c = GetParam();
  const AddressSplit split = SplitStationAddress(c.street, c.city);
  EXPECT_EQ(split.streetNumber, c.streetNumber);
  EXPECT_EQ(split.streetOnly, c.streetOnly);
  EXPECT_EQ(split.plz, c.plz);
  EXPECT_EQ(split.cityOnly, c.cityOnly);
  EXPECT_EQ(split.complete, c.complete);
  // A complete row may leave url out, as the one with 12 12 Ring does; then only the split is
  // checked.
  if (c.url) {
    EXPECT_EQ(PlaceUrl("https://maps.example", split), *c.url);
  }
}

const std::string Strasse =
    "Hauptstra\xc3\x9f"
    "e";  // Hauptstraße in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Addresses, StationAddressTest,
    ::testing::Values(
        // The blank left behind by the removed number stays in streetOnly (escaped as %20).
        SplitCase{"street_and_house_number", Strasse + " 12", "85101 Musterstadt", "12", Strasse + " ", "85101",
                  "Musterstadt", true, "https://maps.example/maps/place/+Hauptstra%C3%9Fe%20+12+85101+Musterstadt"},
        SplitCase{"three_word_street", "Am Markt 3", "85101 Lenting", "Markt", "Am  3", "85101", "Lenting", true,
                  "https://maps.example/maps/place/+Am%20%203+Markt+85101+Lenting"},
        SplitCase{"every_occurrence_of_the_word_goes",
                  "12 12 Ring",
                  "85101 Lenting",
                  "12",
                  "  Ring",
                  "85101",
                  "Lenting",
                  true,
                  {}},
        SplitCase{"one_word_street_stops_at_once", "Marktplatz", "85101 Lenting", {}, {}, {}, {}, false, {}},
        SplitCase{"empty_street_stops_at_once", "", "85101 Lenting", {}, {}, {}, {}, false, {}},
        SplitCase{"two_blanks_give_an_empty_second_word", "Am  Markt 3", "85101 Lenting", "", {}, {}, {}, false, {}},
        SplitCase{"leading_blank_and_blank_second_word", "  Ring 4", "85101 Lenting", "", {}, {}, {}, false, {}},
        SplitCase{"one_word_city_stops_after_the_postcode",
                  Strasse + " 12",
                  "85101",
                  "12",
                  Strasse + " ",
                  "85101",
                  {},
                  false,
                  {}},
        SplitCase{"empty_second_city_word_still_opens", Strasse + " 12", "85101  Lenting", "12", Strasse + " ", "85101",
                  "", true, "https://maps.example/maps/place/+Hauptstra%C3%9Fe%20+12+85101+"},
        // Characters that would change the URL's meaning stay inside their part.
        SplitCase{"url_characters_are_escaped", "A&B/C 1#2?x", "85101 M+N", "1#2?x", "A&B/C ", "85101", "M+N", true,
                  "https://maps.example/maps/place/+A%26B%2FC%20+1%232%3Fx+85101+M%2BN"}),
    vornik::testing::ByName{});

// Each blank parts two words, so the three blanks in the first text give four.
TEST(StationAddress, SplitAtBlanksKeepsEmptyWords) {
  EXPECT_EQ(SplitAtBlanks("a  b "), (std::vector<std::string_view>{"a", "", "b", ""}));
  EXPECT_EQ(SplitAtBlanks(""), (std::vector<std::string_view>{""}));
}

// Escaping works byte by byte with upper-case hex digits, so a two-byte UTF-8 letter becomes two
// escapes.
TEST(StationAddress, EscapeKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(EscapePathPart("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(EscapePathPart(" %+\x7f\xff"), "%20%25%2B%7F%FF");
}

}  // namespace
}  // namespace vornik::vehicle
