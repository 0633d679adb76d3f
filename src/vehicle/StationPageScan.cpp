#include "vehicle/StationPageScan.h"

#include <cstring>

#include "common/Utf8.h"

namespace vornik::vehicle {
namespace {

// The next occurrence of a closing tag at or after a start that only grows. A search
// covers text past the previous answer only, so all searches together read the page once.
class NextTag {
 public:
  NextTag(std::string_view text, std::string_view tag) : text_(text), tag_(tag) {}

  std::size_t From(std::size_t start) {
    // A remembered tag at or past start is still the next one: with 50 remembered, a start of 30
    // needs no search and 60 does. A remembered npos is final, since a larger start cannot find
    // more.
    if (!searched_ || (found_ != std::string_view::npos && found_ < start)) {
      found_ = text_.find(tag_, start);
      searched_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view tag_;
  std::size_t found_ = std::string_view::npos;
  bool searched_ = false;
};

// Where the `count` characters before `end` start, or npos when fewer stand there. A
// character is a well-formed UTF-8 sequence, or a single byte that starts none.
std::size_t CharactersBefore(std::string_view text, std::size_t end, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (end == 0) return std::string_view::npos;
    std::size_t length = 1;
    for (std::size_t candidate = 2; candidate <= 4 && candidate <= end; ++candidate) {
      if (utf8::SequenceLength(text.substr(end - candidate, candidate)) == candidate) length = candidate;
    }
    end -= length;
  }
  return end;
}

bool StartsAt(std::string_view text, std::size_t p, std::string_view marker) {
  return text.size() - p >= marker.size() && std::memcmp(text.data() + p, marker.data(), marker.size()) == 0;
}

class Scanner {
 public:
  explicit Scanner(std::string_view html)
      : html_(html),
        nameEnd_(html, spanSuf),
        kmEnd_(html, spanSuf),
        kmCut_(html, spanPref),
        streetEnd_(html, divSuf),
        cityEnd_(html, divSuf) {}

  StationScan Run() {
    const std::size_t limit = html_.size() > fuelPrice.size() ? html_.size() - fuelPrice.size() : 0;
    std::size_t p = 0;
    while (p < limit && scan_.closedRows < MaxStations) {
      const void* next = std::memchr(html_.data() + p, '<', limit - p);
      if (next == nullptr) break;
      p = static_cast<std::size_t>(static_cast<const char*>(next) - html_.data());
      if (!Visit(p)) {
        scan_.unclosedBlock = true;
        break;
      }
      ++p;
    }
    return scan_;
  }

 private:
  // Reads a marker starting at p; false when its block has no closing tag.
  bool Visit(std::size_t p) {
    StationValues& row = scan_.rows[scan_.closedRows];
    if (StartsAt(html_, p, fuelPrice)) {
      if (const std::size_t from = CharactersBefore(html_, p, PriceWidth); from != std::string_view::npos) {
        row.price = html_.substr(from, p - from);
      }
      return true;
    }
    if (StartsAt(html_, p, fuelName)) return Block(p + fuelName.size(), nameEnd_, row.serviceName);
    if (StartsAt(html_, p, fuelKMPref)) return Distance(p + fuelKMPref.size(), row);
    if (StartsAt(html_, p, fuelStreet)) return Block(p + fuelStreet.size(), streetEnd_, row.street);
    if (StartsAt(html_, p, CityPlace)) {
      if (!Block(p + CityPlace.size(), cityEnd_, row.city)) return false;
      ++scan_.closedRows;
    }
    return true;
  }

  bool Block(std::size_t start, NextTag& end, std::optional<std::string_view>& value) {
    const std::size_t stop = end.From(start);
    if (stop == std::string_view::npos) return false;
    value = html_.substr(start, stop - start);
    return true;
  }

  bool Distance(std::size_t start, StationValues& row) {
    const std::size_t stop = kmEnd_.From(start);
    if (stop == std::string_view::npos) return false;
    const std::size_t cut = kmCut_.From(start);
    const std::size_t from =
        cut != std::string_view::npos && cut + spanPref.size() <= stop ? cut + spanPref.size() : start;
    row.km = html_.substr(from, stop - from);
    return true;
  }

  std::string_view html_;
  // Markers differ in length, so starts are sure to grow only within one kind of block; hence
  // separate search objects.
  NextTag nameEnd_;
  NextTag kmEnd_;
  NextTag kmCut_;
  NextTag streetEnd_;
  NextTag cityEnd_;
  StationScan scan_;
};

}  // namespace

StationScan ScanStationPage(std::string_view html) { return Scanner(html).Run(); }

}  // namespace vornik::vehicle
