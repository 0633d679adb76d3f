// Reading a layout document: nlohmann's event parser straight into the columns.
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "dashboard/BoxData.h"
#include "dashboard/LayoutDocument.h"

namespace vornik::dashboard {

namespace {

using nlohmann::json;

// Reads a layout document straight from nlohmann's event (SAX) parser into the columns,
// with no tree in between (a save is read back on every sign-in, so this is on the
// start-up path). nlohmann checks the JSON itself: white space and member order are
// free, bad escapes, invalid UTF-8, lone surrogates and trailing text are refused. This
// reader gives the events their meaning, by the depth they arrive at:
//
//   depth | inside                      | accepted
//   ------|-----------------------------|-----------------------------------------------
//   0     | before the root             | an object (anything else: "not a JSON object")
//   1     | the root object             | the seven columns as arrays; other members are
//         |                             | skipped whatever they hold; a member given twice
//         |                             | counts with its last value
//   2     | a column                    | 32-bit integers, texts ("names"), objects
//         |                             | ("boxData"); at most MaxTilesPerPage entries
//   3     | a "boxData" entry           | a "dI" array; other keys are skipped
//   4     | a "dI" array                | 32-bit integers, at most MaxSlotsPerTile
//
// A skipped value may nest at most MaxNesting deep; deeper is refused as not JSON.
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
    if (skipping_ > 0) return Deeper();
    switch (depth_) {
      case 0:
        depth_ = 1;
        return true;
      case 1:
        return member_ == Member::Unknown ? Skip() : WrongMember();
      case 2:
        if (member_ != Member::BoxData) return WrongEntry();
        if (document.boxData.size() >= MaxTilesPerPage) return TooManyEntries();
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
    if (skipping_ > 0) return Deeper();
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
    return Fail("not JSON");
  }

 private:
  enum class Kind { Integer, Text, Other };
  enum class Member { Widths, Heights, Icons, Names, BoxData, Types, Colors, Unknown };
  enum class Key { None, DI, Other };
  static constexpr std::size_t MemberCount = 7;
  static constexpr const char* MemberNames[MemberCount] = {"widths",  "heights", "icons", "names",
                                                           "boxData", "types",   "colors"};
  static constexpr int MaxNesting = 128;

  static Member MemberOf(const std::string& name) {
    for (std::size_t i = 0; i < MemberCount; ++i) {
      if (name == MemberNames[i]) return static_cast<Member>(i);
    }
    return Member::Unknown;
  }
  const char* MemberName() const { return MemberNames[static_cast<std::size_t>(member_)]; }
  std::vector<int32_t>* IntColumn() {
    switch (member_) {
      case Member::Widths:
        return &document.widths;
      case Member::Heights:
        return &document.heights;
      case Member::Icons:
        return &document.icons;
      case Member::Types:
        return &document.types;
      case Member::Colors:
        return &document.colors;
      default:
        return nullptr;
    }
  }
  std::size_t ColumnSize() {
    if (member_ == Member::Names) return document.names.size();
    if (member_ == Member::BoxData) return document.boxData.size();
    return IntColumn()->size();
  }
  void StartColumn() {
    seen_[static_cast<std::size_t>(member_)] = true;
    if (auto* column = IntColumn()) {
      column->clear();
      column->reserve(8);
    } else if (member_ == Member::Names) {
      document.names.clear();
      document.names.reserve(8);
    } else {
      document.boxData.clear();
      document.boxData.reserve(8);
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
        if (slots_->size() >= MaxSlotsPerTile) {
          return Fail(Where() + " has more than " + std::to_string(MaxSlotsPerTile) + " slots");
        }
        slots_->push_back(static_cast<int32_t>(value));
        return true;
    }
  }
  bool Entry(Kind kind, number_integer_t value) {
    if (ColumnSize() >= MaxTilesPerPage) return TooManyEntries();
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
  bool Deeper() {
    if (++skipping_ > MaxNesting) return Fail("not JSON");
    return true;
  }
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool WrongMember() { return Fail(std::string("member \"") + MemberName() + "\" is missing or not an array"); }
  bool TooManyEntries() {
    return Fail(std::string("member \"") + MemberName() + "\" has more than " + std::to_string(MaxTilesPerPage) +
                " entries");
  }
  bool WrongEntry() {
    std::string where = std::string("\"") + MemberName() + "\" entry " + std::to_string(ColumnSize());
    if (member_ == Member::Names) return Fail(where + " is not a text");
    if (member_ == Member::BoxData) return Fail(where + " has no \"dI\" array");
    return Fail(where + " is not a 32-bit integer");
  }
  bool NoSlots() { return Fail(Where() + " has no \"dI\" array"); }
  bool NotInteger() {
    return Fail(Where() + " entry " + std::to_string(slots_ ? slots_->size() : 0) + " is not a 32-bit integer");
  }

  int depth_ = 0;
  int skipping_ = 0;  // open containers of a value being skipped
  Member member_ = Member::Unknown;
  Key key_ = Key::None;
  std::shared_ptr<std::vector<int32_t>> slots_;
  std::string* text_ = nullptr;
  bool seen_[MemberCount] = {};
};

}  // namespace

CloudBoxParse ParseCloudBox(std::string_view text) {
  CloudBoxParse result;
  if (text.size() > MaxDocumentBytes) {
    result.error =
        "document of " + std::to_string(text.size()) + " bytes (at most " + std::to_string(MaxDocumentBytes) + ")";
    return result;
  }
  CloudBoxReader reader;
  const bool read = json::sax_parse(text.data(), text.data() + text.size(), &reader) && reader.Finish();
  if (!read) {
    result.error = reader.error.empty() ? "not JSON" : reader.error;
    return result;
  }
  result.error = ValidateCloudBox(reader.document);
  if (result.error.empty()) result.document = std::move(reader.document);
  return result;
}

}  // namespace vornik::dashboard
