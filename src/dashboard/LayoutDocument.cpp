/*
 * Carries a page's layout between its tiles, the column form and JSON text. AppendTile turns sizes
 * and sprite names into table positions, and ToCompactJson writes the columns out. In the other
 * direction ValidateCloudBox is the gate: DecodeRecords passes a document through it before using
 * the stored positions as table indices. What links these steps is the CloudBox handed in, whose
 * columns belong together by position.
 */
#include "dashboard/LayoutDocument.h"

#include <charconv>
#include <utility>

#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"

namespace vornik::dashboard {

DataArray::DataArray(std::shared_ptr<std::vector<int32_t>> dataIntegers) : dI(std::move(dataIntegers)) {}

bool AppendTile(CloudBox& document, const std::string& boxName, float width, float height,
                const std::string& spritePath, std::shared_ptr<std::vector<int32_t>> slots, int32_t type,
                int32_t color) {
  if (document.TileCount() >= MaxTilesPerPage) return false;
  // From here each of the seven columns gains exactly one entry, which keeps position i the same
  // tile in all of them.
  document.names.push_back(boxName);
  document.widths.push_back(BoxData::IndexOfWidth(width));
  document.heights.push_back(BoxData::IndexOfHeight(height));
  // Of the three table positions, only this one may be -1 in a document that ValidateCloudBox
  // accepts.
  document.icons.push_back(BoxData::IndexOfSprite(spritePath));
  document.boxData.emplace_back(std::move(slots));
  document.types.push_back(type);
  document.colors.push_back(color);
  return true;
}

// ---------------------------------------------------------------- writing

namespace {

void AppendInt(std::string& out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code needs no check.
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendIntArray(std::string& out, const std::vector<int32_t>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    AppendInt(out, values[i]);
  }
  out += ']';
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // comparisons below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms, so they end in the 0 branch, as do stray
  // continuation bytes and ASCII; callers handle ASCII themselves.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below: a text ending in E2 82 announces three bytes but has two,
  // and the third would lie past the view.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void AppendEscapedChar(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (c < 0x20) {
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
  } else {
    out += static_cast<char>(c);
  }
}

// How many bytes of a title the writer keeps: it is cut before the first character that
// would take what reads back past MaxTitleBytes (an invalid byte reads back as U+FFFD,
// three bytes).
std::size_t KeptTitleBytes(std::string_view text) {
  constexpr std::size_t replacementBytes = 3;
  // A byte reads back as at most three, so a text this short fits even if every byte is invalid,
  // and the scan can be skipped.
  if (text.size() * replacementBytes <= MaxTitleBytes) return text.size();  // nothing to cut
  std::size_t readBack = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : Utf8SequenceLength(text, i);
    // What is counted is the size after reading back, not the escaped size: a newline counts 1
    // although it is written as two characters. The bytes 'a', 0xFF, 'b' count 1 + 3 + 1 = 5,
    // while i moves on by only 3.
    const std::size_t grows = length == 0 ? replacementBytes : length;
    if (readBack + grows > MaxTitleBytes) break;
    readBack += grows;
    i += length == 0 ? 1 : length;
  }
  return i;
}

// Steps through the text exactly as KeptTitleBytes does; the two must agree on where characters
// begin, or a cut title could end inside one.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      AppendEscapedChar(out, c);
      ++i;
      continue;
    }
    std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\ufffd";
      // Only one byte is passed over, so the next is judged afresh: E2 82 followed by 'a' gives
      // two replacement characters and then the 'a'.
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out += '"';
}

}  // namespace

std::string ToCompactJson(const CloudBox& document) {
  std::string out;
  std::size_t titleBytes = 0;
  // The 3 covers two quotes and a comma. The total is only an estimate to save reallocations;
  // escapes may exceed it and the string then grows.
  for (const auto& name : document.names) titleBytes += name.size() + 3;
  out.reserve(96 + document.heights.size() * 48 + titleBytes);
  out += "{\"widths\":";
  AppendIntArray(out, document.widths);
  out += ",\"heights\":";
  AppendIntArray(out, document.heights);
  out += ",\"icons\":";
  AppendIntArray(out, document.icons);
  out += ",\"names\":[";
  for (std::size_t i = 0; i < document.names.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& title = document.names[i];
    // The cut is made on the raw title, before escaping, so it cannot split an escape sequence.
    AppendJsonString(out, std::string_view(title).substr(0, KeptTitleBytes(title)));
  }
  out += "],\"boxData\":[";
  for (std::size_t i = 0; i < document.boxData.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"dI\":";
    // A tile with a null slot array is written as []. The shared empty vector lets both branches
    // below yield a reference, so no slots are copied.
    static const std::vector<int32_t> none;
    AppendIntArray(out, document.boxData[i].dI ? *document.boxData[i].dI : none);
    out += '}';
  }
  out += "],\"types\":";
  AppendIntArray(out, document.types);
  out += ",\"colors\":";
  AppendIntArray(out, document.colors);
  out += '}';
  return out;
}

// ---------------------------------------------------------------- checking

namespace {

std::string TileFault(std::size_t tile, const std::string& what) {
  return "tile " + std::to_string(tile) + ": " + what;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

// Returns at the first fault found. The column lengths are checked ahead of the tiles because the
// loop indexes every column up to the length of heights.
std::string ValidateCloudBox(const CloudBox& document) {
  const std::size_t n = document.TileCount();
  if (n > MaxTilesPerPage) return std::to_string(n) + " tiles (at most " + std::to_string(MaxTilesPerPage) + ")";
  const std::pair<const char*, std::size_t> columns[] = {
      {"widths", document.widths.size()},   {"icons", document.icons.size()}, {"names", document.names.size()},
      {"boxData", document.boxData.size()}, {"types", document.types.size()}, {"colors", document.colors.size()}};
  for (const auto& [member, size] : columns) {
    // Longer columns pass: with 3 heights and 4 names, the fourth name is not looked at.
    if (size < n) {
      return std::string("\"") + member + "\" has " + std::to_string(size) + " entries for " + std::to_string(n) +
             " tiles";
    }
  }
  // The cast comes before the subtraction so that the bounds are signed and a stored -1 compares
  // as below 0 instead of wrapping to a huge number.
  const int32_t lastWidth = static_cast<int32_t>(BoxData::XSize().size()) - 1;
  const int32_t lastHeight = static_cast<int32_t>(BoxData::YSize().size()) - 1;
  const int32_t lastIcon = static_cast<int32_t>(BoxData::SpriteNames().size()) - 1;
  const int32_t lastColor = static_cast<int32_t>(BoxData::AColors().size()) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (!InRange(document.widths[i], 0, lastWidth)) {
      return TileFault(i, "width index " + std::to_string(document.widths[i]) + " outside the table");
    }
    if (!InRange(document.heights[i], 0, lastHeight)) {
      return TileFault(i, "height index " + std::to_string(document.heights[i]) + " outside the table");
    }
    if (!InRange(document.icons[i], -1, lastIcon)) {
      return TileFault(i, "icon index " + std::to_string(document.icons[i]) + " outside the table");
    }
    if (document.names[i].size() > MaxTitleBytes) {
      return TileFault(i, "title of " + std::to_string(document.names[i].size()) + " bytes");
    }
    const auto& slots = document.boxData[i].dI;
    // A null array counts as zero slots and so gets the same error as one that is too short.
    std::size_t slotCount = slots ? slots->size() : 0;
    if (slotCount < static_cast<std::size_t>(SlotCount) || slotCount > MaxSlotsPerTile) {
      return TileFault(i, "\"dI\" holds " + std::to_string(slotCount) + " slots, 4 needed");
    }
    if (!InRange(document.types[i], KindData, KindCount - 1)) {
      return TileFault(i, "kind " + std::to_string(document.types[i]) + " outside -1..7");
    }
    if (!InRange(document.colors[i], -1, lastColor)) {
      return TileFault(i, "colour index " + std::to_string(document.colors[i]) + " outside the table");
    }
  }
  return {};
}

RecordsDecode DecodeRecords(const CloudBox& document, IconRule rule) {
  RecordsDecode result;
  // The table lookups below do no range check of their own; they rely on this call having accepted
  // every index.
  result.error = ValidateCloudBox(document);
  if (!result.error.empty()) return result;
  const std::size_t n = document.TileCount();
  result.records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    int32_t icon = document.icons[i];
    // The validator lets -1 through for icons, so it has to be replaced or refused here, before it
    // is used as an index.
    if (icon == -1) {
      if (rule == IconRule::AsIs) {
        result.error = TileFault(i, "icon index -1");
        // Tiles before this one are already decoded; dropping them means an error does not come
        // with a partial page.
        result.records.clear();
        return result;
      }
      icon = static_cast<int32_t>(BoxData::SpriteNames().size()) - 1;
      ++result.substitutedIcons;
    }
    result.records.push_back(std::make_shared<BoxLoaded>(
        BoxData::XSize()[document.widths[i]], BoxData::YSize()[document.heights[i]], BoxData::SpriteNames()[icon],
        document.names[i], document.boxData[i].dI, document.types[i], document.colors[i]));
  }
  return result;
}

}  // namespace vornik::dashboard
