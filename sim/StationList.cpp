/*
 * Makes up a repeatable world of fuel stations and renders the ones near a position as an HTML
 * page. ParseStationQuery turns raw request parameters into a StationQuery, Page passes it to
 * Nearby, and Nearby has StationOfCell build one station per grid cell around the position before
 * it sorts and cuts the list. Nothing is stored between calls: a station is recomputed from the
 * seed, its row and its column, and time moves its price alone. Any change to the hash, the draw
 * numbers or the tables therefore changes the whole world for a given seed.
 */
#include "sim/StationList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vornik::sim {
namespace {

// The grid of the station world: about 1.7 km a cell at the latitudes of Germany.
constexpr double CellLatitude = 0.015, CellLongitude = 0.0225;
// Four cells on each side plus the middle one give a 9 by 9 block, 81 stations to choose from. The
// block must hold at least StationsPerPage cells, because Nearby cuts with resize, which would
// otherwise append blank stations.
constexpr int SearchCells = 4;  // cells looked at on each side of the asked one
constexpr double EarthRadiusKm = 6371.0;

constexpr std::array<std::string_view, 12> Names = {"Aral",  "Shell", "Esso", "JET",        "Agip", "Avia",
                                                    "BayWa", "OMV",   "Star", "Raiffeisen", "HEM",  "Freie Tankstelle"};
// The literals are split after \x9f because a hex escape takes in every hex digit that follows,
// and the "e" of "straße" is one. In Towns the letters after the escapes are not hex digits, so no
// split is needed there.
constexpr std::array<std::string_view, 12> Streets = {
    "Hauptstra\xc3\x9f"
    "e",
    "Bahnhofstra\xc3\x9f"
    "e",
    "Gewerbering",
    "Industriestra\xc3\x9f"
    "e",
    "Schulstra\xc3\x9f"
    "e",
    "Ringstra\xc3\x9f"
    "e",
    "Gartenstra\xc3\x9f"
    "e",
    "Lindenstra\xc3\x9f"
    "e",
    "Bergstra\xc3\x9f"
    "e",
    "Waldstra\xc3\x9f"
    "e",
    "Marktplatz",
    "Dorfstra\xc3\x9f"
    "e"};
constexpr std::array<std::string_view, 12> Towns = {"85101 Lenting",
                                                    "85049 Ingolstadt",
                                                    "85080 Gaimersheim",
                                                    "85092 K\xc3\xb6sching",
                                                    "85098 Gro\xc3\x9fmehring",
                                                    "85120 Hepberg",
                                                    "85077 Manching",
                                                    "85104 Pf\xc3\xb6rring",
                                                    "85110 Kipfenberg",
                                                    "85117 Eitensheim",
                                                    "86633 Neuburg",
                                                    "85072 Eichst\xc3\xa4tt"};

// Euro cents above Diesel for the other fuel types.
constexpr std::array<int, 4> FuelTypeOffsetCents = {0, 9, 14, 0};

// Scrambles 64 bits so that neighbouring inputs, such as adjacent columns, give unrelated results.
// Unsigned arithmetic wraps by definition, so the result is the same on every platform.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A uniform value in [0, 1) from a hash and a draw number.
double Unit(std::uint64_t hash, std::uint64_t draw) {
  // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor 2^-53
  // scales them. The largest value is (2^53 - 1) / 2^53, so 1 is not reached.
  return static_cast<double>(Mix(hash + draw * 0x632be59bd9b4e019ULL) >> 11) * 0x1.0p-53;
}

// An index in 0..count-1: with 12 entries a draw of 0.5 gives 6 and one of 0.99 gives 11. The cap
// holds the last index as the upper limit whatever the rounding does. `count` must be at least 1.
std::size_t Pick(std::uint64_t hash, std::uint64_t draw, std::size_t count) {
  return std::min(count - 1, static_cast<std::size_t>(Unit(hash, draw) * static_cast<double>(count)));
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Great-circle distance by the haversine formula. One grid row, 0.015 degrees of latitude, comes
// to about 1.67 km.
double DistanceKm(double lat1, double lon1, double lat2, double lon2) {
  const double dLat = Radians(lat2 - lat1), dLon = Radians(lon2 - lon1);
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(Radians(lat1)) * std::cos(Radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1, where asin gives NaN; a NaN distance would also break
  // the ordering that the sort in Nearby relies on.
  return 2 * EarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// Works in one pass over the input, so the "&" of an entity it has just written is not escaped
// again. The bytes of UTF-8 umlauts match no case and pass through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Accepts "48.76" and "48,76" alike. from_chars ignores the locale and takes neither leading
// blanks nor a plus sign.
std::optional<double> Degrees(const std::string& text) {
  std::string plain = text;
  std::replace(plain.begin(), plain.end(), ',', '.');
  double value = 0;
  const char* end = plain.data() + plain.size();
  auto [ptr, ec] = std::from_chars(plain.data(), end, value);
  // The whole text must be used up, so "48.7x" is refused, and so is "1,234.5", which has two
  // points after the replacement. from_chars also reads "inf" and "nan", hence the check for a
  // finite value.
  if (plain.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Refuses "5.0", "5 km" and numbers too large for an int, which from_chars reports through `ec`. A
// negative number is read, so callers check the range themselves.
std::optional<int> Whole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

const char* FuelTypeName(int fuelType) {
  switch (fuelType) {
    case 1:
      return "Super E10";
    case 2:
      return "Super E5";
    default:
      return "Diesel";
  }
}

}  // namespace

std::string DistanceText(double km) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f km", km);
  std::string text = buffer;
  // The unit holds no point, so only the decimal one can be replaced: 12.34 becomes "12,3 km".
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// The cents are padded to two digits, so 205 gives "2.05". Expects an amount of zero or more,
// since the remainder of a negative one carries its own sign.
std::string PriceText(int priceCents) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d.%02d", priceCents / 100, priceCents % 100);
  return buffer;
}

// Each property uses its own draw number, 1 to 9; sharing a number would tie two properties
// together. The fuel type is not hashed, so a station keeps its name, place and drift for every
// fuel and only the offset differs. `km` stays 0 until Nearby fills it in. `fuelType` indexes the
// offset table and must be in 0..3.
NearbyStation StationList::StationOfCell(std::int64_t row, std::int64_t column, int fuelType, double seconds) const {
  const std::uint64_t hash =
      Mix(seed_ ^ Mix(static_cast<std::uint64_t>(row) * 0x100000001b3ULL ^ Mix(static_cast<std::uint64_t>(column))));
  NearbyStation station;
  station.name = Names[Pick(hash, 1, Names.size())];
  station.street = std::string(Streets[Pick(hash, 2, Streets.size())]) + " " + std::to_string(1 + Pick(hash, 3, 120));
  station.city = Towns[Pick(hash, 4, Towns.size())];
  // The station stays between 0.1 and 0.9 of its cell, so stations of adjacent rows cannot
  // coincide. Row 3250 gives latitudes from 48.7515 to 48.7635.
  station.latitude = (static_cast<double>(row) + 0.1 + 0.8 * Unit(hash, 5)) * CellLatitude;
  station.longitude = (static_cast<double>(column) + 0.1 + 0.8 * Unit(hash, 6)) * CellLongitude;
  // A base price of 1.62 to 1.87 for Diesel and a drift of up to 4 cents over 2 to 6 hours.
  const double base = 162 + 25 * Unit(hash, 7) + FuelTypeOffsetCents[static_cast<std::size_t>(fuelType)];
  const double period = 7200 + 14400 * Unit(hash, 8);
  const double phase = 2 * std::numbers::pi * Unit(hash, 9);
  // Subtracting the sine's value at time 0 makes the drift start at 0, whatever the phase. The
  // wave is thus measured from its start: with a phase of a quarter turn it runs between 0 and -8
  // cents.
  const double drift = 4 * (std::sin(2 * std::numbers::pi * seconds / period + phase) - std::sin(phase));
  // For example, a draw of 0.4 and Super E10 give 162 + 10 + 9 = 181 at time 0, shown as 1.81.
  station.priceCents = static_cast<int>(std::lround(base + drift));
  return station;
}

std::vector<NearbyStation> StationList::Nearby(const StationQuery& query, double secondsSinceStart) const {
  // floor, not a plain cast, which would round towards zero and put latitudes just south of the
  // equator into row 0 instead of row -1. 48.76 / 0.015 is 3250.67, so row 3250.
  const auto row = static_cast<std::int64_t>(std::floor(query.latitude / CellLatitude));
  const auto column = static_cast<std::int64_t>(std::floor(query.longitude / CellLongitude));
  // Keeps the index inside the offset table for a query that did not come through
  // ParseStationQuery.
  const int fuelType = std::clamp(query.fuelType, 1, 3);
  std::vector<NearbyStation> stations;
  for (std::int64_t r = row - SearchCells; r <= row + SearchCells; ++r) {
    for (std::int64_t c = column - SearchCells; c <= column + SearchCells; ++c) {
      NearbyStation station = StationOfCell(r, c, fuelType, secondsSinceStart);
      station.km = DistanceKm(query.latitude, query.longitude, station.latitude, station.longitude);
      stations.push_back(std::move(station));
    }
  }
  // std::sort does not keep the order of equal elements, so equal distances are settled by
  // latitude.
  std::sort(stations.begin(), stations.end(), [](const NearbyStation& a, const NearbyStation& b) {
    return a.km != b.km ? a.km < b.km : a.latitude < b.latitude;
  });
  stations.resize(StationsPerPage);
  return stations;
}

namespace {

// The number is the station's rank on this page, counted from 1, not an identity: the same station
// can get another number when the position moves.
void AppendStation(std::string& page, const NearbyStation& s, std::size_t index) {
  const std::string id = std::to_string(index + 1);
  page += "        <li class=\"fuel-station-item\" id=\"station-" + id + "\">\n";
  page += "          <a class=\"fuel-station-link d-flex\" href=\"/tankstelle/" + id + "\">\n";
  page += "            <div class=\"fuel-station-price\">\n";
  page += "              <span class=\"price-text price-large\">" + PriceText(s.priceCents) + "<sup>9</sup></span>\n";
  page += "              <small class=\"price-unit\">&euro;/l</small>\n";
  page += "            </div>\n";
  page += "            <div class=\"fuel-station-location\">\n";
  page += "              <span class=\"fuel-station-location-name\">" + Escape(s.name) + "</span>\n";
  page += "              <div class=\"fuel-station-location-distance d-flex justify-content-end\">\n";
  page += "                <span>" + DistanceText(s.km) + "</span>\n";
  page += "              </div>\n";
  page += "              <div class=\"fuel-station-location-street\">" + Escape(s.street) + "</div>\n";
  page += "              <div class=\"fuel-station-location-city\">" + Escape(s.city) + "</div>\n";
  page += "            </div>\n";
  page += "          </a>\n";
  page += "          <span class=\"badge badge-open\">Ge&ouml;ffnet</span>\n";
  page += "        </li>\n";
}

}  // namespace

std::string StationList::Page(const StationQuery& query, double secondsSinceStart) const {
  const std::vector<NearbyStation> stations = Nearby(query, secondsSinceStart);
  const std::string fuel = FuelTypeName(query.fuelType);
  std::string page;
  page.reserve(16 * 1024);
  page += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n  <meta charset=\"utf-8\">\n";
  page += "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "  <title>" + fuel + "-Preise in der N&auml;he | Tankstellen-Liste</title>\n";
  page += "  <link rel=\"stylesheet\" href=\"/static/site.css\">\n</head>\n<body class=\"page-list\">\n";
  page += "  <header class=\"site-header\">\n    <nav class=\"navbar\"><a class=\"brand\" href=\"/\">Spritpreise</a>\n";
  page += "      <ul class=\"nav\"><li><a href=\"/karte\">Karte</a></li><li><a href=\"/hilfe\">Hilfe</a></li></ul>\n";
  page += "    </nav>\n  </header>\n  <main class=\"container\">\n";
  // The radius appears in this heading only; Nearby does not filter by it, so r=1 still lists
  // twelve stations.
  page += "    <h1>" + fuel + " im Umkreis von " + std::to_string(query.radiusKm) + " km";
  // Inserted without Escape, which relies on the postcode being empty or five digits, as
  // ParseStationQuery ensures.
  if (!query.postcode.empty()) page += " um " + query.postcode;
  page += "</h1>\n    <p class=\"lead\">" + std::to_string(stations.size()) +
          " Tankstellen gefunden, sortiert nach Entfernung.</p>\n";
  page += "    <section class=\"fuel-station-list\">\n      <ul class=\"list-unstyled\">\n";
  for (std::size_t i = 0; i < stations.size(); ++i) AppendStation(page, stations[i], i);
  page += "      </ul>\n    </section>\n  </main>\n";
  page += "  <footer class=\"site-footer\">\n    <p>Alle Angaben ohne Gew&auml;hr. Preise in Euro je Liter.</p>\n";
  page += "  </footer>\n  <script src=\"/static/site.js\" defer></script>\n</body>\n</html>\n";
  return page;
}

// A null pointer means that the parameter was absent. Checks run in order and the first failure
// supplies the message.
StationQueryParse ParseStationQuery(const std::string* lat, const std::string* lon, const std::string* fuelType,
                                    const std::string* postcode, const std::string* radius) {
  StationQuery query;
  if (lat == nullptr || lon == nullptr) return {std::nullopt, "lat and lon are required"};
  const auto latitude = Degrees(*lat);
  const auto longitude = Degrees(*lon);
  // Both limits are allowed. Degrees has already refused NaN, which would pass both comparisons.
  if (!latitude || *latitude < -90 || *latitude > 90) return {std::nullopt, "lat must be a number in -90..90"};
  if (!longitude || *longitude < -180 || *longitude > 180) return {std::nullopt, "lon must be a number in -180..180"};
  query.latitude = *latitude;
  query.longitude = *longitude;
  // An absent optional parameter keeps the default of StationQuery, while one that is present but
  // unreadable refuses the whole query.
  if (fuelType != nullptr) {
    const auto type = Whole(*fuelType);
    if (!type || *type < 1 || *type > 3) return {std::nullopt, "spritsorte must be 1, 2 or 3"};
    query.fuelType = *type;
  }
  if (radius != nullptr) {
    const auto r = Whole(*radius);
    if (!r || *r < 1 || *r > 25) return {std::nullopt, "r must be a whole number of km in 1..25"};
    query.radiusKm = *r;
  }
  // Unlike the others, a malformed postcode such as "8510a" is dropped without an error, since it
  // only decorates the heading.
  if (postcode != nullptr && postcode->size() == 5 &&
      std::all_of(postcode->begin(), postcode->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    query.postcode = *postcode;
  }
  return {query, {}};
}

}  // namespace vornik::sim
