#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::vehicle {

// A station row's address cut into the parts of a map service's place URL. A part the
// split did not reach stays empty (the row keeps its old value).
struct AddressSplit {
  std::optional<std::string> streetNumber;  // word 1 of the street text
  std::optional<std::string> streetOnly;    // the street text without that word
  std::optional<std::string> plz;           // word 0 of the city text
  std::optional<std::string> cityOnly;      // word 1 of the city text
  bool complete = false;
};

// The text split at every blank; two blanks in a row give an empty word between them.
std::vector<std::string_view> SplitAtBlanks(std::string_view text);

// Splits the street and city texts of a station row, in this order:
//
//   | step | part          | from                                          | stops when           |
//   |------|---------------|-----------------------------------------------|----------------------|
//   | 1    | streetNumber  | word 1 of the street                          | fewer than two words |
//   | 2    | streetOnly    | the street with every occurrence of word 1    | word 1 is empty      |
//   |      |               | removed (the blank before it stays)           |                      |
//   | 3    | plz           | word 0 of the city                            | -                    |
//   | 4    | cityOnly      | word 1 of the city (may be empty)             | fewer than two words |
// "Am Markt 3" gives streetNumber "Markt" and streetOnly "Am  3".
AddressSplit SplitStationAddress(std::string_view street, std::string_view city);

// One part of a URL path, percent-encoded: every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") becomes %XX, so "&", "#", "/", "?", "+" and blanks
// cannot change what the URL means.
std::string EscapePathPart(std::string_view part);

// The map service's place URL: base + "/maps/place/+" + street + "+" + number + "+" + plz
// + "+" + city, each part escaped for a URL path.
std::string PlaceUrl(std::string_view base, const AddressSplit& split);

}  // namespace vornik::vehicle
