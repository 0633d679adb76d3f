#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornik::utf8 {

// UTF-8 as the app and the backend service both read it. A well-formed sequence:
//
//   lead      | length | second byte   | what it excludes
//   ----------|--------|---------------|---------------------------------------------
//   00..7F    | 1      |               |
//   C2..DF    | 2      | 80..BF        | C0, C1: overlong forms of ASCII
//   E0        | 3      | A0..BF        | overlong forms
//   E1..EC    | 3      | 80..BF        |
//   ED        | 3      | 80..9F        | the surrogates D800..DFFF
//   EE..EF    | 3      | 80..BF        |
//   F0        | 4      | 90..BF        | overlong forms
//   F1..F3    | 4      | 80..BF        |
//   F4        | 4      | 80..8F        | code points above U+10FFFF
//   80..BF, C0, C1, F5..FF: no sequence starts here
//
// Later bytes of a sequence are 80..BF.

// The length of the well-formed sequence at the start of `text`, or 0 when none starts
// there (also for an empty text and a sequence cut off by its end).
constexpr std::size_t SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondMin = 0xA0;
    if (lead == 0xED) secondMax = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondMin = 0x90;
    if (lead == 0xF4) secondMax = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < secondMin || second > secondMax) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Whether the whole text is well-formed UTF-8.
constexpr bool IsValid(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// The length in UTF-16 code units: two for a code point above U+FFFF, one for any other,
// and one for each byte that starts no sequence (the replacement character it reads as).
constexpr std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    units += length == 4 ? 2 : 1;
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return units;
}

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
inline std::string Valid(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      valid.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return valid;
}

// The longest start of `text` of at most `maxBytes` bytes that ends after a whole
// sequence (a byte that starts none counts as one).
constexpr std::string_view CutAt(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = SequenceLength(text.substr(end));
    const std::size_t step = length == 0 ? 1 : length;
    if (end + step > maxBytes) break;
    end += step;
  }
  return text.substr(0, end);
}

}  // namespace vornik::utf8
