/*
 * Cuts a station row's street and city texts at blanks and joins the pieces, percent-encoded, into
 * a place URL. SplitStationAddress fills the parts in a fixed order and returns early, leaving the
 * later ones unset. PlaceUrl accepts such a partial result: an unset part adds nothing, but its
 * plus sign stays.
 */
#include "vehicle/StationAddress.h"

namespace vornik::vehicle {
namespace {

// The word must not be empty: find would match at the same position again and again and the loop
// would not end. Matches inside longer words go too: "Weg 1 11" without "1" leaves "Weg" and two
// blanks.
std::string RemoveAll(std::string_view text, std::string_view word) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, from)) {
    out.append(text.substr(from, at - from));
    from = at + word.size();
  }
  out.append(text.substr(from));
  return out;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t from = 0;
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', from)) {
    words.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  // A text without blanks, even an empty one, still gives one word, so word 0 can be read without
  // a check.
  words.push_back(text.substr(from));
  return words;
}

AddressSplit SplitStationAddress(std::string_view street, std::string_view city) {
  AddressSplit split;
  const std::vector<std::string_view> streetWords = SplitAtBlanks(street);
  if (streetWords.size() < 2) return split;
  split.streetNumber = std::string(streetWords[1]);
  if (streetWords[1].empty()) return split;
  split.streetOnly = RemoveAll(street, streetWords[1]);

  const std::vector<std::string_view> cityWords = SplitAtBlanks(city);
  split.plz = std::string(cityWords[0]);
  if (cityWords.size() < 2) return split;
  split.cityOnly = std::string(cityWords[1]);
  split.complete = true;
  return split;
}

std::string EscapePathPart(std::string_view part) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(part.size());
  for (const char c : part) {
    // As a signed char, a byte above 127 would be negative and index outside hex; "ß", bytes C3
    // 9F, becomes %C3%9F.
    const auto byte = static_cast<unsigned char>(c);
    if (Unreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
    }
  }
  return out;
}

std::string PlaceUrl(std::string_view base, const AddressSplit& split) {
  auto part = [](const std::optional<std::string>& value) { return EscapePathPart(value.value_or("")); };
  std::string url(base);
  url += "/maps/place/+";
  url += part(split.streetOnly);
  url += "+";
  url += part(split.streetNumber);
  url += "+";
  url += part(split.plz);
  url += "+";
  url += part(split.cityOnly);
  return url;
}

}  // namespace vornik::vehicle
