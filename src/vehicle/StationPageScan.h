#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vornik::vehicle {

// The markers of the fuel-price site's station list, letter for letter; the double quotes
// around the class names belong to the markers.
inline constexpr std::string_view fuelPrice = "<sup>9</sup>";
inline constexpr std::string_view fuelName = "<span class=\"fuel-station-location-name\">";
inline constexpr std::string_view fuelKMPref =
    "<div class=\"fuel-station-location-distance d-flex justify-content-end\">";
inline constexpr std::string_view fuelStreet = "<div class=\"fuel-station-location-street\">";
inline constexpr std::string_view CityPlace = "<div class=\"fuel-station-location-city\">";
inline constexpr std::string_view spanPref = "<span>";
inline constexpr std::string_view spanSuf = "</span>";
inline constexpr std::string_view divSuf = "</div>";

// The price text is this many characters (UTF-8 sequences, not bytes) before the price
// marker.
inline constexpr std::size_t PriceWidth = 4;
// The scan fills at most this many station rows.
inline constexpr std::size_t MaxStations = 10;

// The values the scan wrote into one station row; a value the page did not give stays
// empty (the row keeps its old text). The views point into the scanned page.
struct StationValues {
  std::optional<std::string_view> price;
  std::optional<std::string_view> serviceName;
  std::optional<std::string_view> km;
  std::optional<std::string_view> street;
  std::optional<std::string_view> city;
};

struct StationScan {
  std::array<StationValues, MaxStations> rows;
  // Rows closed by a city block (the row index the scan ended at).
  std::size_t closedRows = 0;
  // True when a name, distance, street or city block had no closing tag after it, which
  // ended the scan; what was read before it stays in `rows`.
  bool unclosedBlock = false;
};

// Reads up to ten stations out of a station-list page.
//
//   | rule                      | effect                                                      |
//   |---------------------------|-------------------------------------------------------------|
//   | positions                 | every p in order, but none with p + 12 >= length; a marker   |
//   |                           | counts only where it starts at p and ends inside the text    |
//   | order at p                | price, name, distance, street, city                          |
//   | price "<sup>9</sup>"      | price = the 4 characters before p, "€1,7" of 6 bytes too     |
//   |                           | (with fewer before it the marker is not a price)             |
//   | name                      | serviceName = text up to the next "</span>"                  |
//   | distance                  | text up to the next "</span>", then the part after its first |
//   |                           | "<span>" (the whole text when it holds none)                 |
//   | street                    | street = text up to the next "</div>"                        |
//   | city                      | city = text up to the next "</div>"; the row is closed       |
//   | ten rows closed           | the rest of the page is skipped                              |
//   | no closing tag after it   | the scan ends                                                |
// Values stand as they are between the markers (no trimming, no entity decoding); a later
// value of the same kind in the same row replaces the earlier one. The scan is linear in
// the page's length: each closing tag is searched for only past the last one found.
StationScan ScanStationPage(std::string_view html);

}  // namespace vornik::vehicle
