/*
 * Turns request bodies into typed structs and results into JSON. A body first goes through
 * BoundedDocument, which builds the document from parser events and stops at the first breach of a
 * limit. ParseWith then hands the document to a Reader, whose field reads give a default on
 * trouble and remember the first problem, so a parser's lambda can fill its struct straight
 * through and be judged once at the end. Answers go the other way: small ones are built as json
 * values, while store results and object lists are written directly into a string through
 * AppendJsonString.
 */
#include "cloud/server/WireFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cloud/CloudService.h"
#include "cloud/Limits.h"

namespace vornik::cloud::wire {
namespace {

using nlohmann::json;

// Reads fields of one JSON object; the first problem met is kept and reported.
class Reader {
 public:
  // Keeps a reference, so the object must outlive the reader. `where` is a path prefix such as
  // "entries[2]." that Problem puts before its messages.
  explicit Reader(const json& object, std::string where = "") : object_(object), where_(std::move(where)) {}

  std::string Text(const char* field) {
    const json* value = Find(field, true);
    if (value == nullptr) {
      return {};
    }
    if (!value->is_string()) {
      // The comma runs Problem for its effect and makes the empty string the returned value.
      return Problem(std::string(field) + " must be a string"), std::string();
    }
    return value->get<std::string>();
  }

  std::string OptionalText(const char* field) {
    const json* value = Find(field, false);
    if (value == nullptr) {
      return {};
    }
    if (!value->is_string()) {
      return Problem(std::string(field) + " must be a string"), std::string();
    }
    return value->get<std::string>();
  }

  // Absent and null both read as false; a present value of another type, such as 1 or "true", is a
  // problem.
  bool Flag(const char* field) {
    const json* value = Find(field, false);
    if (value == nullptr) {
      return false;
    }
    if (!value->is_boolean()) {
      return Problem(std::string(field) + " must be true or false"), false;
    }
    return value->get<bool>();
  }

  int Integer(const char* field) {
    const json* value = Find(field, true);
    if (value == nullptr) {
      return 0;
    }
    return IntegerOf(*value, field);
  }

  // Takes a value already found, so that ParseStatistics can check members whose names are not
  // known in advance. 5.0 is refused, because the library holds it as a float.
  int IntegerOf(const json& value, const std::string& field) {
    if (!value.is_number_integer()) {
      return Problem(field + " must be a whole number"), 0;
    }
    // The library holds parsed numbers without a minus sign as unsigned, so each form is compared
    // in its own type before the cast to int. 2147483647 passes here and 2147483648 is refused.
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return Problem(field + " is out of the 32-bit range"), 0;
      }
      return static_cast<int>(value.get<std::uint64_t>());
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
      return Problem(field + " is out of the 32-bit range"), 0;
    }
    return static_cast<int>(number);
  }

  // A whole number of 0 to 2^63 - 1 (the range is the service's to check further); 0 when
  // absent and not `required`.
  std::int64_t Whole(const char* field, bool required) {
    const json* value = Find(field, required);
    if (value == nullptr) {
      return 0;
    }
    // An unsigned value past INT64_MAX is refused before the conversion to int64, so the sign test
    // sees only values that fit: 9223372036854775807 passes, 9223372036854775808 and -1 do not.
    if (!value->is_number_integer() || (value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX) ||
        value->get<std::int64_t>() < 0) {
      return Problem(std::string(field) + " must be a whole number, 0 or more"), 0;
    }
    return value->get<std::int64_t>();
  }

  const json* Object(const char* field) { return Typed(field, &json::is_object, " must be an object"); }
  const json* Array(const char* field) { return Typed(field, &json::is_array, " must be an array"); }

  // Reads the nested object through a reader of its own, so that a message names the full path, as
  // in "entity.id is missing". When the object is missing or mistyped the key stays empty and the
  // problem is already recorded.
  EntityKey Entity() {
    const json* entity = Object("entity");
    if (entity == nullptr) {
      return {};
    }
    Reader inner(*entity, where_ + "entity.");
    EntityKey key{inner.Text("id"), inner.Text("type")};
    Adopt(inner);
    return key;
  }

  // The inner message already carries its prefix, so it is copied as it is; passing it through
  // Problem would put this reader's prefix in front again.
  void Adopt(const Reader& inner) {
    if (!problem_ && inner.problem_) {
      problem_ = inner.problem_;
    }
  }
  void Problem(const std::string& message) {
    if (!problem_) {
      problem_ = where_ + message;
    }
  }
  const std::optional<std::string>& Failure() const { return problem_; }

 private:
  // Null counts as absent: {"id":null} gives "id is missing" for a required field and the default
  // for an optional one. The pointer leads into the object itself and is good only as long as the
  // document is.
  const json* Find(const char* field, bool required) {
    auto found = object_.find(field);
    if (found == object_.end() || found->is_null()) {
      if (required) {
        Problem(std::string(field) + " is missing");
      }
      return nullptr;
    }
    return &*found;
  }

  // One null result stands for both a missing and a mistyped field. The problem is recorded in
  // either case, so callers can simply skip the part that needs the value.
  const json* Typed(const char* field, bool (json::*test)() const noexcept, const char* complaint) {
    const json* value = Find(field, true);
    if (value != nullptr && !((*value).*test)()) {
      Problem(std::string(field) + complaint);
      return nullptr;
    }
    return value;
  }

  const json& object_;
  std::string where_;
  std::optional<std::string> problem_;
};

// Builds a request body's document from the parser's events and stops at the first one
// past a bound, so that no body costs more memory than its own size before it is
// refused (a library parse would build all of an array of a million empty objects first):
//
//   | bound                               | refusal                                 |
//   |-------------------------------------|-----------------------------------------|
//   | the first value is not an object    | the body must be a JSON object          |
//   | nesting deeper than RequestDepthMax | the body nests deeper than N levels     |
//   | more values than RequestValuesMax  | the body holds more than N values       |
//   | a string longer than the data limit | a string is longer than N bytes         |
//   | a member name past its limit        | a member name is longer than N bytes    |
//   | text that is not JSON               | the body is not valid JSON              |
class BoundedDocument {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // The names and signatures from here to parse_error are the ones sax_parse calls; a false result
  // from any of them ends the parse.
  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(number_integer_t value) { return Add(value); }
  bool number_unsigned(number_unsigned_t value) { return Add(value); }
  bool number_float(number_float_t value, const string_t&) { return Add(value); }
  // JSON text has no binary values, but the parser's interface asks for the member all the same.
  bool binary(binary_t&) { return Refuse("the body is not valid JSON"); }
  bool string(string_t& value) {
    // The parser has decoded escapes by now, so the limit counts decoded bytes: the two characters
    // \n in the body are one byte here.
    if (value.size() > limits::ObjectDataMaxBytes) {
      return Refuse("a string is longer than " + std::to_string(limits::ObjectDataMaxBytes) + " bytes");
    }
    return Add(std::move(value));
  }
  bool key(string_t& name) {
    if (name.size() > limits::MemberNameMaxBytes) {
      return Refuse("a member name is longer than " + std::to_string(limits::MemberNameMaxBytes) + " bytes");
    }
    // Creates the member as null, to be filled by Place when its value arrives. A name that occurs
    // twice finds the same member again, so the last value wins. The container on top is an
    // object, since the parser reports names only inside one.
    slot_ = &(*open_.back())[name];
    return true;
  }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return Refuse("the body is not valid JSON");
  }

  json& Document() { return document_; }
  const std::optional<std::string>& Refusal() const { return refusal_; }

 private:
  // Places a new value where the parser is: the document, an array's end, or the slot
  // of the member whose name came last.
  template <class Value>
  json* Place(Value&& value) {
    // Containers count as well as scalars, member names do not: {"a":[1,2]} makes 4, the object,
    // the array and two numbers. The count is taken before the value is stored, so one too many is
    // not added.
    if (++values_ > limits::RequestValuesMax) {
      Refuse("the body holds more than " + std::to_string(limits::RequestValuesMax) + " values");
      return nullptr;
    }
    // Reached with nothing open only for the outermost object, because Add and Open refuse other
    // first values before calling here.
    if (open_.empty()) {
      document_ = json(std::forward<Value>(value));
      return &document_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      // Growing the array may move its elements, yet the pointers in open_ stay good: this array
      // is the innermost open container, so none of its elements is still open.
      container.push_back(json(std::forward<Value>(value)));
      return &container.back();
    }
    *slot_ = json(std::forward<Value>(value));
    return slot_;
  }

  template <class Value>
  bool Add(Value&& value) {
    // With nothing open, this scalar would be the whole document: a body of 5 is refused here, a
    // body of [5] in Open.
    if (open_.empty()) {
      return Refuse("the body must be a JSON object");
    }
    return Place(std::forward<Value>(value)) != nullptr;
  }

  bool Open(json container) {
    if (open_.empty() && !container.is_object()) {
      return Refuse("the body must be a JSON object");
    }
    // Tested before the push, so up to RequestDepthMax containers can be open at once, the
    // outermost object included.
    if (open_.size() >= limits::RequestDepthMax) {
      return Refuse("the body nests deeper than " + std::to_string(limits::RequestDepthMax) + " levels");
    }
    json* placed = Place(std::move(container));
    if (placed == nullptr) {
      return false;
    }
    open_.push_back(placed);
    return true;
  }

  // Only the pointer is dropped. The container already sits inside its parent, because Open placed
  // it there before its contents arrived.
  bool Close() {
    open_.pop_back();
    return true;
  }

  // Keeps the first reason and answers false, so that a handler can record a refusal and stop the
  // parser in one return.
  bool Refuse(std::string why) {
    if (!refusal_) {
      refusal_ = std::move(why);
    }
    return false;
  }

  // open_ and slot_ point into this tree, so the builder must stay where it is while parsing runs.
  json document_;
  std::vector<json*> open_;  // the arrays and objects not yet closed, outermost first
  json* slot_ = nullptr;
  std::size_t values_ = 0;
  std::optional<std::string> refusal_;
};

Parsed<json> ParseObject(std::string_view body) {
  BoundedDocument builder;
  // The parse is strict about the end of the text: anything but white space after the closing
  // brace, as in {} {}, makes the body invalid.
  const bool parsed = json::sax_parse(body.begin(), body.end(), &builder);
  if (!parsed || builder.Refusal()) {
    return Unexpected(BadRequest(builder.Refusal().value_or("the body is not valid JSON")));
  }
  // Document returns a reference to a member, so without the move the whole tree would be copied.
  return std::move(builder.Document());
}

template <class T, class Fill>
Parsed<T> ParseWith(std::string_view body, Fill&& fill) {
  // The document lives until this function returns, which keeps the reader and the pointers it
  // gives out good while `fill` runs. The value must therefore copy what it takes. If a read
  // recorded a problem, the half-filled value is dropped.
  const json document = TRY(ParseObject(body));
  Reader reader(document);
  T value = fill(reader);
  if (reader.Failure()) {
    return Unexpected(BadRequest(*reader.Failure()));
  }
  return value;
}

// Reads one element of "entries" with its index in the prefix, so a message reads like
// "entries[2].name is missing". After a problem ParseStore's loop still goes through the remaining
// entries, and the outer reader keeps the first message.
ObjectEntry ReadEntry(const json& item, Reader& outer, std::size_t index) {
  const std::string where = "entries[" + std::to_string(index) + "].";
  if (!item.is_object()) {
    outer.Problem(where + " must be an object");
    return {};
  }
  Reader reader(item, where);
  ObjectEntry entry;
  entry.name = reader.Text("name");
  entry.deleteFlag = reader.Flag("delete");
  // Not read through Whole, which gives 0 for an absent field and refuses negative numbers. Here
  // absent or null leaves the entry's default untouched, and a negative number passes on.
  if (auto base = item.find("baseVersion"); base != item.end() && !base->is_null()) {
    // The range is the service's to check; here only that it is a whole number.
    if (base->is_number_integer() && !(base->is_number_unsigned() && base->get<std::uint64_t>() > INT64_MAX)) {
      entry.baseVersion = base->get<std::int64_t>();
    } else {
      reader.Problem("baseVersion must be a whole number");
    }
  }
  // An empty string is assigned like any other text, while absent or null leaves the field alone.
  // Whether the string really holds JSON is not checked at this point.
  if (auto data = item.find("data"); data != item.end() && !data->is_null()) {
    if (data->is_string()) {
      entry.data = data->get<std::string>();
    } else {
      reader.Problem("data must be a string holding JSON text");
    }
  }
  outer.Adopt(reader);
  return entry;
}

}  // namespace

Parsed<RegisterBody> ParseRegister(std::string_view body) {
  return ParseWith<RegisterBody>(body, [](Reader& r) {
    // Braced initialisers run from left to right, so the fields are read in this order: with both
    // email and password missing, the message names email. The other parsers written this way
    // follow the same rule.
    return RegisterBody{r.Text("email"), r.Text("password"), r.Flag("requireBothUserNameAndEmail")};
  });
}

Parsed<SignInBody> ParseSignIn(std::string_view body) {
  return ParseWith<SignInBody>(body, [](Reader& r) {
    return SignInBody{r.Text("email"), r.Text("password"), r.OptionalText("deviceMark"), r.Flag("remember")};
  });
}

Parsed<ResumeBody> ParseResume(std::string_view body) {
  return ParseWith<ResumeBody>(body, [](Reader& r) { return ResumeBody{r.Text("sessionToken")}; });
}

Parsed<EmptyBody> ParseEmpty(std::string_view body) {
  return ParseWith<EmptyBody>(body, [](Reader&) { return EmptyBody{}; });
}

Parsed<DeleteAccountBody> ParseDeleteAccount(std::string_view body) {
  return ParseWith<DeleteAccountBody>(body, [](Reader& r) { return DeleteAccountBody{r.Text("password")}; });
}

Parsed<StoreBody> ParseStore(std::string_view body) {
  return ParseWith<StoreBody>(body, [](Reader& r) {
    StoreBody store;
    store.entity = r.Entity();
    // A missing or mistyped array has already recorded its problem and skips the loop. An empty
    // array is accepted and gives a store without entries.
    if (const json* entries = r.Array("entries")) {
      for (std::size_t i = 0; i < entries->size(); ++i) {
        store.entries.push_back(ReadEntry((*entries)[i], r, i));
      }
    }
    return store;
  });
}

Parsed<ReadBody> ParseRead(std::string_view body) {
  return ParseWith<ReadBody>(body, [](Reader& r) { return ReadBody{r.Entity()}; });
}

Parsed<ChangesBody> ParseChanges(std::string_view body) {
  return ParseWith<ChangesBody>(body, [](Reader& r) { return ChangesBody{r.Entity(), r.Whole("since", false)}; });
}

Parsed<HistoryBody> ParseHistory(std::string_view body) {
  return ParseWith<HistoryBody>(body, [](Reader& r) { return HistoryBody{r.Entity(), r.Text("name")}; });
}

Parsed<RestoreBody> ParseRestore(std::string_view body) {
  return ParseWith<RestoreBody>(body, [](Reader& r) {
    // Unlike `since` in ParseChanges, the version must be present; an explicit 0 still passes
    // here.
    return RestoreBody{r.Entity(), r.Text("name"), r.Whole("version", true)};
  });
}

Parsed<LeaderboardBody> ParseLeaderboard(std::string_view body) {
  return ParseWith<LeaderboardBody>(body, [](Reader& r) {
    return LeaderboardBody{r.Text("statistic"), r.Integer("startPosition"), r.Integer("maxCount")};
  });
}

Parsed<StatisticsBody> ParseStatistics(std::string_view body) {
  return ParseWith<StatisticsBody>(body, [](Reader& r) {
    StatisticsBody update;
    update.characterId = r.Text("characterId");
    if (const json* values = r.Object("statistics")) {
      // The member names become the map's keys and also complete the path in a message, as in
      // "statistics.kills must be a whole number". A bad value is stored as 0, but ParseWith then
      // refuses the whole body.
      for (const auto& [name, value] : values->items()) {
        update.statistics[name] = r.IntegerOf(value, "statistics." + name);
      }
    }
    return update;
  });
}

json ErrorJson(const ServiceError& error) {
  json body{{"code", error.code}, {"message", error.message}};
  // Without conflicts the member is left out, not sent as an empty array.
  if (!error.conflicts.empty()) {
    json list = json::array();
    for (const auto& conflict : error.conflicts) {
      json item{{"name", conflict.name},
                {"code", conflict.code},
                {"version", conflict.version},
                {"changedAtMs", conflict.changedAtMs}};
      // Left out when the conflict carries no data, which keeps that case apart from data that is
      // empty text.
      if (conflict.data) item["data"] = *conflict.data;
      list.push_back(std::move(item));
    }
    body["conflicts"] = std::move(list);
  }
  return body;
}

json HealthJson(const ServiceResult<void>& health) {
  if (health.Ok()) {
    return json{{"status", "ok"}};
  }
  json body = ErrorJson(health.Error());
  body["status"] = "unavailable";
  body["missing"] = json::array({"database"});
  return body;
}

json SignInJson(const SignInResult& result) {
  // The library turns a braced list into an object when each element is a pair starting with a
  // string. That makes both the outer list and the entity's inner one objects; an element of
  // another shape would turn its list into an array.
  return json{{"entity", {{"id", result.entity.id}, {"type", result.entity.type}}},
              {"sessionToken", result.sessionToken},
              {"expiresAtMs", result.expiresAtMs},
              {"deviceMark", result.deviceMark}};
}

json ResumeJson(const SignInResult& result) {
  return json{{"entity", {{"id", result.entity.id}, {"type", result.entity.type}}},
              {"expiresAtMs", result.expiresAtMs}};
}

namespace {

// What a byte needs inside a JSON string: nothing, an escape, or a check of its UTF-8.
enum class ByteKind : unsigned char { Plain, Escape, Utf8 };

// Filled at compile time, so classifying a byte is a single table read. 0x7F comes out Plain,
// since JSON does not require it to be escaped.
constexpr std::array<ByteKind, 256> ByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    kinds[c] = c < 0x20 || c == '"' || c == '\\' ? ByteKind::Escape : c >= 0x80 ? ByteKind::Utf8 : ByteKind::Plain;
  }
  return kinds;
}();

// memcpy allows a read at any alignment, but eight bytes must remain from `at`. The machine's byte
// order does not matter, as NeedsALook asks only whether some byte matches, not which one.
std::uint64_t WordAt(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// Whether one of the eight bytes of `word` is not plain (a control character, '"', '\\'
// or a byte past ASCII). The terms are the usual word tests for "some byte is zero" and
// "some byte is below 0x20": a borrow may mark a byte above a true match, but never a word
// without one, so the answer is exact.
constexpr bool NeedsALook(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t tops = 0x8080808080808080u;
  // A byte 0x00 gives 0x00 - 0x01 = 0xFF, and with ~v its top bit survives; a byte 0x01 gives 0x00
  // and leaves no mark.
  const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & tops; };
  const std::uint64_t pastAscii = word & tops;
  // The same test with 0x20: 0x1F wraps to 0xFF and is marked, 0x20 gives 0x00 and is not. ~word
  // leaves out bytes past ASCII, which pastAscii covers.
  const std::uint64_t control = (word - 0x20 * ones) & ~word & tops;
  // Multiplying by `ones` repeats the character in all eight bytes, and the XOR turns a matching
  // byte into zero: for '"', 0x22 ^ 0x22 = 0.
  return (pastAscii | control | hasZero(word ^ ('"' * ones)) | hasZero(word ^ ('\\' * ones))) != 0;
}

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
  }
}

}  // namespace

// Copies the text in runs between escapes. `run` is the first byte not yet copied and `i` the byte
// looked at: for a"b the run a goes out at i = 1, then the escaped quote, run becomes 2, and b
// follows after the loop. `text` must not view `out` itself, whose buffer may move.
void AppendJsonString(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.reserve(start + text.size() + 2);
  out += '"';
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Stored documents are mostly long runs of plain ASCII: they are passed over eight
    // bytes at a time, and only a word that holds a byte to look at is read bytewise.
    if (text.size() - i >= sizeof(std::uint64_t) && !NeedsALook(WordAt(text, i))) {
      i += sizeof(std::uint64_t);
      continue;
    }
    // Looks at eight bytes at most before going back to the word test, so one escape does not slow
    // down the rest of a long text. Near the end the step is shorter: with 10 bytes and i = 8, end
    // is 10.
    const std::size_t end = std::min(text.size(), i + sizeof(std::uint64_t));
    for (; i < end; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const ByteKind kind = ByteKinds[c];
      if (kind == ByteKind::Plain) {
        continue;
      }
      if (kind == ByteKind::Utf8) {
        // Bytes past ASCII need their UTF-8 checked (a broken sequence becomes U+FFFD);
        // the library does that. Plain ASCII, the usual case, is copied in runs.
        out.resize(start);
        // dump writes a complete literal with its own quotes, which is why the resize first drops
        // the opening quote and the runs already copied. What `out` held before the call stays.
        out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
        return;
      }
      out.append(text.substr(run, i - run));
      run = i + 1;
      AppendEscape(out, c);
    }
  }
  // Holds the whole text when nothing was escaped. If the last byte was escaped, run equals the
  // size and substr gives an empty view.
  out.append(text.substr(run));
  out += '"';
}

// A member added here must go in at its sorted place, or the text no longer matches the library's
// dump. No results give {"results":[]}.
std::string StoreResultJson(const std::vector<ObjectEntryResult>& results) {
  std::string out = "{\"results\":[";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& result = results[i];
    out += i == 0 ? "{\"message\":" : ",{\"message\":";
    AppendJsonString(out, result.message);
    out += ",\"name\":";
    AppendJsonString(out, result.name);
    out += result.ok ? ",\"ok\":true" : ",\"ok\":false";
    out += ",\"version\":";
    out += std::to_string(result.version);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string ObjectsJson(const std::vector<StoredObject>& objects) {
  // An estimate rather than a bound, with room for member names, numbers and some escapes. One
  // object with a 20-byte name and 700 bytes of data gives 16 + 800 = 816, and 918 are reserved; a
  // shortfall only costs a reallocation.
  std::size_t size = 16;
  for (const auto& object : objects) {
    size += object.name.size() + object.data.size() + 80;
  }
  std::string out;
  out.reserve(size + size / 8);
  out += "{\"objects\":[";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    out += i == 0 ? "{\"changedAtMs\":" : ",{\"changedAtMs\":";
    out += std::to_string(objects[i].changedAtMs);
    out += ",\"data\":";
    AppendJsonString(out, objects[i].data);
    out += ",\"name\":";
    AppendJsonString(out, objects[i].name);
    out += ",\"version\":";
    out += std::to_string(objects[i].version);
    out += '}';
  }
  out += "]}";
  return out;
}

json ChangesJson(const ObjectChanges& changes) {
  json changed = json::array();
  for (const auto& moved : changes.changed) {
    changed.push_back({{"name", moved.name}, {"version", moved.version}});
  }
  json body{{"mark", changes.mark}, {"changed", std::move(changed)}, {"deleted", changes.deleted}};
  // Left out instead of sent as false, so a client has to read a missing "complete" as a partial
  // list.
  if (changes.complete) {
    body["complete"] = true;
  }
  return body;
}

json HistoryJson(const std::vector<ObjectVersionInfo>& versions) {
  json list = json::array();
  // Keeps the order it is given, so newest first is for the caller to provide.
  for (const auto& version : versions) {
    list.push_back({{"version", version.version},
                    {"changedAtMs", version.changedAtMs},
                    {"bytes", version.bytes},
                    {"deleted", version.deleted}});
  }
  return json{{"versions", std::move(list)}};
}

json RestoreJson(const ObjectEntryResult& result) {
  return json{{"message", result.message}, {"name", result.name}, {"ok", result.ok}, {"version", result.version}};
}

json LeaderboardJson(const std::vector<LeaderboardRow>& rows) {
  // Starting from an explicit array makes an empty leaderboard come out as [] and not null.
  json list = json::array();
  for (const auto& row : rows) {
    list.push_back({{"position", row.position}, {"characterId", row.characterId}, {"value", row.value}});
  }
  return json{{"entries", list}};
}

}  // namespace vornik::cloud::wire
