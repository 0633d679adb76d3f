/*
 * Drives CloudService through its accounts, sessions, objects, statistics, sign-in limits and
 * hashing, with the same expectations whether the store is SQLite or PostgreSQL. The test
 * parameter picks a StoreUnderTest, which owns the database itself; the fixture opens a Store on
 * it and builds the service on that store with a clock the cases move by hand. A case that needs
 * other settings changes them first and then calls Reopen, which builds a new service from them
 * over the same data. Most cases begin with Account, which registers and signs in, and pass the
 * token and entity it returns to the later calls. Refusals are mostly checked through ExpectError,
 * which compares the status and the code.
 */
#include "ServiceBehaviourSuite.h"

#include <cctype>
#include <set>
#include <stdexcept>

#include "cloud/Limits.h"
#include "cloud/PostgresConnection.h"
#include "cloud/PostgresStore.h"
#include "cloud/SqliteConnection.h"
#include "cloud/SqliteStore.h"

namespace vornik::cloud::testing {
namespace {

// Integers come out in decimal and strings as they are. Whatever else the value holds becomes
// NULL, so a database null and the text NULL look the same in a dump.
std::string ValueText(const SqliteConnection::Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    return std::to_string(*number);
  }
  const auto* text = std::get_if<std::string>(&value);
  return text != nullptr ? *text : "NULL";
}

// Keeps the database as one file in a temporary directory it owns, so the data outlives each Store
// opened on it and ends with this object. Open and Rows have to name the same file.
class SqliteUnderTest final : public StoreUnderTest {
 public:
  StoreResult<std::unique_ptr<Store>> Open() override {
    return TRY(SqliteStore::Open({dir_.File("service.sqlite"), 2000, 2}));
  }
  std::map<std::string, std::vector<std::string>> Rows() override {
    // Rows reads through a connection of its own beside the store's, so it sees what has been
    // committed and not a transaction still open in the store.
    SqliteConnection db(dir_.File("service.sqlite"), 2000);
    std::map<std::string, std::vector<std::string>> rows;
    // sqlite_sequence is SQLite's own bookkeeping for AUTOINCREMENT and not a table of the
    // service, so it stays out of the dump.
    for (const auto& table :
         db.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'")) {
      const std::string name = AsText(table, 0);
      // Looking the table up here creates its entry even when it has no rows, so an empty table
      // still appears in the result, with an empty list.
      auto& lines = rows[name];
      // An identifier cannot be a bound parameter, so the table name is joined into the statement;
      // it comes from the schema just read. Without an ORDER BY the lines have whatever order the
      // database gives.
      for (const auto& row : db.Query("SELECT * FROM " + name)) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
          // Columns are joined with a bar and none leads the line: a row of 7, the text a and a
          // null becomes 7|a|NULL.
          line += (i == 0 ? "" : "|") + ValueText(row[i]);
        }
        lines.push_back(line);
      }
    }
    return rows;
  }

 private:
  TempDir dir_;
};

// The same contract on a PostgreSQL database that lives as long as this object. Rows lists the
// tables of the connection's current schema and leaves out schema_version.
class PostgresUnderTest final : public StoreUnderTest {
 public:
  StoreResult<std::unique_ptr<Store>> Open() override { return TRY(PostgresStore::Open({db_.Url(), 2})); }
  std::map<std::string, std::vector<std::string>> Rows() override {
    PostgresConnection db(db_.Url());
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& table :
         db.Run("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() AND tablename <> 'schema_version'")
             .rows) {
      auto& lines = rows[table[0]];
      // Casting the row alias to text makes PostgreSQL render the whole row as one value in
      // parentheses, with nothing between the commas for a null. The lines therefore differ in
      // form from the SQLite ones, and dumps can be compared only within one kind of store.
      for (auto& row : db.Run("SELECT t::text FROM " + table[0] + " t").rows) {
        lines.push_back(std::move(row[0]));
      }
    }
    return rows;
  }

 private:
  PostgresTestDatabase db_;
};

// A key with the length and type of a real account entity that no case registers. It shows that
// asking for an entity that does not exist is answered as asking for another's is, with 403.
const EntityKey Nobody{"0123456789abcdef0123456789abcdef", AccountEntityType};

// The ASSERT leaves only this helper, before Error() is read from a result that holds a value; the
// calling case goes on. Failures are reported at these lines and not at the caller's, so a loop
// that calls it is easier to read with a SCOPED_TRACE.
template <class T>
void ExpectError(const ServiceResult<T>& result, int status, const std::string& code) {
  ASSERT_FALSE(result.Ok()) << "expected " << status << " " << code;
  EXPECT_EQ(result.Error().status, status) << result.Error().message;
  EXPECT_EQ(result.Error().code, code) << result.Error().message;
  EXPECT_FALSE(result.Error().message.empty());
}

// A request of one entry that stores data. The last field marks a deletion, which is written out
// in the cases as a name with no data and true.
std::vector<ObjectEntry> Put(const std::string& name, const std::string& data) { return {{name, data, false}}; }

// Keeps the order of the objects, so comparing the result with a list checks their order as well
// as their presence.
std::vector<std::string> Names(const std::vector<StoredObject>& objects) {
  std::vector<std::string> names;
  for (const auto& object : objects) {
    names.push_back(object.name);
  }
  return names;
}

}  // namespace

// Only the exact word postgres selects PostgreSQL; any other parameter runs on SQLite.
std::unique_ptr<StoreUnderTest> MakeStoreUnderTest(const std::string& kind) {
  if (kind == "postgres") {
    return std::make_unique<PostgresUnderTest>();
  }
  return std::make_unique<SqliteUnderTest>();
}

// The check for a running PostgreSQL comes before MakeStoreUnderTest, because the PostgreSQL
// variant creates its database as soon as it is constructed.
void ServiceBehaviour::SetUp() {
  if (GetParam() == "postgres") {
    ASSERT_POSTGRES_STARTED();
  }
  settings.hashLimits = PasswordHashLimits::Minimum();
  // Later cases count on these two numbers: nine new objects go past eight, and a leaderboard
  // asked for ten rows answers five. Changing them here changes what those cases expect.
  settings.maxObjectsPerEntity = 8;
  settings.leaderboardMaxCount = 5;
  database = MakeStoreUnderTest(GetParam());
  Reopen();
}

// The service is built on a reference to the store, so it is destroyed first, and the old store is
// closed before the database is opened again. The database object stays, which is why accounts,
// sessions and objects survive. If the opening fails, both pointers are left null when the
// exception leaves.
void ServiceBehaviour::Reopen() {
  service.reset();
  store.reset();
  auto opened = database->Open();
  if (!opened) {
    // Thrown, not asserted: no case can go on without its store.
    throw std::runtime_error("the store does not open: " + opened.Error().message);
  }
  store = std::move(opened).Value();
  service = std::make_unique<CloudService>(*store, clock, settings);
}

// Registers a new address and returns its first session, opened from client-a. It uses EXPECT
// because ASSERT cannot be used in a function that returns a value. A second call for the same
// address in one case would fail at the registration. Cases that give no password sign in again
// later with "correct horse", the default.
SignInResult ServiceBehaviour::Account(const std::string& email, const std::string& password) {
  auto registered = service->Register(email, password, false);
  EXPECT_TRUE(registered.Ok()) << registered.Error().message;
  auto signedIn = service->SignIn(email, password, "client-a");
  EXPECT_TRUE(signedIn.Ok()) << signedIn.Error().message;
  return signedIn.Value();
}

TEST_P(ServiceBehaviour, RegisterSignInAndAddressCase) {
  ASSERT_TRUE(service->Register("Anna.Berg@Example.ORG", "seven77", false).Ok());
  // The address differs from the first only in letter case, so it is the same account. The refused
  // registration must not replace the password either: the sign-in below still succeeds with the
  // first one.
  ExpectError(service->Register("anna.berg@example.org", "another one", false), 409, "account_exists");

  auto signedIn = service->SignIn("ANNA.BERG@example.org", "seven77", "c");
  ASSERT_TRUE(signedIn.Ok()) << signedIn.Error().message;
  EXPECT_EQ(signedIn.Value().entity.type, AccountEntityType);
  EXPECT_EQ(signedIn.Value().entity.id.size(), 32u);
  EXPECT_EQ(signedIn.Value().sessionToken.size(), 64u);
  // Exact equality holds because the clock stands still between the sign-in and this line.
  EXPECT_EQ(signedIn.Value().expiresAtMs, clock.NowMs() + settings.sessionLifetimeMs);

  auto again = service->SignIn("anna.berg@example.org", "seven77", "c");
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(again.Value().entity, signedIn.Value().entity);
  // Each sign-in opens a session of its own while the entity stays the same, so a client must keep
  // the entity and not the token as its identity.
  EXPECT_NE(again.Value().sessionToken, signedIn.Value().sessionToken);
}

// Status, code and message all have to match, since a difference in any of them would tell a
// caller whether an address has an account.
TEST_P(ServiceBehaviour, WrongPasswordAndUnknownAddressGetTheSameAnswer) {
  Account("known@example.org");
  auto wrong = service->SignIn("known@example.org", "not the password", "c");
  auto unknown = service->SignIn("unknown@example.org", "not the password", "c");
  ExpectError(wrong, 401, "wrong_credentials");
  ExpectError(unknown, 401, "wrong_credentials");
  EXPECT_EQ(wrong.Error().message, unknown.Error().message);
}

TEST_P(ServiceBehaviour, RegisterRefusesBadInput) {
  struct Case {
    std::string email;
    std::string password;
    bool requireBoth;
    bool accepted;
  };
  const std::string local(64, 'a');
  // Built to the exact limit: 64 letters, the at sign, 254 - 65 - 4 = 185 letters and the four of
  // .org make 254 bytes. Putting one x in front gives 255 bytes and a local part of 65, which is
  // refused.
  const std::string address254 = local + "@" + std::string(254 - 65 - 4, 'd') + ".org";
  // Rows come in pairs around a limit where they can: six and seven characters, the most password
  // bytes and one more. The umlaut password is 14 bytes but seven characters, so counting bytes is
  // not enough; the bad-utf8 one has seven bytes and fails on its encoding. The both row refuses
  // the same seven digits that pass when requireBoth is false.
  const std::vector<Case> cases = {
      {"six@example.org", "123456", false, false},
      {"seven@example.org", "1234567", false, true},
      {"umlaut@example.org", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC", false, true},
      {"long@example.org", std::string(limits::PasswordMaxBytes + 1, 'x'), false, false},
      {"bad-utf8@example.org", "\xFF\xFE\xFD\xFC\xFB\xFA\xF9", false, false},
      // Counted in UTF-16 code units as the app's button counts: three signs beyond U+FFFF
      // and a letter are seven, though only four code points; the three alone are six.
      {"emoji@example.org",
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "a",
       false, true},
      {"emoji-short@example.org", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", false, false},
      {"at-limit@example.org", std::string(limits::PasswordMaxBytes, 'x'), false, true},
      {"no-at.example.org", "1234567", false, false},
      {"two@@example.org", "1234567", false, false},
      {"@example.org", "1234567", false, false},
      {"nodomain@", "1234567", false, false},
      {"tab\t@example.org", "1234567", false, false},
      {"space @example.org", "1234567", false, false},
      {address254, "1234567", false, true},
      {"x" + address254, "1234567", false, false},
      {"both@example.org", "1234567", true, false},
      {"", "1234567", false, false},
  };
  for (const auto& c : cases) {
    auto result = service->Register(c.email, c.password, c.requireBoth);
    // Long addresses are cut to 40 characters in the message, and the password is shown only by
    // its length.
    EXPECT_EQ(result.Ok(), c.accepted) << c.email.substr(0, 40) << " / " << c.password.size();
    if (!result.Ok()) {
      EXPECT_EQ(result.Error().status, 400) << c.email.substr(0, 40);
    }
  }
}

TEST_P(ServiceBehaviour, TokensMissingForgedMalformedAndExpired) {
  auto session = Account("tokens@example.org");
  ExpectError(service->ReadObjects("", session.entity), 401, "unauthenticated");
  // Sixty-four letters have the length of a real token but belong to no session, while the next
  // token is malformed. Both must get the same 401 as an empty one.
  ExpectError(service->ReadObjects(std::string(64, 'a'), session.entity), 401, "unauthenticated");
  ExpectError(service->ReadObjects("Bearer nonsense", session.entity), 401, "unauthenticated");
  ExpectError(service->ReadLeaderboard("", "Score", 0, 10), 401, "unauthenticated");
  ExpectError(service->UpdateStatistics(std::string(64, 'b'), session.entity.id, {{"Score", 1}}), 401,
              "unauthenticated");

  // A session holds strictly before its end: one millisecond earlier it is accepted, and at the
  // exact end it is refused. That read also shows that using an ordinary session does not move its
  // end, or the calls after the next step would still succeed.
  clock.Advance(settings.sessionLifetimeMs - 1);
  EXPECT_TRUE(service->ReadObjects(session.sessionToken, session.entity).Ok());
  clock.Advance(1);
  ExpectError(service->ReadObjects(session.sessionToken, session.entity), 401, "unauthenticated");
  ExpectError(service->StoreObjects(session.sessionToken, session.entity, Put("S1", "{}")), 401, "unauthenticated");
}

// Anna owns an object and a character; Ben, with a valid session of his own, tries to read,
// replace, delete and post to them. After the refusals her data and the board are read again, to
// show that nothing was changed on the way to the 403.
TEST_P(ServiceBehaviour, OneEntityCannotTouchAnothersObjectsOrCharacters) {
  auto anna = Account("anna@example.org");
  auto ben = Account("ben@example.org");
  ASSERT_TRUE(service->StoreObjects(anna.sessionToken, anna.entity, Put("AB1234", R"({"tiles":1})")).Ok());
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "//TODO", {{"Score", 100}}).Ok());

  ExpectError(service->ReadObjects(ben.sessionToken, anna.entity), 403, "forbidden");
  ExpectError(service->StoreObjects(ben.sessionToken, anna.entity, Put("AB1234", "{}")), 403, "forbidden");
  ExpectError(service->StoreObjects(ben.sessionToken, anna.entity, {{"AB1234", std::nullopt, true}}), 403, "forbidden");
  ExpectError(service->ReadObjects(ben.sessionToken, Nobody), 403, "forbidden");
  // Ben's own id with another type is refused too: an entity is matched by id and type together.
  ExpectError(service->ReadObjects(ben.sessionToken, {ben.entity.id, "title_player_account"}), 403, "forbidden");
  // Anna has posted nothing under her entity id, yet it is already hers: an account's own id is
  // reserved as a character before its first use.
  ExpectError(service->UpdateStatistics(ben.sessionToken, anna.entity.id, {{"Score", 1}}), 403, "forbidden");
  ExpectError(service->UpdateStatistics(ben.sessionToken, "//TODO", {{"Score", 1}}), 403, "forbidden");

  auto annas = service->ReadObjects(anna.sessionToken, anna.entity);
  ASSERT_TRUE(annas.Ok());
  ASSERT_EQ(annas.Value().size(), 1u);
  EXPECT_EQ(annas.Value()[0].data, R"({"tiles":1})");
  auto bens = service->ReadObjects(ben.sessionToken, ben.entity);  // a session whose entity holds none
  ASSERT_TRUE(bens.Ok());
  EXPECT_TRUE(bens.Value().empty());
  auto board = service->ReadLeaderboard(ben.sessionToken, "Score", 0, 10);
  ASSERT_TRUE(board.Ok());
  // Any signed-in account may read the board. One row with 100 means that neither of Ben's refused
  // posts replaced her value or added a row.
  ASSERT_EQ(board.Value().size(), 1u);
  EXPECT_EQ(board.Value()[0].value, 100);
  // The own default character and a fresh name are the caller's.
  EXPECT_TRUE(service->UpdateStatistics(ben.sessionToken, ben.entity.id, {{"Score", 7}}).Ok());
  EXPECT_TRUE(service->UpdateStatistics(ben.sessionToken, "bens-car", {{"Score", 8}}).Ok());
}

TEST_P(ServiceBehaviour, StoreIsAtomicAndAnswersPerEntry) {
  auto s = Account("atomic@example.org");
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, Put("KEEP", "[1]")).Ok());

  // A bad entry anywhere refuses the whole request.
  ExpectError(service->StoreObjects(s.sessionToken, s.entity, {{"NEW", "{}", false}, {"BAD", "{not json", false}}), 400,
              "invalid_request");
  // Going past the object limit refuses the whole request, also its deletions.
  std::vector<ObjectEntry> tooMany{{"KEEP", std::nullopt, true}};
  // Counted in the request's favour it is still too much: one object held, less the deleted KEEP,
  // plus nine new ones gives nine against a limit of eight. The ten entries stay below the 16
  // allowed in one request, so the refusal is for the object limit and not for the shape.
  for (int i = 0; i < 9; ++i) {
    tooMany.push_back({"N" + std::to_string(i), "{}", false});
  }
  ExpectError(service->StoreObjects(s.sessionToken, s.entity, tooMany), 409, "object_limit");
  auto unchanged = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(unchanged.Ok());
  EXPECT_EQ(Names(unchanged.Value()), std::vector<std::string>{"KEEP"});

  auto mixed = service->StoreObjects(
      s.sessionToken, s.entity,
      {{"KEEP", R"({"v":2})", false}, {"FRESH", "{}", false}, {"GONE", std::nullopt, true}, {"KEEP2", "3", false}});
  ASSERT_TRUE(mixed.Ok()) << mixed.Error().message;
  std::vector<std::string> messages;
  for (const auto& r : mixed.Value()) {
    EXPECT_TRUE(r.ok) << r.name;
    messages.push_back(r.name + "=" + r.message);
  }
  // The answers follow the order of the entries. Deleting a name that does not exist counts as
  // done, with its own message, so repeating a deletion does not make a request fail.
  EXPECT_EQ(messages, (std::vector<std::string>{"KEEP=replaced", "FRESH=created", "GONE=not found", "KEEP2=created"}));
  auto deleted = service->StoreObjects(s.sessionToken, s.entity, {{"FRESH", std::nullopt, true}});
  ASSERT_TRUE(deleted.Ok());
  EXPECT_EQ(deleted.Value().at(0).message, "deleted");
  auto all = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(all.Ok());
  EXPECT_EQ(Names(all.Value()), (std::vector<std::string>{"KEEP", "KEEP2"}));
  EXPECT_EQ(all.Value()[0].data, R"({"v":2})");
}

TEST_P(ServiceBehaviour, ReadReturnsObjectsInFirstCreationOrder) {
  auto s = Account("order@example.org");
  for (const char* name : {"ZZ9", "AA1", "MM5"}) {
    ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, Put(name, "{}")).Ok());
  }
  // Replacing the data keeps the object's place: AA1 stays second although it was written last.
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, Put("AA1", R"({"edited":true})")).Ok());
  auto read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(Names(read.Value()), (std::vector<std::string>{"ZZ9", "AA1", "MM5"}));
  EXPECT_EQ(read.Value()[1].data, R"({"edited":true})");

  // Deleting ends an object's place. Storing ZZ9 again counts as a new creation and puts it last,
  // so the order becomes AA1, MM5, ZZ9.
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, {{"ZZ9", std::nullopt, true}}).Ok());
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, Put("ZZ9", "{}")).Ok());
  read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(Names(read.Value()), (std::vector<std::string>{"AA1", "MM5", "ZZ9"}));

  // Survives closing and opening the database.
  Reopen();
  read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(Names(read.Value()), (std::vector<std::string>{"AA1", "MM5", "ZZ9"}));
}

TEST_P(ServiceBehaviour, LeaderboardOrderTiesPagingAndCap) {
  auto s = Account("board@example.org");
  const std::vector<std::pair<std::string, int>> posts = {{"c1", 50}, {"c2", 80}, {"c3", 50}, {"c4", 10},
                                                          {"c5", 80}, {"c6", 20}, {"c7", 30}};
  for (const auto& [character, value] : posts) {
    // Every post also writes the negated value under a second name. Rows of Other mixed into Score
    // would show up as negative values or in the order below.
    ASSERT_TRUE(service->UpdateStatistics(s.sessionToken, character, {{"Score", value}, {"Other", -value}}).Ok());
  }
  // Posting an unchanged value keeps c1's place before c3.
  ASSERT_TRUE(service->UpdateStatistics(s.sessionToken, "c1", {{"Score", 50}}).Ok());

  auto board = service->ReadLeaderboard(s.sessionToken, "Score", 0, 10);
  ASSERT_TRUE(board.Ok());
  std::vector<std::string> order;
  for (const auto& row : board.Value()) {
    order.push_back(std::to_string(row.position) + ":" + row.characterId + "=" + std::to_string(row.value));
  }
  // maxCount is capped at the service's maximum (5 here).
  EXPECT_EQ(order, (std::vector<std::string>{"0:c2=80", "1:c5=80", "2:c1=50", "3:c3=50", "4:c7=30"}));

  auto page = service->ReadLeaderboard(s.sessionToken, "Score", 5, 10);
  ASSERT_TRUE(page.Ok());
  // The whole board is c2, c5, c1, c3, c7, c6, c4, so starting at 5 leaves two rows. Positions
  // count from zero over the whole board and not from the start of the page.
  ASSERT_EQ(page.Value().size(), 2u);
  EXPECT_EQ(page.Value()[0].characterId, "c6");
  EXPECT_EQ(page.Value()[0].position, 5);

  // A changed value moves the character behind others of the same value.
  ASSERT_TRUE(service->UpdateStatistics(s.sessionToken, "c2", {{"Score", 79}}).Ok());
  // c2 is back at 80, but its value changed on the way, so it now ranks behind c5, which reached
  // 80 earlier and kept it.
  ASSERT_TRUE(service->UpdateStatistics(s.sessionToken, "c2", {{"Score", 80}}).Ok());
  board = service->ReadLeaderboard(s.sessionToken, "Score", 0, 2);
  ASSERT_TRUE(board.Ok());
  EXPECT_EQ(board.Value().at(0).characterId, "c5");
  EXPECT_EQ(board.Value().at(1).characterId, "c2");

  auto empty = service->ReadLeaderboard(s.sessionToken, "Nobody", 0, 10);
  ASSERT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.Value().empty());
}

TEST_P(ServiceBehaviour, FailedSignInsAreLimitedPerAddressFromAClientAndPerClient) {
  // Two counts are tested apart: three failures for one address from one client, and five for one
  // client over all addresses. The settings take effect with the Reopen below.
  settings.maxFailuresPerAddress = 3;
  settings.maxFailuresPerClient = 5;
  Reopen();
  Account("limited@example.org", "the right one");
  for (int i = 0; i < 3; ++i) {
    ExpectError(service->SignIn("limited@example.org", "wrong", "client-1"), 401, "wrong_credentials");
  }
  // The guessing client is refused even the right password, in any case of the address.
  auto limited = service->SignIn("LIMITED@example.org", "the right one", "client-1");
  ExpectError(limited, 429, "too_many_attempts");
  EXPECT_GT(limited.Error().retryAfterSeconds, 0);
  EXPECT_LE(limited.Error().retryAfterSeconds, settings.failureWindowMs / 1000);
  // The owner, from a client of their own, is not.
  ASSERT_TRUE(service->SignIn("limited@example.org", "the right one", "client-2").Ok());

  // After one full window the earlier failures no longer count, and client-1 gets in with the
  // right password.
  clock.Advance(settings.failureWindowMs);
  ASSERT_TRUE(service->SignIn("limited@example.org", "the right one", "client-1").Ok());

  // A sign-in that succeeds clears the address's count: two failures on either side of
  // it stay below the limit of three, and the right password still signs in.
  struct Attempt {
    const char* password;
    bool signsIn;
  };
  // Without the clearing, the fourth attempt would be the third counted failure and the fifth
  // would get 429 instead of 401. The four failures also stay below this client's limit of five,
  // so only the address's count is at work.
  const Attempt attempts[] = {{"wrong", false}, {"wrong", false}, {"the right one", true},
                              {"wrong", false}, {"wrong", false}, {"the right one", true}};
  for (std::size_t i = 0; i < std::size(attempts); ++i) {
    SCOPED_TRACE("attempt " + std::to_string(i + 1));
    auto attempt = service->SignIn("limited@example.org", attempts[i].password, "client-5");
    if (attempts[i].signsIn) {
      EXPECT_TRUE(attempt.Ok()) << attempt.Error().code;
    } else {
      ExpectError(attempt, 401, "wrong_credentials");
    }
  }

  // One client guessing many addresses is stopped too; other clients are not.
  for (int i = 0; i < 5; ++i) {
    // Each address gets one failure, far from its limit of three, so it is the client's total of
    // five that causes the 429 on the next call.
    ExpectError(service->SignIn("guess" + std::to_string(i) + "@example.org", "x", "client-3"), 401,
                "wrong_credentials");
  }
  ExpectError(service->SignIn("limited@example.org", "the right one", "client-3"), 429, "too_many_attempts");
  EXPECT_TRUE(service->SignIn("limited@example.org", "the right one", "client-4").Ok());
  // Successful sign-ins do not count against a client.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(service->SignIn("limited@example.org", "the right one", "client-5").Ok()) << i;
  }
}

TEST_P(ServiceBehaviour, GuessesFromManyClientsSlowAnAddressDownWithoutLockingItsOwnerOut) {
  // Every guess below comes from a client not used before, so neither the count for an address
  // from one client nor the count for a client comes into play. What is left is the slow-down over
  // all clients of one address.
  settings.maxFailuresPerAddress = 3;
  settings.slowDownAfterFailures = 4;
  settings.slowDownBaseMs = 1000;
  settings.slowDownMaxMs = 8000;
  Reopen();
  Account("owner@example.org", "the right one");
  const auto guess = [&](int client) {
    return service->SignIn("owner@example.org", "nope", "bot-" + std::to_string(client));
  };
  for (int client = 0; client < 4; ++client) {
    ExpectError(guess(client), 401, "wrong_credentials");
  }
  // Past four failures from all clients, each next attempt waits: 1 s, 2 s, 4 s, then 8 s.
  int client = 4;
  // Retry-After says no earlier than that, and at random up to as long again (at most
  // the longest wait), so that it does not tell when the next attempt is let through.
  for (const int wait : {1, 2, 4, 8, 8}) {
    // An attempt during the wait is refused and does not lengthen it: moving the clock by exactly
    // the wait lets the next one through to a password check. That check fails and sets the next,
    // longer wait.
    auto early = guess(client++);
    ExpectError(early, 429, "too_many_attempts");
    EXPECT_GE(early.Error().retryAfterSeconds, wait);
    // For a wait of 2 s the answer lies between 2 and 4 s; for 8 s it is exactly 8, since doubling
    // is cut at the longest wait.
    EXPECT_LE(early.Error().retryAfterSeconds, std::min(2 * wait, 8));
    clock.Advance(static_cast<std::int64_t>(wait) * 1000);
    ExpectError(guess(client++), 401, "wrong_credentials");
  }
  // The owner waits as long as anyone at most, then signs in; the strangers' failures
  // keep counting across it.
  auto owner = service->SignIn("owner@example.org", "the right one", "home");
  ExpectError(owner, 429, "too_many_attempts");
  EXPECT_LE(owner.Error().retryAfterSeconds, 8);
  clock.Advance(static_cast<std::int64_t>(owner.Error().retryAfterSeconds) * 1000);
  ASSERT_TRUE(service->SignIn("owner@example.org", "the right one", "home").Ok());
  // The owner has just signed in, yet a stranger is refused at once: a success does not reset the
  // address's count over all clients.
  ExpectError(guess(client++), 429, "too_many_attempts");
}

// A device that has signed in to the account before shows its mark and passes the
// slow-down that strangers' guesses cause; its own failures count against the mark.
TEST_P(ServiceBehaviour, AnOwnersDeviceMarkPassesTheSlowDown) {
  // With base and maximum both at one minute the wait does not grow. The clock stands still until
  // the last step, so whatever passes below does so because of the mark and not because a wait has
  // run out.
  settings.maxFailuresPerAddress = 3;
  settings.slowDownAfterFailures = 4;
  settings.slowDownBaseMs = 60'000;
  settings.slowDownMaxMs = 60'000;
  Reopen();
  Account("owner@example.org", "the right one");
  auto ben = Account("ben@example.org");
  auto first = service->SignIn("owner@example.org", "the right one", "phone");
  ASSERT_TRUE(first.Ok());
  const std::string mark = first.Value().deviceMark;
  ASSERT_EQ(mark.size(), 64u);
  EXPECT_NE(mark, first.Value().sessionToken);
  const auto guess = [&](int client) {
    return service->SignIn("owner@example.org", "nope", "bot-" + std::to_string(client));
  };
  int client = 0;
  for (; client < 4; ++client) {
    ExpectError(guess(client), 401, "wrong_credentials");
  }
  ExpectError(guess(client++), 429, "too_many_attempts");
  struct Case {
    const char* label;
    std::string mark;
    bool passes;
  };
  // The good mark comes first on purpose. If its success ended the slow-down, the rows after it
  // would pass with the right password. The session token has a mark's length, so it must fail on
  // its value and not on its shape.
  const Case cases[] = {
      {"the owner's mark", mark, true},
      {"no mark", "", false},
      {"another account's mark", ben.deviceMark, false},
      {"a mark of the wrong shape", "zz", false},
      {"a session token as a mark", first.Value().sessionToken, false},
  };
  for (const auto& c : cases) {
    auto attempt = service->SignIn("owner@example.org", "the right one", "phone", c.mark);
    EXPECT_EQ(attempt.Ok(), c.passes) << c.label;
    if (attempt.Ok()) {
      EXPECT_EQ(attempt.Value().deviceMark, mark) << c.label << ": a good mark is kept";
    }
  }
  // The owner's success does not open the address to strangers.
  ExpectError(guess(client++), 429, "too_many_attempts");
  // Guesses with a stolen mark lock out the mark only, as for one client.
  for (int i = 0; i < 3; ++i) {
    // The 401 shows that these attempts pass the slow-down and have their password checked. Three
    // of them reach maxFailuresPerAddress for this mark, so the fourth is refused even with the
    // right password.
    ExpectError(service->SignIn("owner@example.org", "nope", "thief", mark), 401, "wrong_credentials");
  }
  ExpectError(service->SignIn("owner@example.org", "the right one", "thief", mark), 429, "too_many_attempts");
  // The mark is locked for a window and not revoked: afterwards the same one works again.
  clock.Advance(settings.failureWindowMs);
  EXPECT_TRUE(service->SignIn("owner@example.org", "the right one", "phone", mark).Ok());
}

// With the default limits, a stranger who guesses once a second from a new client each
// time, for an hour in which the owner signs in from a fresh device every ten seconds,
// gets at most 120 password checks: 29 in each window of 15 minutes (10 at once, then
// one after each wait of 1, 2, 4, ... s, at most 60 s), however often the owner
// succeeds. The owner's fresh devices get in each window.
TEST_P(ServiceBehaviour, AStrangerGetsAtMostTheStatedChecksPerHourOwnersSuccessOrNot) {
  Reopen();
  Account("owner@example.org", "the right one");
  int checks = 0;
  int ownerIn = 0;
  for (int second = 0; second < 3600; ++second) {
    auto guess = service->SignIn("owner@example.org", "nope", "bot-" + std::to_string(second));
    // Any answer other than 429 means the password was checked. The Ok() test comes first so that
    // Error() is read only from a refusal.
    checks += guess.Ok() || guess.Error().status != 429 ? 1 : 0;
    // The owner tries at seconds 5, 15, 25 and so on, from a new client and without a mark, so the
    // slow-down applies to these attempts as well.
    if (second % 10 == 5) {
      ownerIn += service->SignIn("owner@example.org", "the right one", "fresh-" + std::to_string(second)).Ok() ? 1 : 0;
    }
    clock.Advance(1000);
  }
  // The 29 of a window: ten guesses in the first ten seconds, six after waits of 1 to 32 s (63 s
  // together), then 13 more at 60 s each in the 827 s left. Four windows make 116. The owner's
  // lower bound of four is one success for each window.
  EXPECT_LE(checks, 120);
  EXPECT_GE(ownerIn, 4);
}

TEST_P(ServiceBehaviour, AccountsOwnAtMostSoManyCharactersAndStatisticNames) {
  settings.maxCharactersPerAccount = 3;
  settings.maxStatisticNamesPerAccount = 4;
  Reopen();
  auto anna = Account("anna@example.org");
  // Its own id and two more; the fourth is refused and claims nothing.
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, anna.entity.id, {{"Score", 1}}).Ok());
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "//TODO", {{"Score", 2}}).Ok());
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "anna-2", {{"Score", 3}}).Ok());
  // The refused id must not be left claimed, which the post from Ben's account to the same id
  // checks next.
  ExpectError(service->UpdateStatistics(anna.sessionToken, "anna-3", {{"Score", 4}}), 409, "character_limit");
  auto ben = Account("ben@example.org");
  EXPECT_TRUE(service->UpdateStatistics(ben.sessionToken, "anna-3", {{"Score", 5}}).Ok()) << "anna-3 stayed free";
  // Existing characters still take updates.
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "anna-2", {{"Score", 6}}).Ok());

  // Four statistic names over all of anna's characters; a fifth is refused whole.
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "//TODO", {{"Speed", 1}, {"Fuel", 2}}).Ok());
  // A name counts once for the account, however many characters use it: Score, Speed and Fuel are
  // three, and Brakes is the fourth and last.
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "anna-2", {{"Fuel", 3}, {"Brakes", 4}}).Ok());
  // Score is a known name and would be allowed alone. It goes with the fifth name, Turns, so that
  // the value 7 on the board would give away an update applied in part.
  ExpectError(service->UpdateStatistics(anna.sessionToken, "anna-2", {{"Score", 7}, {"Turns", 1}}), 409,
              "statistic_limit");
  auto board = service->ReadLeaderboard(anna.sessionToken, "Score", 0, 10);
  ASSERT_TRUE(board.Ok());
  for (const auto& row : board.Value()) {
    EXPECT_NE(row.value, 7) << "a refused update was applied";
  }
  auto turns = service->ReadLeaderboard(anna.sessionToken, "Turns", 0, 10);
  ASSERT_TRUE(turns.Ok());
  EXPECT_TRUE(turns.Value().empty());
}

TEST_P(ServiceBehaviour, CharacterIdsAreReservedWhateverTheirLetterCase) {
  auto anna = Account("anna@example.org");
  auto ben = Account("ben@example.org");
  ASSERT_TRUE(service->UpdateStatistics(anna.sessionToken, "//todo", {{"Score", 1}}).Ok());
  std::string annasIdUpper = anna.entity.id;
  for (char& c : annasIdUpper) {
    // toupper is defined only for values of unsigned char and EOF, so a char that may be negative
    // is converted first.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // An id made of digits alone would be unchanged by the loop, and the case below would then test
  // nothing about letter case.
  ASSERT_NE(annasIdUpper, anna.entity.id) << "the entity id has letters";
  const std::pair<std::string, std::string> cases[] = {
      {"another_case_of_a_claim", "//TODO"},
      {"mixed_case_of_a_claim", "//ToDo"},
      {"upper_case_of_an_entity_id", annasIdUpper},
  };
  for (const auto& [label, id] : cases) {
    ExpectError(service->UpdateStatistics(ben.sessionToken, id, {{"Score", 99}}), 403, "forbidden");
  }
  // The owner cannot make a look-alike of its own either.
  ExpectError(service->UpdateStatistics(anna.sessionToken, "//ToDO", {{"Score", 98}}), 403, "forbidden");
  auto board = service->ReadLeaderboard(ben.sessionToken, "Score", 0, 10);
  ASSERT_TRUE(board.Ok());
  // A single row, in the spelling first claimed, shows that no refused post left a character
  // behind.
  ASSERT_EQ(board.Value().size(), 1u);
  EXPECT_EQ(board.Value()[0].characterId, "//todo");
}

TEST_P(ServiceBehaviour, ANewSessionPastTheCapRevokesTheOldest) {
  settings.maxSessionsPerAccount = 3;
  Reopen();
  auto first = Account("sessions@example.org");
  std::vector<std::string> tokens{first.sessionToken};
  for (int i = 0; i < 4; ++i) {
    // One millisecond between sign-ins gives each session a different time, so which one is the
    // oldest does not depend on a tie.
    clock.Advance(1);
    auto next = service->SignIn("sessions@example.org", "correct horse", "c");
    ASSERT_TRUE(next.Ok());
    tokens.push_back(next.Value().sessionToken);
  }
  // Five sessions were opened; the two oldest are gone, the three newest hold.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // With a cap of three, the fourth sign-in ends session 0 and the fifth ends session 1, so
    // indexes 2 to 4 remain.
    EXPECT_EQ(service->Authenticate(tokens[i]).Ok(), i >= 2) << "session " << i;
  }
  // Another account's sessions are not touched.
  auto other = Account("other@example.org");
  EXPECT_TRUE(service->Authenticate(other.sessionToken).Ok());
  EXPECT_TRUE(service->Authenticate(tokens.back()).Ok());
}

TEST_P(ServiceBehaviour, FullHashingGateAnswersBusy) {
  // One running and none waiting means that a single held turn fills a gate. The account is made
  // before the turn is taken, because its own sign-in needs the gate too.
  settings.hashRunning = 1;
  settings.hashWaiting = 0;
  settings.registerHashRunning = 1;
  settings.registerHashWaiting = 0;
  Reopen();
  Account("busy@example.org");
  // The test takes the turn itself, so the gate is full without a second thread or any timing. It
  // stays taken until the object is reset further down.
  auto turn = service->Gate().Enter();
  ASSERT_TRUE(turn.has_value());
  auto signIn = service->SignIn("busy@example.org", "correct horse", "c");
  ExpectError(signIn, 503, "busy");
  EXPECT_GT(signIn.Error().retryAfterSeconds, 0);
  EXPECT_TRUE(service->Register("new@example.org", "1234567", false).Ok())
      << "registrations hash on a gate of their own";
  auto registerTurn = service->RegisterGate().Enter();
  ASSERT_TRUE(registerTurn.has_value());
  ExpectError(service->Register("other@example.org", "1234567", false), 503, "busy");
  turn.reset();
  EXPECT_TRUE(service->SignIn("busy@example.org", "correct horse", "c").Ok());
  registerTurn.reset();
  EXPECT_TRUE(service->Register("other@example.org", "1234567", false).Ok());
}

TEST_P(ServiceBehaviour, SizeAndShapeLimitsOfObjectsAndStatistics) {
  auto s = Account("limits@example.org");
  struct Case {
    std::string label;
    std::vector<ObjectEntry> entries;
    bool accepted;
  };
  // The two quotes count as data: with them the text is exactly ObjectDataMaxBytes long. The row
  // that adds a space is still valid JSON, so only its size can refuse it.
  const std::string bigJson = "\"" + std::string(limits::ObjectDataMaxBytes - 2, 'x') + "\"";
  std::vector<ObjectEntry> sixteen, seventeen;
  for (int i = 0; i < 17; ++i) {
    (i < 16 ? sixteen : seventeen).push_back({"E" + std::to_string(i), "1", false});
  }
  // The loop put the 17th entry alone into this list; with the first sixteen in front it holds E0
  // to E16. All names differ, so the count alone decides.
  seventeen.insert(seventeen.begin(), sixteen.begin(), sixteen.end());
  // The accepted rows store more objects for this one entity than the fixture's limit of eight,
  // and the 409 for that would hide what is tested here.
  settings.maxObjectsPerEntity = 100;
  // Room for the names of every statistics case below, so that each is refused (or not)
  // for its own shape and not for the account's cap.
  settings.maxStatisticNamesPerAccount = 100;
  Reopen();
  const std::vector<Case> cases = {
      {"name at limit", Put(std::string(limits::ObjectNameMaxBytes, 'N'), "{}"), true},
      {"name too long", Put(std::string(limits::ObjectNameMaxBytes + 1, 'N'), "{}"), false},
      {"empty name", Put("", "{}"), false},
      {"control in name", Put("AB\n12", "{}"), false},
      {"unicode name", Put("F\xC3\xBChrerhaus-7", "{}"), true},
      {"data at limit", Put("BIG", bigJson), true},
      {"data too big", Put("BIG2", bigJson + " "), false},
      {"data not JSON", Put("X", "tiles"), false},
      {"data missing", {{"X", std::nullopt, false}}, false},
      {"delete with data", {{"X", "{}", true}}, false},
      {"no entries", {}, false},
      {"16 entries", sixteen, true},
      {"17 entries", seventeen, false},
      {"same name twice", {{"D", "1", false}, {"D", "2", false}}, false},
  };
  for (const auto& c : cases) {
    auto result = service->StoreObjects(s.sessionToken, s.entity, c.entries);
    EXPECT_EQ(result.Ok(), c.accepted) << c.label;
    if (!result.Ok()) {
      // A request of the wrong shape is 400, apart from the 409 that the limits of an account or
      // entity give.
      EXPECT_EQ(result.Error().status, 400) << c.label;
    }
  }

  struct StatCase {
    std::string label;
    std::string character;
    StatisticValues values;
    bool accepted;
  };
  // Makes the names S0, S1 and so on, each valid by itself, so that only their number can cause a
  // refusal.
  auto valuesNamed = [](int count) {
    StatisticValues values;
    for (int i = 0; i < count; ++i) values["S" + std::to_string(i)] = i;
    return values;
  };
  const std::vector<StatCase> statCases = {
      {"fine", "car-1", {{"Score", -5}}, true},
      {"empty character", "", {{"Score", 1}}, false},
      {"character too long", std::string(limits::CharacterIdMaxBytes + 1, 'c'), {{"Score", 1}}, false},
      {"space in character", "my car", {{"Score", 1}}, false},
      {"no values", "car-1", {}, false},
      {"32 values, the most", "car-2", valuesNamed(32), true},
      {"33 values, one too many", "car-1", valuesNamed(33), false},
      {"bad statistic name", "car-1", {{"Sc ore", 1}}, false},
  };
  for (const auto& c : statCases) {
    auto result = service->UpdateStatistics(s.sessionToken, c.character, c.values);
    EXPECT_EQ(result.Ok(), c.accepted) << c.label;
  }
  // The two paging values are treated differently: a start outside 0 to 1,000,000 is refused, and
  // so is a count of zero, while a count above the service's maximum is cut to it. A start past
  // the last row is no error and answers an empty list.
  ExpectError(service->ReadLeaderboard(s.sessionToken, "Score", -1, 10), 400, "invalid_request");
  auto farthest = service->ReadLeaderboard(s.sessionToken, "Score", 1'000'000, 10);
  ASSERT_TRUE(farthest.Ok()) << farthest.Error().message;
  EXPECT_TRUE(farthest.Value().empty());
  ExpectError(service->ReadLeaderboard(s.sessionToken, "Score", 1'000'001, 10), 400, "invalid_request");
  ExpectError(service->ReadLeaderboard(s.sessionToken, "Score", 0, 0), 400, "invalid_request");
  ExpectError(service->ReadLeaderboard(s.sessionToken, "", 0, 10), 400, "invalid_request");
}

TEST_P(ServiceBehaviour, OpeningTwiceKeepsSchemaAndData) {
  auto s = Account("reopen@example.org");
  ASSERT_TRUE(service->StoreObjects(s.sessionToken, s.entity, Put("P1", "{}")).Ok());
  Reopen();
  // Together with SetUp this is the third opening of one database, so setting up the schema has to
  // leave existing tables and rows alone.
  Reopen();
  auto signedIn = service->SignIn("reopen@example.org", "correct horse", "c");
  ASSERT_TRUE(signedIn.Ok());
  EXPECT_EQ(signedIn.Value().entity, s.entity);
  // The token is the one from before the reopenings: sessions are kept in the database and not in
  // the service's memory.
  auto read = service->ReadObjects(s.sessionToken, s.entity);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(Names(read.Value()), std::vector<std::string>{"P1"});
  EXPECT_EQ(store->CheckIntegrity().Value(), "");
  EXPECT_TRUE(service->Health().Ok());
}

// Raising the hash cost reaches an account at its next sign-in: the matching password is
// hashed at the new cost and stored at once; nothing else moves a stored hash.
TEST_P(ServiceBehaviour, SignInStrengthensAHashMadeWithALowerCost) {
  struct Case {
    std::string label;
    PasswordHashLimits madeWith;
    PasswordHashLimits signInWith;
    std::string password;
    bool rehashed;
  };
  const auto minimum = PasswordHashLimits::Minimum();
  const auto interactive = PasswordHashLimits::Interactive();
  // These two raise one part of the cost each, so a comparison that looks at memory or passes
  // alone would miss one of them.
  const PasswordHashLimits moreMemory{minimum.opsLimit, minimum.memLimit * 4};
  const PasswordHashLimits morePasses{minimum.opsLimit + 1, minimum.memLimit};
  const std::vector<Case> cases = {
      {"raised", minimum, interactive, "correct horse", true},
      {"more memory only", minimum, moreMemory, "correct horse", true},
      {"more passes only", minimum, morePasses, "correct horse", true},
      {"unchanged", minimum, minimum, "correct horse", false},
      {"lowered", interactive, minimum, "correct horse", false},
      {"wrong password", minimum, interactive, "wrong horse", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string email = "cost" + std::to_string(n++) + "@example.org";
    ServiceSettings before = settings;
    before.hashLimits = c.madeWith;
    // This service exists for one statement and leaves only the account in the store. A second one
    // with other limits then works on the same store and clock, as after a restart with a changed
    // cost.
    ASSERT_TRUE(CloudService(*store, clock, before).Register(email, "correct horse", false).Ok()) << c.label;
    const std::string oldHash = store->FindAccount(email).Value()->passwordHash;

    ServiceSettings after = settings;
    after.hashLimits = c.signInWith;
    CloudService raised(*store, clock, after);
    EXPECT_EQ(raised.SignIn(email, c.password, "c").Ok(), c.password == "correct horse") << c.label;
    const std::string newHash = store->FindAccount(email).Value()->passwordHash;
    if (!c.rehashed) {
      // The same text means that the hash was neither made again nor replaced. That covers the
      // wrong password, an unchanged cost, and a lowered one, which must not weaken what is
      // stored.
      EXPECT_EQ(newHash, oldHash) << c.label;
      continue;
    }
    EXPECT_NE(newHash, oldHash) << c.label;
    const auto cost = ReadHashCost(newHash);
    ASSERT_TRUE(cost) << c.label << ": " << newHash;
    // The cost is read back from the stored hash, which gives memory in KiB, while the limits give
    // it in bytes.
    EXPECT_EQ(cost->memKiB * 1024, c.signInWith.memLimit) << c.label;
    EXPECT_EQ(cost->ops, c.signInWith.opsLimit) << c.label;
    // The new hash takes the same password, and only that one; it is not made again.
    EXPECT_TRUE(raised.SignIn(email, "correct horse", "c").Ok()) << c.label;
    EXPECT_EQ(store->FindAccount(email).Value()->passwordHash, newHash) << c.label;
    ExpectError(raised.SignIn(email, "wrong horse", "c"), 401, "wrong_credentials");
  }
}

}  // namespace vornik::cloud::testing
