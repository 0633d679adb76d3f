#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::sim {

// One fuel station near the asked position, as the station page shows it.
struct NearbyStation {
  std::string name;    // "Aral", "JET", ...
  std::string street;  // one-word street and house number: "Bahnhofstraße 12"
  std::string city;    // postcode and town: "85101 Lenting"
  double latitude = 0;
  double longitude = 0;
  double km = 0;       // distance from the asked position
  int priceCents = 0;  // 174 for 1.74 (the page adds the superscript 9)
};

// What the station page was asked for.
struct StationQuery {
  double latitude = 0;
  double longitude = 0;
  int fuelType = 3;      // "spritsorte": 1 Super E10, 2 Super E5, 3 Diesel
  std::string postcode;  // "ort", five digits or empty
  int radiusKm = 5;      // "r"
};

// The demo car's fuel stations: a fixed world of one station per grid cell of about
// 1.7 km, each with a name, a German street and town and a base price drawn from its
// cell and the seed, so the same position always shows the same stations and a moved
// position shows the stations around it. Prices drift slowly and smoothly with time
// (a few cents over hours); at time 0 they are the base prices. Pure and repeatable.
class StationList {
 public:
  static constexpr std::size_t StationsPerPage = 12;

  explicit StationList(std::uint64_t seed) : seed_(seed) {}

  // The twelve stations nearest the query's position, nearest first, priced at
  // `secondsSinceStart`.
  std::vector<NearbyStation> Nearby(const StationQuery& query, double secondsSinceStart) const;

  // The HTML page of the site for those stations, amid ordinary markup. Each station
  // carries the price before "<sup>9</sup>" and the name, distance, street and city
  // blocks the app's scan reads; nothing else on the page looks like them.
  std::string Page(const StationQuery& query, double secondsSinceStart) const;

 private:
  NearbyStation StationOfCell(std::int64_t row, std::int64_t column, int fuelType, double seconds) const;

  std::uint64_t seed_;
};

// Reads the query of the station page: "lat" and "lon" (decimal point or comma) are
// required and must be inside -90..90 and -180..180; "spritsorte" 1..3 and "r" 1..25
// are optional. Returns the error text when the query cannot be served.
struct StationQueryParse {
  std::optional<StationQuery> query;
  std::string error;
};
StationQueryParse ParseStationQuery(const std::string* lat, const std::string* lon, const std::string* fuelType,
                                    const std::string* postcode, const std::string* radius);

// "1,2 km": one decimal, German comma.
std::string DistanceText(double km);
// "1.74": euros with a point, as the site writes the price before its superscript 9.
std::string PriceText(int priceCents);

}  // namespace vornik::sim
