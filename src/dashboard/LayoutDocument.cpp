#include "dashboard/LayoutDocument.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"

namespace vornik::dashboard {

DataArray::DataArray(std::shared_ptr<std::vector<int32_t>> dataIntegers) : dI(std::move(dataIntegers)) {}

void AppendTile(CloudBox& document, const std::string& boxName, float width, float height,
                const std::string& spritePath, std::shared_ptr<std::vector<int32_t>> slots, int32_t type,
                int32_t color) {
  document.names.push_back(boxName);
  document.widths.push_back(BoxData::IndexOfWidth(width));
  document.heights.push_back(BoxData::IndexOfHeight(height));
  document.icons.push_back(BoxData::IndexOfSprite(spritePath));
  document.boxData.emplace_back(std::move(slots));
  document.types.push_back(type);
  document.colors.push_back(color);
}

// ---------------------------------------------------------------- writing

namespace {

void AppendInt(std::string& out, int32_t value) {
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
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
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
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c < 0x20) {
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
  } else {
    out += static_cast<char>(c);
  }
}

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
    AppendJsonString(out, document.names[i]);
  }
  out += "],\"boxData\":[";
  for (std::size_t i = 0; i < document.boxData.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"dI\":";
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

// ---------------------------------------------------------------- reading

namespace {

using nlohmann::json;

// Reads a JSON integer that fits 32 bits signed.
std::optional<int32_t> ReadInt32(const json& value) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

const json* Column(const json& root, const char* member, std::string& error) {
  auto it = root.find(member);
  if (it == root.end() || !it->is_array()) {
    error = std::string("member \"") + member + "\" is missing or not an array";
    return nullptr;
  }
  if (it->size() > MaxTiles) {
    error = std::string("member \"") + member + "\" has " + std::to_string(it->size()) + " entries (at most " +
            std::to_string(MaxTiles) + ")";
    return nullptr;
  }
  return &*it;
}

bool ReadIntArray(const json& array, const std::string& what, std::vector<int32_t>& out, std::string& error) {
  out.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    auto v = ReadInt32(array[i]);
    if (!v) {
      error = what + " entry " + std::to_string(i) + " is not a 32-bit integer";
      return false;
    }
    out.push_back(*v);
  }
  return true;
}

bool ReadIntColumn(const json& root, const char* member, std::vector<int32_t>& out, std::string& error) {
  const json* column = Column(root, member, error);
  return column != nullptr && ReadIntArray(*column, std::string("\"") + member + "\"", out, error);
}

bool ReadNames(const json& root, std::vector<std::string>& out, std::string& error) {
  const json* column = Column(root, "names", error);
  if (column == nullptr) return false;
  out.reserve(column->size());
  for (std::size_t i = 0; i < column->size(); ++i) {
    const json& name = (*column)[i];
    if (!name.is_string()) {
      error = "\"names\" entry " + std::to_string(i) + " is not a text";
      return false;
    }
    out.push_back(name.get<std::string>());
  }
  return true;
}

bool ReadBoxData(const json& root, std::vector<DataArray>& out, std::string& error) {
  const json* column = Column(root, "boxData", error);
  if (column == nullptr) return false;
  out.reserve(column->size());
  for (std::size_t i = 0; i < column->size(); ++i) {
    const json& entry = (*column)[i];
    std::string what = "\"boxData\" entry " + std::to_string(i);
    auto dI = entry.is_object() ? entry.find("dI") : entry.end();
    if (!entry.is_object() || dI == entry.end() || !dI->is_array()) {
      error = what + " has no \"dI\" array";
      return false;
    }
    if (dI->size() > MaxSlotsPerTile) {
      error = what + " has " + std::to_string(dI->size()) + " slots";
      return false;
    }
    auto slots = std::make_shared<std::vector<int32_t>>();
    if (!ReadIntArray(*dI, what + " \"dI\"", *slots, error)) return false;
    out.emplace_back(std::move(slots));
  }
  return true;
}

std::string TileFault(std::size_t tile, const std::string& what) {
  return "tile " + std::to_string(tile) + ": " + what;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

CloudBoxParse ParseCloudBox(std::string_view text) {
  CloudBoxParse result;
  if (text.size() > MaxDocumentBytes) {
    result.error = "document of " + std::to_string(text.size()) + " bytes (at most " +
                   std::to_string(MaxDocumentBytes) + ")";
    return result;
  }
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    result.error = "not JSON";
    return result;
  }
  if (!root.is_object()) {
    result.error = "not a JSON object";
    return result;
  }
  CloudBox document;
  std::string& error = result.error;
  bool read = ReadIntColumn(root, "widths", document.widths, error) &&
              ReadIntColumn(root, "heights", document.heights, error) &&
              ReadIntColumn(root, "icons", document.icons, error) && ReadNames(root, document.names, error) &&
              ReadBoxData(root, document.boxData, error) && ReadIntColumn(root, "types", document.types, error) &&
              ReadIntColumn(root, "colors", document.colors, error);
  if (!read) return result;
  error = ValidateCloudBox(document);
  if (error.empty()) result.document = std::move(document);
  return result;
}

std::string ValidateCloudBox(const CloudBox& document) {
  const std::size_t n = document.TileCount();
  if (n > MaxTiles) return std::to_string(n) + " tiles (at most " + std::to_string(MaxTiles) + ")";
  const std::pair<const char*, std::size_t> columns[] = {
      {"widths", document.widths.size()}, {"icons", document.icons.size()}, {"names", document.names.size()},
      {"boxData", document.boxData.size()}, {"types", document.types.size()}, {"colors", document.colors.size()}};
  for (const auto& [member, size] : columns) {
    if (size < n) {
      return std::string("\"") + member + "\" has " + std::to_string(size) + " entries for " + std::to_string(n) +
             " tiles";
    }
  }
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
  result.error = ValidateCloudBox(document);
  if (!result.error.empty()) return result;
  const std::size_t n = document.TileCount();
  result.records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    int32_t icon = document.icons[i];
    if (icon == -1) {
      if (rule == IconRule::AsIs) {
        result.error = TileFault(i, "icon index -1");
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
