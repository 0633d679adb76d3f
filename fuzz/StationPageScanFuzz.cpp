// Feeds arbitrary bytes to the station-page scan. Besides crashes and sanitizer reports
// (a read outside the text) it checks the scan's promises: every value lies inside the
// text, prices are four characters (4 to 16 bytes), no row past the closed ones is written beyond the
// open one, and the result equals a plain reading of the rules that searches every
// closing tag afresh (which the scan's search-once shortcut must not change).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <vector>

#include "common/Utf8.h"
#include "vehicle/StationPageScan.h"

namespace {

using namespace vornik::vehicle;
using View = std::optional<std::string_view>;

bool Inside(const View& value, std::string_view text) {
  return !value || (value->data() >= text.data() && value->data() + value->size() <= text.data() + text.size());
}

bool Same(const View& a, const View& b) {
  return a.has_value() == b.has_value() && (!a || (a->data() == b->data() && a->size() == b->size()));
}

bool SameRow(const StationValues& a, const StationValues& b) {
  return Same(a.price, b.price) && Same(a.serviceName, b.serviceName) && Same(a.km, b.km) && Same(a.street, b.street) &&
         Same(a.city, b.city);
}

bool Empty(const StationValues& r) { return !r.price && !r.serviceName && !r.km && !r.street && !r.city; }

// Where the four characters before `end` start, decoding the text from its start (a byte
// that starts no sequence is a character); npos when fewer stand there.
std::size_t FourCharactersBefore(std::string_view html, std::size_t end) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < end;) {
    starts.push_back(i);
    const std::size_t length = vornik::utf8::SequenceLength(html.substr(i, end - i));
    i += length == 0 ? 1 : length;
  }
  return starts.size() < PriceWidth ? std::string_view::npos : starts[starts.size() - PriceWidth];
}

// The rules read literally: every position, every closing tag searched from its block.
StationScan Reference(std::string_view html) {
  StationScan scan;
  const std::size_t n = html.size();
  auto at = [&](std::size_t p, std::string_view m) { return n - p >= m.size() && html.substr(p, m.size()) == m; };
  for (std::size_t p = 0; p < n && scan.closedRows < MaxStations; ++p) {
    if (p + fuelPrice.size() >= n || html[p] != '<') continue;  // every marker starts with '<'
    StationValues& row = scan.rows[scan.closedRows];
    auto block = [&](std::size_t start, std::string_view end, View& value) {
      std::size_t stop = html.find(end, start);
      if (stop == std::string_view::npos) return false;
      value = html.substr(start, stop - start);
      return true;
    };
    bool ok = true;
    if (at(p, fuelPrice)) {
      if (std::size_t from = FourCharactersBefore(html, p); from != std::string_view::npos) {
        row.price = html.substr(from, p - from);
      }
    } else if (at(p, fuelName)) {
      ok = block(p + fuelName.size(), spanSuf, row.serviceName);
    } else if (at(p, fuelKMPref)) {
      View s;
      ok = block(p + fuelKMPref.size(), spanSuf, s);
      if (ok) {
        std::size_t cut = s->find(spanPref);
        row.km = cut == std::string_view::npos ? *s : s->substr(cut + spanPref.size());
      }
    } else if (at(p, fuelStreet)) {
      ok = block(p + fuelStreet.size(), divSuf, row.street);
    } else if (at(p, CityPlace)) {
      ok = block(p + CityPlace.size(), divSuf, row.city);
      if (ok) ++scan.closedRows;
    }
    if (!ok) {
      scan.unclosedBlock = true;
      break;
    }
  }
  return scan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const StationScan scan = ScanStationPage(text);
  if (scan.closedRows > MaxStations) std::abort();
  for (std::size_t i = 0; i < MaxStations; ++i) {
    const StationValues& r = scan.rows[i];
    if (!Inside(r.price, text) || !Inside(r.serviceName, text) || !Inside(r.km, text) || !Inside(r.street, text) ||
        !Inside(r.city, text)) {
      std::abort();
    }
    if (r.price && (r.price->size() < PriceWidth || r.price->size() > 4 * PriceWidth)) std::abort();
    if (i > scan.closedRows && !Empty(r)) std::abort();
    if (i < scan.closedRows && !r.city) std::abort();
  }
  const StationScan reference = Reference(text);
  if (reference.closedRows != scan.closedRows || reference.unclosedBlock != scan.unclosedBlock) std::abort();
  for (std::size_t i = 0; i < MaxStations; ++i) {
    if (!SameRow(reference.rows[i], scan.rows[i])) std::abort();
  }
  return 0;
}
