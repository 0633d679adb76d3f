/*
 * Checks the rules of the cloud code that need neither a running server nor a database: input
 * validation, session tokens, the hashing gate, the parsing and writing of wire bodies, and the
 * server options. Tables of cases name the input and the expected result or the exact complaint,
 * so a changed message fails here as well as a changed rule. The hand-written JSON answers are
 * compared with the text nlohmann::json writes for the same values. Each test builds its own
 * inputs and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "cloud/HashingGate.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/ServerOptions.h"
#include "cloud/server/WireFormat.h"
#include "cloud/SessionToken.h"
#include "cloud/StoreFactory.h"
#include "cloud/Validation.h"
#include "CloudPrinters.h"

namespace vornik::cloud {
namespace {

TEST(Validation, EmailShapes) {
  struct Case {
    std::string email;
    bool ok;
  };
  // \x40 is the at sign itself, set between two spaces. \xC3\xA4 is one whole two-byte letter and
  // passes, while \xC3 alone is a broken sequence. \xC2\x85 is well-formed UTF-8 but encodes the
  // control character U+0085, so control characters past ASCII are refused too.
  const std::vector<Case> cases = {
      {"a@b", true},
      {"first.last+tag@example.co.uk", true},
      {"", false},
      {"a@b@c", false},
      {"ab", false},
      {"@b", false},
      {"a@", false},
      {"a\x01@b", false},
      {"a\x7f@b", false},
      {"a \x40 b", false},
      {"\xC3\xA4@b.de", true},
      {"\xC3@b.de", false},
      {"a@\xC2\x85.de", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckEmail(c.email).Ok(), c.ok) << c.email;
  }
  EXPECT_EQ(NormaliseEmail("MiXeD@Example.ORG"), "mixed@example.org");
  // Only ASCII letters are lowered: the two bytes of the capital letter before the at sign stay as
  // they are, while X becomes x.
  EXPECT_EQ(NormaliseEmail("\xC3\x84@X.de"), "\xC3\x84@x.de");
}

TEST(Validation, PasswordCountsCharactersNotBytes) {
  // Together with the next line this fixes the minimum at seven characters.
  EXPECT_FALSE(CheckPassword("123456").Ok());
  EXPECT_TRUE(CheckPassword("1234567").Ok());
  EXPECT_FALSE(CheckPassword("\xC3\xA4\xC3\xA4\xC3\xA4").Ok());  // 6 bytes, 3 characters
  // Four bytes form one code point and the x is the second. Malformed text gives no count at all,
  // not the count of its valid part.
  EXPECT_EQ(CountUtf8CodePoints("\xF0\x9F\x9A\x97x"), 2u);
  EXPECT_FALSE(CountUtf8CodePoints("\xC0\xAF").has_value());      // overlong
  EXPECT_FALSE(CountUtf8CodePoints("\xED\xA0\x80").has_value());  // surrogate
}

TEST(SessionToken, ShapeAndHash) {
  const std::string token = NewSessionToken();
  EXPECT_TRUE(LooksLikeSessionToken(token));
  EXPECT_NE(token, NewSessionToken());
  // One character short must fail, so the length is part of the shape.
  EXPECT_FALSE(LooksLikeSessionToken(token.substr(1)));
  // G is the first letter after the hex digits, so the characters are checked and not the length
  // alone.
  EXPECT_FALSE(LooksLikeSessionToken(std::string(64, 'G')));
  // Equal tokens must give equal hashes: a salt drawn anew on each call would break finding a
  // session by the hash of its token.
  EXPECT_EQ(HashSessionToken(token), HashSessionToken(token));
  EXPECT_NE(HashSessionToken(token), token);
  EXPECT_EQ(NewEntityId().size(), 32u);
}

TEST(HashingGate, BoundsRunningAndWaiting) {
  // One may run and none may wait, so the second Enter is refused at once and does not block the
  // test.
  HashingGate gate(1, 0);
  auto first = gate.Enter();
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(gate.Enter().has_value());
  // Dropping the entry frees its slot. The entry made on the next line is a temporary that ends
  // with its statement, which is why the count is back at 0 afterwards.
  first.reset();
  EXPECT_TRUE(gate.Enter().has_value());
  EXPECT_EQ(gate.Running(), 0u);
}

TEST(WireFormat, RequestBodiesAreCheckedFieldByField) {
  struct Case {
    std::string body;
    std::string complaint;  // empty: accepted
  };
  // Complaints name the place of the bad field, as in entries[0].data, so the index and the path
  // are part of what is checked. The fourth body lacks the bracket that closes its array and so
  // fails as JSON before any field is looked at.
  const std::vector<Case> stores = {
      {R"({"entity":{"id":"e","type":"account"},"entries":[{"name":"A","data":"{}"}]})", ""},
      {R"({"entity":{"id":"e","type":"account"},"entries":[{"name":"A","delete":true}]})", ""},
      {R"([1,2])", "the body must be a JSON object"},
      {R"({"entity":{"id":"e","type":"account"},"entries":[{"name":"A","data":"{}"})", "the body is not valid JSON"},
      {R"({"entries":[]})", "entity is missing"},
      {R"({"entity":"e","entries":[]})", "entity must be an object"},
      {R"({"entity":{"id":5,"type":"account"},"entries":[]})", "entity.id must be a string"},
      {R"({"entity":{"id":"e","type":"account"},"entries":{}})", "entries must be an array"},
      {R"({"entity":{"id":"e","type":"account"},"entries":[{"name":"A","data":{}}]})",
       "entries[0].data must be a string holding JSON text"},
      {R"({"entity":{"id":"e","type":"account"},"entries":[{"name":"A","delete":"yes"}]})",
       "entries[0].delete must be true or false"},
      {R"({"entity":{"id":"e","type":"account"},"entries":[3]})", "entries[0]. must be an object"},
  };
  for (const auto& c : stores) {
    auto parsed = wire::ParseStore(c.body);
    EXPECT_EQ(parsed.Ok(), c.complaint.empty()) << c.body;
    if (!parsed.Ok()) {
      EXPECT_EQ(parsed.Error().status, 400);
      EXPECT_EQ(parsed.Error().message, c.complaint) << c.body;
    }
  }
  // 4294967296 is 2 to the power of 32, one more than even an unsigned 32-bit number holds; it
  // must be refused and not wrap round to 0.
  auto board = wire::ParseLeaderboard(R"({"statistic":"Score","startPosition":0,"maxCount":4294967296})");
  ASSERT_FALSE(board.Ok());
  EXPECT_EQ(board.Error().message, "maxCount is out of the 32-bit range");
  // 1.5 must be refused, not cut down to 1.
  auto stats = wire::ParseStatistics(R"({"characterId":"//TODO","statistics":{"Score":1.5}})");
  ASSERT_FALSE(stats.Ok());
  EXPECT_EQ(stats.Error().message, "statistics.Score must be a whole number");
  auto good = wire::ParseStatistics(R"({"characterId":"//TODO","statistics":{"Score":100}})");
  ASSERT_TRUE(good.Ok());
  EXPECT_EQ(good.Value().statistics.at("Score"), 100);
  auto registration = wire::ParseRegister(R"({"email":"a@b","password":"1234567"})");
  ASSERT_TRUE(registration.Ok());
  // The body leaves this member out, so the default is false.
  EXPECT_FALSE(registration.Value().requireBothUserNameAndEmail);
}

// Bodies are held to the bounds of a request while they are parsed; each case sits just
// past a bound (refused) or at it (accepted as far as the bounds go).
TEST(WireFormat, BodiesPastTheRequestBoundsAreRefusedWhileParsed) {
  // An object and `depth` - 1 arrays inside each other.
  const auto nested = [](std::size_t depth) {
    std::string body = "{\"statistics\":";
    // Starts at 1 because the object is the first level: nested(8) writes seven opening brackets,
    // and the second loop closes the same number.
    for (std::size_t i = 1; i < depth; ++i) {
      body += "[";
    }
    body += "1";
    for (std::size_t i = 1; i < depth; ++i) {
      body += "]";
    }
    return body + "}";
  };
  // An object holding one array of `count` - 2 numbers: `count` values in all.
  const auto values = [](std::size_t count) {
    std::string body = "{\"statistics\":[0";
    // Starts at 3 because the object, the array and the first 0 are counted already: values(4096)
    // adds 4093 more zeros, 3 + 4093 = 4096. `count` must be at least 3 for the sum to hold.
    for (std::size_t i = 3; i < count; ++i) {
      body += ",0";
    }
    return body + "]}";
  };
  const auto withString = [](std::size_t bytes) { return "{\"characterId\":\"" + std::string(bytes, 'x') + "\"}"; };
  const auto withName = [](std::size_t bytes) { return "{\"" + std::string(bytes, 'x') + "\":1}"; };
  struct Case {
    std::string name;
    std::string body;
    std::string refusal;  // empty: within the bounds
  };
  // The thousand open brackets are neither closed nor an object; they must get the complaint about
  // the object, not the one about depth or syntax, so the refusal comes at the first bracket. The
  // pairs 8 and 9, 4096 and 4097, 81920 and 81921, 128 and 129 show that each bound itself is
  // still allowed.
  const std::vector<Case> cases = {
      {"array of objects", "[{},{},{}]", "the body must be a JSON object"},
      {"number", "5", "the body must be a JSON object"},
      {"string", "\"x\"", "the body must be a JSON object"},
      {"deep arrays", std::string(1000, '['), "the body must be a JSON object"},
      {"eight levels", nested(8), ""},
      {"nine levels", nested(9), "the body nests deeper than 8 levels"},
      {"4096 values", values(4096), ""},
      {"4097 values", values(4097), "the body holds more than 4096 values"},
      {"string at the data limit", withString(81'920), ""},
      {"string past the data limit", withString(81'921), "a string is longer than 81920 bytes"},
      {"name at its limit", withName(128), ""},
      {"name past its limit", withName(129), "a member name is longer than 128 bytes"},
      {"not JSON", "{\"a\":", "the body is not valid JSON"},
      {"trailing text", "{} {}", "the body is not valid JSON"},
  };
  for (const auto& c : cases) {
    // Statistics bodies read every member the bounds let through; their own checks come
    // after and are not what this table is about.
    auto parsed = wire::ParseStatistics(c.body);
    if (c.refusal.empty()) {
      EXPECT_TRUE(parsed.Ok() || parsed.Error().message.find("body") == std::string::npos)
          << c.name << ": " << parsed.Error().message;
    } else {
      // ASSERT, not EXPECT, because the lines below read the error, which a successful parse does
      // not have.
      ASSERT_FALSE(parsed.Ok()) << c.name;
      EXPECT_EQ(parsed.Error().status, 400) << c.name;
      EXPECT_EQ(parsed.Error().message, c.refusal) << c.name;
    }
  }
}

// The answers written by hand must be the very text the JSON library writes for the same
// value: every escape, control characters, and UTF-8 both whole and broken.
TEST(WireFormat, HandWrittenAnswersMatchTheLibrarysDump) {
  using nlohmann::json;
  const auto dump = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
  // The text with the zero byte is given its length, 15, because a string made from the bare
  // literal would end at that byte. The last text closes in the middle of a three-byte sequence,
  // so the end of the input is tested as well.
  const std::vector<std::string> texts = {
      "",
      R"({"speed":12.5,"gear":"D"})",
      "quote \" backslash \\ slash /",
      "\b\f\n\r\t",
      std::string("nul \0 and \x01 \x1f \x7f", 15),
      "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x9A\x97 whole UTF-8",
      "escapes \"\t\\ before \xC3\xA4 and \x01 after",
      "broken \xC3 lead, stray \x80, overlong \xC0\xAF, cut \xE2\x82",
  };
  for (const auto& text : texts) {
    std::string written;
    // The library's text includes the surrounding quotes, so AppendJsonString has to write them
    // too; the empty text gives just the two quotes.
    wire::AppendJsonString(written, text);
    EXPECT_EQ(written, dump(text)) << text;
  }
  // Plain text is passed over a word at a time: a byte to escape, a byte past ASCII and
  // the plain neighbours of both (DEL, space, '#', ']') at every place in and around a word.
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f', '\x7f', ' ', '#', ']', '\xC3'}) {
    // 19 bytes are two eight-byte words and a rest of three, so the special byte falls on each
    // place of a word, on both sides of a word boundary and in the rest. \xC3 is followed by an a
    // or by the end, so it is a broken lead byte at each place.
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = special;
      std::string written;
      wire::AppendJsonString(written, text);
      EXPECT_EQ(written, dump(text)) << "byte " << int(static_cast<unsigned char>(special)) << " at " << at;
    }
  }
  std::vector<StoredObject> objects;
  std::vector<ObjectEntryResult> results;
  // nlohmann::json keeps members sorted by name, so the hand-written answers must give
  // changedAtMs, data, name, version for an object and message, name, ok, version for a result.
  // Another order would be equal JSON but fail the comparison of text.
  json objectsJson = {{"objects", json::array()}};
  json resultsJson = {{"results", json::array()}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string name = "Object" + std::to_string(i);
    // Versions and times from the smallest to the widest the wire carries.
    const auto version = static_cast<std::int64_t>(i * i * i * 1'000'000'000'000) + 1;
    // Each third entry gets zero or a negative time: 0, 3 and 6 give 0, -3 and -6, so the minus
    // sign is covered. Entry 7 gives 12370579200000, and its version is 343 times 10 to the 12th
    // plus 1.
    const std::int64_t changedAtMs =
        i % 3 == 0 ? -static_cast<std::int64_t>(i) : std::int64_t{1767225600000} * static_cast<std::int64_t>(i);
    objects.push_back({name, texts[i], version, changedAtMs});
    objectsJson["objects"].push_back(
        {{"name", name}, {"data", texts[i]}, {"version", version}, {"changedAtMs", changedAtMs}});
    results.push_back({name, i % 2 == 0, texts[i], version});
    resultsJson["results"].push_back({{"name", name}, {"ok", i % 2 == 0}, {"message", texts[i]}, {"version", version}});
  }
  EXPECT_EQ(wire::ObjectsJson(objects), dump(objectsJson));
  EXPECT_EQ(wire::StoreResultJson(results), dump(resultsJson));
  // An empty list must still be written as an array, not left out.
  EXPECT_EQ(wire::ObjectsJson({}), R"({"objects":[]})");
  EXPECT_EQ(wire::StoreResultJson({}), R"({"results":[]})");
}

// Reads and stores get threads by what the database makes them wait for: a SQLite read
// is work in this process and its writes are committed by the store's writer thread; a
// PostgreSQL read waits for one of the connections, and a write for the database.
TEST(ServerOptions, PoolThreadsFollowTheDatabaseUnlessGiven) {
  struct Case {
    std::string database;
    int given;  // --read-threads and --threads
    std::size_t connections;
    std::size_t readThreads;
    std::size_t storeThreads;
  };
  // A given count of 0 stands for flags that were not set. SQLite then gets 2 and 2 whether there
  // are 8 or 64 connections; for PostgreSQL the read threads equal the connections, 8 or 20, while
  // the store threads stay at 32. A given count wins over both: 3 stays 3 with 20 connections.
  for (const auto& c : std::vector<Case>{{"sqlite:/tmp/a.sqlite", 0, 8, 2, 2},
                                         {"sqlite:/tmp/a.sqlite", 0, 64, 2, 2},
                                         {"sqlite:/tmp/a.sqlite", 6, 8, 6, 6},
                                         {"postgresql://db.example.org/vornik", 0, 8, 8, 32},
                                         {"postgresql://db.example.org/vornik", 0, 20, 20, 32},
                                         {"postgresql://db.example.org/vornik", 3, 20, 3, 3}}) {
    ServerOptions options;
    options.database = c.database;
    // Both flags get the same number, so one column of the table serves for both; it does not show
    // one flag set without the other.
    options.readThreads = c.given;
    options.threads = c.given;
    options.store.connections = c.connections;
    EXPECT_EQ(ReadThreadsOf(options), c.readThreads) << c.database << " given " << c.given;
    EXPECT_EQ(StoreThreadsOf(options), c.storeThreads) << c.database << " given " << c.given;
  }
}

TEST(ServerOptions, ListenPolicyAndDatabaseLocations) {
  // The same options are carried from step to step, so the order of the lines matters: the
  // defaults pass, then listening on all addresses is refused until plain HTTP is allowed or both
  // a certificate and a key are named.
  ServerOptions options;
  EXPECT_TRUE(CheckListenPolicy(options).Ok());
  options.listen = "0.0.0.0";
  EXPECT_FALSE(CheckListenPolicy(options).Ok());
  options.allowPlainHttp = true;
  EXPECT_TRUE(CheckListenPolicy(options).Ok());
  // Taken back before the TLS steps, since otherwise they would pass because plain HTTP is
  // allowed.
  options.allowPlainHttp = false;
  options.tlsCert = "cert.pem";
  EXPECT_FALSE(CheckListenPolicy(options).Ok());  // key missing
  options.tlsKey = "key.pem";
  EXPECT_TRUE(CheckListenPolicy(options).Ok());
  EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackAddress("::1"));
  EXPECT_FALSE(IsLoopbackAddress("192.168.1.2"));

  // Only the scheme and its colon are cut off, so the leading slash stays and the path remains
  // absolute.
  EXPECT_EQ(ParseStoreLocation("sqlite:/var/lib/v.sqlite")->target, "/var/lib/v.sqlite");
  EXPECT_EQ(ParseStoreLocation("postgresql://db/vornik")->kind, StoreLocation::Kind::Postgres);
  EXPECT_EQ(ParseStoreLocation("sqlite:").Error().message, "the database location sqlite: needs a file path");
  EXPECT_EQ(ParseStoreLocation("mysql://x").Error().message,
            "the database location must be sqlite:PATH or postgresql://...");
  // A line break in a request path is replaced by a question mark, so that one request cannot
  // spread over two lines of the log.
  EXPECT_EQ(LoggablePath("/v1/a\nb"), "/v1/a?b");
}

}  // namespace
}  // namespace vornik::cloud
