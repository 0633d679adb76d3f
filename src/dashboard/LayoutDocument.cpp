#include "dashboard/LayoutDocument.h"

#include <charconv>
#include <limits>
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

// Reads a layout document in one pass, straight into the columns (a save is read back on
// every sign-in, so this is on the start-up path). It is a complete JSON reader: white
// space and member order are free, unknown members are skipped whatever they hold, and
// anything that is not JSON (bad escapes, invalid UTF-8, trailing text) is refused.
//
//   where                      | accepted
//   ---------------------------|-------------------------------------------------------
//   the root                   | an object; the seven columns must all be arrays
//   "widths" ... "colors"      | 32-bit integers
//   "names"                    | texts
//   "boxData"                  | objects with a "dI" array of 32-bit integers
//   a member given twice       | counts with its last value
class CloudBoxReader {
 public:
  explicit CloudBoxReader(std::string_view text) : text_(text) {}

  CloudBox document;
  std::string error;

  bool Read() {
    SkipSpace();
    if (AtEnd() || Peek() != '{') {
      return Fail(!AtEnd() && std::string_view("[\"-0123456789tfn").find(Peek()) != std::string_view::npos
                      ? "not a JSON object"
                      : "not JSON");
    }
    if (!ReadRoot()) return false;
    SkipSpace();
    if (!AtEnd()) return NotJson();
    for (std::size_t i = 0; i < MemberCount; ++i) {
      if (!seen_[i]) return Fail(std::string("member \"") + MemberNames[i] + "\" is missing or not an array");
    }
    return true;
  }

 private:
  enum class Member { Widths, Heights, Icons, Names, BoxData, Types, Colors, Unknown };
  static constexpr std::size_t MemberCount = 7;
  static constexpr const char* MemberNames[MemberCount] = {"widths", "heights", "icons", "names",
                                                           "boxData", "types", "colors"};
  static constexpr int MaxNesting = 128;

  // ---- characters ----
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }
  bool Take(char c) {
    SkipSpace();
    if (AtEnd() || Peek() != c) return false;
    ++pos_;
    return true;
  }
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool NotJson() { return Fail("not JSON"); }

  // ---- scalars ----
  static bool HexValue(char c, unsigned& v) {
    if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    return true;
  }
  bool ReadHex4(unsigned& code) {
    if (text_.size() - pos_ < 4) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      unsigned v = 0;
      if (!HexValue(text_[pos_++], v)) return false;
      code = code * 16 + v;
    }
    return true;
  }
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // One well-formed UTF-8 sequence starting at pos_ (no overlongs, no surrogates).
  bool TakeUtf8(std::string& out) {
    auto lead = static_cast<unsigned char>(Peek());
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text_.size() - pos_ < length) return false;
    auto second = static_cast<unsigned char>(text_[pos_ + 1]);
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((static_cast<unsigned char>(text_[pos_ + k]) & 0xC0) != 0x80) return false;
    }
    out.append(text_.substr(pos_, length));
    pos_ += length;
    return true;
  }
  bool ReadString(std::string& out) {
    if (!Take('"')) return false;
    out.clear();
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!TakeUtf8(out)) return false;
        continue;
      }
      ++pos_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = 0;
          if (!ReadHex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a lone low surrogate
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned lowHalf = 0;
            if (text_.substr(pos_, 2) != "\\u") return false;
            pos_ += 2;
            if (!ReadHex4(lowHalf) || lowHalf < 0xDC00 || lowHalf > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (lowHalf - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  enum class Number { Integer, Other, Invalid };
  // A JSON number; Integer when it has no fraction or exponent and fits 32 bits.
  Number ReadNumber(int32_t& value) {
    SkipSpace();
    std::size_t start = pos_;
    bool negative = !AtEnd() && Peek() == '-';
    if (negative) ++pos_;
    if (AtEnd() || Peek() < '0' || Peek() > '9') return Number::Invalid;
    bool fits = true;
    std::int64_t magnitude = 0;
    if (Peek() == '0') {
      ++pos_;
    } else {
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
        magnitude = magnitude * 10 + (Peek() - '0');
        if (magnitude > (std::int64_t{1} << 31)) {
          fits = false;
          magnitude = std::int64_t{1} << 31;
        }
        ++pos_;
      }
    }
    bool integral = true;
    if (!AtEnd() && Peek() == '.') {
      integral = false;
      ++pos_;
      if (AtEnd() || Peek() < '0' || Peek() > '9') return Number::Invalid;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (AtEnd() || Peek() < '0' || Peek() > '9') return Number::Invalid;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
    }
    if (pos_ == start) return Number::Invalid;
    std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (!integral || !fits || signedValue > std::numeric_limits<int32_t>::max() ||
        signedValue < std::numeric_limits<int32_t>::min()) {
      return Number::Other;
    }
    value = static_cast<int32_t>(signedValue);
    return Number::Integer;
  }
  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // Skips any JSON value; false when it is not JSON.
  bool SkipValue(int nesting) {
    if (nesting > MaxNesting) return false;
    SkipSpace();
    if (AtEnd()) return false;
    char c = Peek();
    if (c == '{' || c == '[') {
      char close = c == '{' ? '}' : ']';
      ++pos_;
      if (Take(close)) return true;
      do {
        if (c == '{') {
          std::string key;
          if (!ReadString(key) || !Take(':')) return false;
        }
        if (!SkipValue(nesting + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    if (c == '"') {
      std::string ignored;
      return ReadString(ignored);
    }
    if (c == 't') return TakeWord("true");
    if (c == 'f') return TakeWord("false");
    if (c == 'n') return TakeWord("null");
    int32_t ignored = 0;
    return ReadNumber(ignored) != Number::Invalid;
  }
  // What a value is, by its first character, without reading it.
  char ValueStart() {
    SkipSpace();
    return AtEnd() ? '\0' : Peek();
  }

  // ---- the document ----
  static Member MemberOf(const std::string& name) {
    for (std::size_t i = 0; i < MemberCount; ++i) {
      if (name == MemberNames[i]) return static_cast<Member>(i);
    }
    return Member::Unknown;
  }
  std::vector<int32_t>* IntColumn(Member member) {
    switch (member) {
      case Member::Widths: return &document.widths;
      case Member::Heights: return &document.heights;
      case Member::Icons: return &document.icons;
      case Member::Types: return &document.types;
      case Member::Colors: return &document.colors;
      default: return nullptr;
    }
  }
  static std::string EntryName(Member member, std::size_t index) {
    return std::string("\"") + MemberNames[static_cast<std::size_t>(member)] + "\" entry " + std::to_string(index);
  }

  bool ReadRoot() {
    ++pos_;  // the '{'
    if (Take('}')) return true;
    do {
      std::string name;
      if (!ReadString(name) || !Take(':')) return NotJson();
      Member member = MemberOf(name);
      if (member == Member::Unknown) {
        if (!SkipValue(1)) return NotJson();
        continue;
      }
      if (ValueStart() != '[') {
        return Fail(std::string("member \"") + name + "\" is missing or not an array");
      }
      seen_[static_cast<std::size_t>(member)] = true;
      if (!ReadColumn(member)) return false;
    } while (Take(','));
    return Take('}') || NotJson();
  }

  // Reads "[ entry, ... ]" calling readEntry for each, with the tile limit.
  template <class F>
  bool ReadArray(Member member, std::size_t& count, F readEntry) {
    ++pos_;  // the '['
    count = 0;
    if (Take(']')) return true;
    do {
      if (count >= MaxTilesPerPage) {
        return Fail(std::string("member \"") + MemberNames[static_cast<std::size_t>(member)] + "\" has more than " +
                    std::to_string(MaxTilesPerPage) + " entries");
      }
      if (!readEntry(count)) return false;
      ++count;
    } while (Take(','));
    return Take(']') || NotJson();
  }

  bool ReadColumn(Member member) {
    std::size_t count = 0;
    if (auto* column = IntColumn(member)) {
      column->clear();
      return ReadArray(member, count, [&](std::size_t index) {
        int32_t value = 0;
        Number n = ReadNumber(value);
        if (n == Number::Integer) {
          column->push_back(value);
          return true;
        }
        if (n == Number::Invalid && !SkipValue(2)) return NotJson();
        return Fail(EntryName(member, index) + " is not a 32-bit integer");
      });
    }
    if (member == Member::Names) {
      document.names.clear();
      return ReadArray(member, count, [&](std::size_t index) {
        if (ValueStart() != '"') {
          if (!SkipValue(2)) return NotJson();
          return Fail(EntryName(member, index) + " is not a text");
        }
        std::string name;
        if (!ReadString(name)) return NotJson();
        document.names.push_back(std::move(name));
        return true;
      });
    }
    document.boxData.clear();
    return ReadArray(member, count, [&](std::size_t index) { return ReadBoxEntry(index); });
  }

  bool ReadBoxEntry(std::size_t index) {
    std::string where = "\"boxData\" entry " + std::to_string(index);
    if (ValueStart() != '{') {
      if (!SkipValue(2)) return NotJson();
      return Fail(where + " has no \"dI\" array");
    }
    ++pos_;
    std::shared_ptr<std::vector<int32_t>> slots;
    if (!Take('}')) {
      do {
        std::string key;
        if (!ReadString(key) || !Take(':')) return NotJson();
        if (key != "dI") {
          if (!SkipValue(3)) return NotJson();
          continue;
        }
        if (ValueStart() != '[') {
          if (!SkipValue(3)) return NotJson();
          return Fail(where + " has no \"dI\" array");
        }
        slots = std::make_shared<std::vector<int32_t>>();
        slots->reserve(SlotCount);
        if (!ReadSlots(*slots, where)) return false;
      } while (Take(','));
      if (!Take('}')) return NotJson();
    }
    if (!slots) return Fail(where + " has no \"dI\" array");
    document.boxData.emplace_back(std::move(slots));
    return true;
  }

  bool ReadSlots(std::vector<int32_t>& slots, const std::string& where) {
    ++pos_;  // the '['
    if (Take(']')) return true;
    do {
      int32_t value = 0;
      Number n = ReadNumber(value);
      if (n != Number::Integer) {
        if (n == Number::Invalid && !SkipValue(4)) return NotJson();
        return Fail(where + " \"dI\" entry " + std::to_string(slots.size()) + " is not a 32-bit integer");
      }
      if (slots.size() >= MaxSlotsPerTile) {
        return Fail(where + " \"dI\" has more than " + std::to_string(MaxSlotsPerTile) + " slots");
      }
      slots.push_back(value);
    } while (Take(','));
    return Take(']') || NotJson();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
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
  CloudBoxReader reader(text);
  if (!reader.Read()) {
    result.error = reader.error.empty() ? "not JSON" : reader.error;
    return result;
  }
  result.error = ValidateCloudBox(reader.document);
  if (result.error.empty()) result.document = std::move(reader.document);
  return result;
}

std::string ValidateCloudBox(const CloudBox& document) {
  const std::size_t n = document.TileCount();
  if (n > MaxTilesPerPage) return std::to_string(n) + " tiles (at most " + std::to_string(MaxTilesPerPage) + ")";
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
