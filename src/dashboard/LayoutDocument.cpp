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

// Reads a layout document straight from nlohmann's event parser into the columns, with
// no intermediate tree (a save is read back on every sign-in, so this is on the start-up
// path). Nesting of the document, by depth:
//   0 | before the root object
//   1 | inside the root object: member keys
//   2 | inside a column array: its entries
//   3 | inside a "boxData" entry object: its keys
//   4 | inside a "dI" array: the slots
// Unknown members and unknown keys of a "boxData" entry are skipped whatever they hold.
class CloudBoxReader final : public nlohmann::json_sax<json> {
 public:
  CloudBox document;
  std::string error;

  bool Finish() {
    if (!error.empty()) return false;
    for (std::size_t i = 0; i < MemberCount; ++i) {
      if (!seen_[i]) return Fail(std::string("member \"") + MemberNames[i] + "\" is missing or not an array");
    }
    return true;
  }

  bool null() override { return Scalar(Kind::Other, 0); }
  bool boolean(bool) override { return Scalar(Kind::Other, 0); }
  bool number_integer(number_integer_t value) override { return Scalar(Kind::Integer, value); }
  bool number_unsigned(number_unsigned_t value) override {
    return value > static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max())
               ? Scalar(Kind::Other, 0)
               : Scalar(Kind::Integer, static_cast<number_integer_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(Kind::Other, 0); }
  bool string(string_t& value) override {
    text_ = &value;
    return Scalar(Kind::Text, 0);
  }
  bool binary(binary_t&) override { return Scalar(Kind::Other, 0); }

  bool start_object(std::size_t) override {
    if (skipping_ > 0) return ++skipping_, true;
    switch (depth_) {
      case 0:
        depth_ = 1;
        return true;
      case 1:
        return member_ == Member::Unknown ? Skip() : WrongMember();
      case 2:
        if (member_ != Member::BoxData) return WrongEntry();
        depth_ = 3;
        slots_.reset();
        key_ = Key::None;
        return true;
      case 3:
        return key_ == Key::DI ? NoSlots() : Skip();
      default:
        return NotInteger();
    }
  }
  bool end_object() override {
    if (skipping_ > 0) return --skipping_, true;
    if (depth_ == 3) {
      if (!slots_) return NoSlots();
      document.boxData.emplace_back(std::move(slots_));
      depth_ = 2;
      return true;
    }
    depth_ = 0;  // the root ends
    return true;
  }
  bool start_array(std::size_t) override {
    if (skipping_ > 0) return ++skipping_, true;
    switch (depth_) {
      case 0:
        return Fail("not a JSON object");
      case 1:
        if (member_ == Member::Unknown) return Skip();
        StartColumn();
        depth_ = 2;
        return true;
      case 2:
        return WrongEntry();
      case 3:
        if (key_ != Key::DI) return Skip();
        slots_ = std::make_shared<std::vector<int32_t>>();
        slots_->reserve(SlotCount);
        depth_ = 4;
        return true;
      default:
        return NotInteger();
    }
  }
  bool end_array() override {
    if (skipping_ > 0) return --skipping_, true;
    depth_ = depth_ == 4 ? 3 : 1;
    return true;
  }
  bool key(string_t& value) override {
    if (skipping_ > 0) return true;
    if (depth_ == 1) {
      member_ = MemberOf(value);
    } else if (depth_ == 3) {
      key_ = value == "dI" ? Key::DI : Key::Other;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (error.empty()) error = "not JSON";
    return false;
  }

 private:
  enum class Kind { Integer, Text, Other };
  enum class Member { Widths, Heights, Icons, Names, BoxData, Types, Colors, Unknown };
  enum class Key { None, DI, Other };
  static constexpr std::size_t MemberCount = 7;
  static constexpr const char* MemberNames[MemberCount] = {"widths", "heights", "icons", "names",
                                                           "boxData", "types", "colors"};

  static Member MemberOf(const std::string& name) {
    for (std::size_t i = 0; i < MemberCount; ++i) {
      if (name == MemberNames[i]) return static_cast<Member>(i);
    }
    return Member::Unknown;
  }
  const char* MemberName() const { return MemberNames[static_cast<std::size_t>(member_)]; }
  std::vector<int32_t>* IntColumn() {
    switch (member_) {
      case Member::Widths: return &document.widths;
      case Member::Heights: return &document.heights;
      case Member::Icons: return &document.icons;
      case Member::Types: return &document.types;
      case Member::Colors: return &document.colors;
      default: return nullptr;
    }
  }
  std::size_t ColumnSize() {
    if (member_ == Member::Names) return document.names.size();
    if (member_ == Member::BoxData) return document.boxData.size();
    return IntColumn()->size();
  }
  // A member given twice counts with its last value.
  void StartColumn() {
    seen_[static_cast<std::size_t>(member_)] = true;
    if (auto* column = IntColumn()) {
      column->clear();
      column->reserve(8);
    } else if (member_ == Member::Names) {
      document.names.clear();
    } else {
      document.boxData.clear();
    }
  }

  bool Scalar(Kind kind, number_integer_t value) {
    if (skipping_ > 0) return true;
    switch (depth_) {
      case 0:
        return Fail("not a JSON object");
      case 1:
        return member_ == Member::Unknown ? true : WrongMember();
      case 2:
        return Entry(kind, value);
      case 3:
        return key_ == Key::DI ? NoSlots() : true;
      default:
        if (kind != Kind::Integer || !Fits(value)) return NotInteger();
        if (slots_->size() >= MaxSlotsPerTile) return Fail(Where() + " has more than " + std::to_string(MaxSlotsPerTile) + " slots");
        slots_->push_back(static_cast<int32_t>(value));
        return true;
    }
  }
  bool Entry(Kind kind, number_integer_t value) {
    if (ColumnSize() >= MaxTiles) {
      return Fail(std::string("member \"") + MemberName() + "\" has more than " + std::to_string(MaxTiles) + " entries");
    }
    if (member_ == Member::BoxData) return WrongEntry();
    if (member_ == Member::Names) {
      if (kind != Kind::Text) return WrongEntry();
      document.names.push_back(std::move(*text_));
      return true;
    }
    if (kind != Kind::Integer || !Fits(value)) return WrongEntry();
    IntColumn()->push_back(static_cast<int32_t>(value));
    return true;
  }
  static bool Fits(number_integer_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  }
  std::string Where() const {
    return "\"boxData\" entry " + std::to_string(document.boxData.size()) + (depth_ == 4 ? " \"dI\"" : "");
  }
  bool Skip() {
    skipping_ = 1;
    return true;
  }
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool WrongMember() { return Fail(std::string("member \"") + MemberName() + "\" is missing or not an array"); }
  bool WrongEntry() {
    std::string where = std::string("\"") + MemberName() + "\" entry " + std::to_string(ColumnSize());
    if (member_ == Member::Names) return Fail(where + " is not a text");
    if (member_ == Member::BoxData) return Fail(where + " has no \"dI\" array");
    return Fail(where + " is not a 32-bit integer");
  }
  bool NoSlots() { return Fail(Where() + " has no \"dI\" array"); }
  bool NotInteger() { return Fail(Where() + " entry " + std::to_string(slots_ ? slots_->size() : 0) + " is not a 32-bit integer"); }

  int depth_ = 0;
  int skipping_ = 0;  // open containers of a value being skipped
  Member member_ = Member::Unknown;
  Key key_ = Key::None;
  std::shared_ptr<std::vector<int32_t>> slots_;
  std::string* text_ = nullptr;
  bool seen_[MemberCount] = {};
};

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
  CloudBoxReader reader;
  bool read = json::sax_parse(text.data(), text.data() + text.size(), &reader) && reader.Finish();
  if (!read) {
    result.error = reader.error.empty() ? "not JSON" : reader.error;
    return result;
  }
  result.error = ValidateCloudBox(reader.document);
  if (result.error.empty()) result.document = std::move(reader.document);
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
