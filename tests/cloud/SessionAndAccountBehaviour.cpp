// Remembered sessions, sign-out, and the account's export and deletion, on either store
// (the ServiceBehaviour fixture of ServiceBehaviourSuite.h).
#include <algorithm>
#include <set>

#include "cloud/AccountExportJson.h"
#include "cloud/SessionToken.h"
#include "ServiceBehaviourSuite.h"

namespace vornik::cloud::testing {
namespace {

constexpr std::int64_t HourMs = 60LL * 60 * 1000;

// A failed ASSERT leaves only this helper, before Error() is read from a successful result; the
// calling test goes on.
template <class T>
void ExpectError(const ServiceResult<T>& result, int status, const std::string& code) {
  ASSERT_FALSE(result.Ok()) << "expected " << status << " " << code;
  EXPECT_EQ(result.Error().status, status) << result.Error().message;
  EXPECT_EQ(result.Error().code, code) << result.Error().message;
}

// A batch of one object that is stored, not deleted; it names no base version.
std::vector<ObjectEntry> Put(const std::string& name, const std::string& data) { return {{name, data, false}}; }

// Every line of every table that holds one of `needles`, as "table: line".
std::vector<std::string> LinesHolding(const std::map<std::string, std::vector<std::string>>& rows,
                                      const std::vector<std::string>& needles) {
  // Matches are by substring, and the result follows the map's table order, then row order, so the
  // results for two snapshots can be compared directly.
  std::vector<std::string> found;
  for (const auto& [table, lines] : rows) {
    for (const auto& line : lines) {
      for (const auto& needle : needles) {
        if (line.find(needle) != std::string::npos) {
          found.push_back(table + ": " + line);
          // A line that holds several needles is listed once, so the size of the result is a
          // number of rows.
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace

// A remembered session lives from its last use; an ordinary one from its sign-in, and a
// resume does not lengthen it.
TEST_P(ServiceBehaviour, SessionLifetimesByKind) {
  ASSERT_TRUE(service->Register("life@example.org", "correct horse", false).Ok());
  // One sign-in and the waits that follow it; only the outcome after the last wait is judged.
  struct Case {
    std::string label;
    bool remember;
    std::vector<std::int64_t> idleBeforeEachUse;  // ms before each resume
    bool liveAtTheEnd;
  };
  const std::int64_t remembered = settings.rememberedSessionLifetimeMs;
  // In the second case the last resume comes 23 + 2 = 25 hours after sign-in. In the fourth, the
  // first resume renews the session in its last hour, and the next comes exactly one full lifetime
  // later: a session whose end equals the present time is already over.
  const std::vector<Case> cases = {
      {"ordinary, within a day", false, {23 * HourMs}, true},
      {"ordinary, a resume does not lengthen it", false, {23 * HourMs, 2 * HourMs}, false},
      {"remembered, each use gives a full lifetime", true, {remembered - HourMs, remembered - HourMs}, true},
      {"remembered, idle past its lifetime", true, {remembered - HourMs, remembered}, false},
  };
  // The clock runs on from case to case and is never set back, so every expected time is relative
  // to the clock or to this case's own sign-in.
  for (const auto& c : cases) {
    auto signedIn = service->SignIn("life@example.org", "correct horse", "c", "", c.remember);
    ASSERT_TRUE(signedIn.Ok()) << c.label;
    EXPECT_EQ(signedIn->expiresAtMs, clock.NowMs() + (c.remember ? remembered : settings.sessionLifetimeMs)) << c.label;
    std::optional<ServiceResult<SignInResult>> resumed;
    for (const std::int64_t idle : c.idleBeforeEachUse) {
      clock.Advance(idle);
      // Replaces the previous result, so after the loop only the last resume is left to check.
      resumed.emplace(service->Resume(signedIn->sessionToken, "c"));
    }
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(resumed->Ok(), c.liveAtTheEnd) << c.label;
    // Authenticate has to agree with Resume at the same clock time, whether the session is live or
    // over.
    EXPECT_EQ(service->Authenticate(signedIn->sessionToken).Ok(), c.liveAtTheEnd) << c.label;
    if (resumed->Ok()) {
      const SignInResult& session = resumed->Value();
      EXPECT_EQ(session.entity, signedIn->entity) << c.label;
      EXPECT_EQ(session.sessionToken, signedIn->sessionToken) << c.label;
      // The token stays the same over a resume; only a remembered session's end moves, to a full
      // lifetime from the last resume.
      EXPECT_EQ(session.expiresAtMs, c.remember ? clock.NowMs() + remembered : signedIn->expiresAtMs) << c.label;
    } else {
      ExpectError(*resumed, 401, "unauthenticated");
    }
  }
}

// Ordinary requests keep a remembered session alive too, but write its new end only when
// the old one is more than an hour behind a full lifetime.
TEST_P(ServiceBehaviour, UseOfARememberedSessionMovesItsEndHourly) {
  ASSERT_TRUE(service->Register("use@example.org", "correct horse", false).Ok());
  auto s = service->SignIn("use@example.org", "correct horse", "c", "", true);
  ASSERT_TRUE(s.Ok());
  // The store looks sessions up by the token's hash, so the test needs the hash to read the stored
  // end directly.
  const std::string hash = HashSessionToken(s->sessionToken);
  const std::int64_t start = clock.NowMs();
  clock.Advance(30 * 60 * 1000);
  ASSERT_TRUE(service->ReadObjects(s->sessionToken, s->entity).Ok());
  // After 30 minutes the stored end is only half an hour behind a full lifetime, so the read
  // leaves it alone.
  EXPECT_EQ(store->FindSession(hash, clock.NowMs()).Value()->expiresAtMs, start + settings.rememberedSessionLifetimeMs);
  clock.Advance(2 * HourMs);
  ASSERT_TRUE(service->ReadObjects(s->sessionToken, s->entity).Ok());
  // Now 2.5 hours have passed since the end was written, more than the hour allowed, so this read
  // moves it to a full lifetime from now.
  EXPECT_EQ(store->FindSession(hash, clock.NowMs()).Value()->expiresAtMs,
            clock.NowMs() + settings.rememberedSessionLifetimeMs);
  clock.Advance(2 * HourMs);
  // The same rule on a writing request: the end is 2 hours behind and moves again.
  ASSERT_TRUE(service->UpdateStatistics(s->sessionToken, s->entity.id, {{"Score", 5}}).Ok());
  EXPECT_EQ(store->FindSession(hash, clock.NowMs()).Value()->expiresAtMs,
            clock.NowMs() + settings.rememberedSessionLifetimeMs);
}

TEST_P(ServiceBehaviour, SignOutRevokesThePresentingSessionOnlyAndRepeats) {
  ASSERT_TRUE(service->Register("out@example.org", "correct horse", false).Ok());
  // Two sessions of one account, so that signing out the first can be seen to spare the second.
  auto phone = service->SignIn("out@example.org", "correct horse", "c", "", true);
  auto laptop = service->SignIn("out@example.org", "correct horse", "c", "", true);
  ASSERT_TRUE(phone.Ok() && laptop.Ok());
  ASSERT_TRUE(service->SignOut(phone->sessionToken).Ok());
  ExpectError(service->Resume(phone->sessionToken, "c"), 401, "unauthenticated");
  ExpectError(service->ReadObjects(phone->sessionToken, phone->entity), 401, "unauthenticated");
  EXPECT_TRUE(service->Resume(laptop->sessionToken, "c").Ok());
  // Signed out already, or never signed in: the same answer.
  EXPECT_TRUE(service->SignOut(phone->sessionToken).Ok());
  // Sixty-four characters have the form of a token but belong to no session, and sign-out still
  // succeeds. Empty or misshapen text, as in the next two calls, is refused instead.
  EXPECT_TRUE(service->SignOut(std::string(64, 'c')).Ok());
  ExpectError(service->SignOut(""), 401, "unauthenticated");
  ExpectError(service->SignOut("not a token"), 401, "unauthenticated");
}

// Resuming checks no password (it works while every hashing turn is taken), and refused
// resumes count against the client as failed sign-ins do.
TEST_P(ServiceBehaviour, ResumeHashesNothingAndIsLimitedByClient) {
  // One hashing turn and no waiting place: while the turn is held, anything that had to hash a
  // password could not go ahead. The settings are changed before Reopen() so that the reopened
  // service works with them.
  settings.hashRunning = 1;
  settings.hashWaiting = 0;
  settings.maxFailuresPerClient = 3;
  Reopen();
  ASSERT_TRUE(service->Register("resume@example.org", "correct horse", false).Ok());
  auto kept = service->SignIn("resume@example.org", "correct horse", "owner", "", true);
  ASSERT_TRUE(kept.Ok());
  {
    // Takes the only hashing turn until the end of this block; the resume inside has to succeed
    // without one.
    auto turn = service->Gate().Enter();
    ASSERT_TRUE(turn.has_value());
    EXPECT_TRUE(service->Resume(kept->sessionToken, "owner").Ok());
  }
  // Good resumes take their attempt back: they never add up to a lock-out.
  for (int i = 0; i < 5; ++i) {
    // Five good resumes against a limit of three: if they were counted as attempts, the fourth
    // would be refused.
    ASSERT_TRUE(service->Resume(kept->sessionToken, "guesser").Ok()) << i;
  }
  for (int i = 0; i < 3; ++i) {
    // Each new token is well formed but unknown, so each refusal counts; the third brings
    // "guesser" to the limit.
    ExpectError(service->Resume(NewSessionToken(), "guesser"), 401, "unauthenticated");
  }
  // The token is valid, yet the client is locked out: the limit is applied whatever the token is
  // worth.
  auto locked = service->Resume(kept->sessionToken, "guesser");
  ExpectError(locked, 429, "too_many_attempts");
  EXPECT_GT(locked.Error().retryAfterSeconds, 0);
  // Resume and sign-in share one count per client, so the right password doesn't help here either.
  ExpectError(service->SignIn("resume@example.org", "correct horse", "guesser"), 429, "too_many_attempts");
  // The same token still works from another client, so the lock lies on the client and not on the
  // session.
  EXPECT_TRUE(service->Resume(kept->sessionToken, "owner").Ok());
  // All three failures happened at one clock time; moving on by exactly one window is enough to
  // drop them.
  clock.Advance(settings.failureWindowMs);
  EXPECT_TRUE(service->Resume(kept->sessionToken, "guesser").Ok());
  ExpectError(service->Resume("short", "owner"), 401, "unauthenticated");
}

TEST_P(ServiceBehaviour, TheSessionCapHoldsForBothKinds) {
  settings.maxSessionsPerAccount = 3;
  Reopen();
  ASSERT_TRUE(service->Register("cap@example.org", "correct horse", false).Ok());
  std::vector<std::string> tokens;
  for (const bool remember : {true, false, true, false, true}) {
    // Gives each session its own sign-in time, so that which one is oldest is never a tie.
    clock.Advance(1);
    auto s = service->SignIn("cap@example.org", "correct horse", "c", "", remember);
    ASSERT_TRUE(s.Ok());
    tokens.push_back(s->sessionToken);
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Five sign-ins under a cap of three push out the oldest two, indexes 0 and 1. Index 0 is
    // remembered and index 1 is not: age decides, not kind.
    EXPECT_EQ(service->Authenticate(tokens[i]).Ok(), i >= 2) << "session " << i;
  }
  // The sessions pushed out are deleted from the table, not just refused.
  EXPECT_EQ(database->Rows()["sessions"].size(), 3u);
}

// The database holds a session's and a device mark's hash, never the credential itself.
TEST_P(ServiceBehaviour, SessionsAndMarksAreKeptOnlyAsHashes) {
  ASSERT_TRUE(service->Register("hash@example.org", "correct horse", false).Ok());
  auto s = service->SignIn("hash@example.org", "correct horse", "c", "", true);
  ASSERT_TRUE(s.Ok());
  const auto rows = database->Rows();
  // Searches all tables, so a credential copied into an unexpected column would show up as well.
  EXPECT_TRUE(LinesHolding(rows, {s->sessionToken, s->deviceMark, "correct horse"}).empty());
  EXPECT_EQ(LinesHolding(rows, {HashSessionToken(s->sessionToken)}).size(), 1u);
  // Device marks go through the same hash function as session tokens.
  EXPECT_EQ(LinesHolding(rows, {HashSessionToken(s->deviceMark)}).size(), 1u);
}

namespace {

// Two accounts with something in every table: objects and a deleted one's tombstone,
// statistics under two characters, two sessions, a device mark, and failed sign-ins of
// their addresses.
struct TwoAccounts {
  SignInResult anna;
  SignInResult annaLaptop;
  SignInResult ben;
};

// Checks with EXPECT because ASSERT can't be used in a function that returns a value. The steps
// and clock moves matter: the export test relies on the resulting order, times and row counts.
TwoAccounts MakeTwoAccounts(CloudService& service, ManualClock& clock) {
  TwoAccounts made;
  for (const char* email : {"anna@example.org", "ben@example.org"}) {
    EXPECT_TRUE(service.Register(email, "correct horse", false).Ok());
    // A failed sign-in from a client named "stranger" leaves failure rows for the address; the
    // export test later checks that this name isn't given away.
    EXPECT_FALSE(service.SignIn(email, "wrong horse", "stranger").Ok());
  }
  clock.Advance(1000);
  made.anna = service.SignIn("anna@example.org", "correct horse", "phone", "", true).Value();
  clock.Advance(1000);
  // Signs in 1000 ms after the phone and isn't remembered, so the two sessions differ in both time
  // and kind.
  made.annaLaptop = service.SignIn("anna@example.org", "correct horse", "laptop").Value();
  made.ben = service.SignIn("ben@example.org", "correct horse", "other").Value();
  for (const auto* s : {&made.anna, &made.ben}) {
    const std::string who = s == &made.anna ? "anna" : "ben";
    EXPECT_TRUE(
        service.StoreObjects(s->sessionToken, s->entity, Put("SN-" + who + "-1", "{\"boxNames\":[\"" + who + "\"]}"))
            .Ok());
    EXPECT_TRUE(service.StoreObjects(s->sessionToken, s->entity, Put("SN-" + who + "-2", "{}")).Ok());
    EXPECT_TRUE(service.StoreObjects(s->sessionToken, s->entity, Put("SN-" + who + "-gone", "{}")).Ok());
    // Storing and then deleting this object leaves a tombstone and two kept versions; with one
    // version each for the other two objects, the history has 4 entries.
    EXPECT_TRUE(service.StoreObjects(s->sessionToken, s->entity, {{"SN-" + who + "-gone", std::nullopt, true}}).Ok());
    EXPECT_TRUE(service.UpdateStatistics(s->sessionToken, s->entity.id, {{"Score", who == "anna" ? 70 : 60}}).Ok());
    // One value under the account's own id and two under the racer make 3 statistics per account.
    EXPECT_TRUE(service.UpdateStatistics(s->sessionToken, "racer-" + who, {{"Score", 10}, {"Speed", 3}}).Ok());
  }
  return made;
}

}  // namespace

TEST_P(ServiceBehaviour, ExportHoldsEveryRowOfTheAccountAndNothingOfAnother) {
  const TwoAccounts two = MakeTwoAccounts(*service, clock);
  // Asked for through the laptop's session, although the phone's stored the data: the export
  // covers the account, not the session.
  auto exported = service->ExportAccount(two.annaLaptop.sessionToken);
  ASSERT_TRUE(exported.Ok()) << exported.Error().message;
  const AccountExport& data = exported.Value();
  EXPECT_EQ(data.normalisedEmail, "anna@example.org");
  EXPECT_EQ(data.entityId, two.anna.entity.id);
  EXPECT_EQ(data.entityType, AccountEntityType);

  // Each table of the database is here, and the export has as many entries as the table
  // has rows of the account: a table added without a place in the export fails here.
  const auto rows = database->Rows();
  const std::string id = two.anna.entity.id;
  // Counts the rows of one table that hold a needle; `at` throws if the table is missing.
  const auto annas = [&](const std::string& table, const std::vector<std::string>& needles) {
    return LinesHolding({{table, rows.at(table)}}, needles).size();
  };
  std::set<std::string> tables;
  for (const auto& [table, lines] : rows) tables.insert(table);
  EXPECT_EQ(tables, (std::set<std::string>{"accounts", "characters", "device_marks", "object_history", "objects",
                                           "sessions", "sign_in_failures", "statistics", "tombstones"}));
  EXPECT_EQ(annas("accounts", {id}), 1u);
  EXPECT_EQ(annas("objects", {id}), data.objects.size());
  EXPECT_EQ(annas("tombstones", {id}), data.tombstones.size());
  EXPECT_EQ(annas("object_history", {id}), data.history.size());
  EXPECT_EQ(annas("characters", {id}), data.characters.size());
  // A statistics row may name only its character, so both of Anna's character ids are searched
  // for.
  EXPECT_EQ(annas("statistics", {id, "racer-anna"}), data.statistics.size());
  EXPECT_EQ(annas("sessions", {id}), data.sessions.size());
  // The export gives device marks as a bare number, so that is compared with the row count
  // directly.
  EXPECT_EQ(annas("device_marks", {id}), data.deviceMarks);
  EXPECT_EQ(annas("sign_in_failures", {"anna@example.org"}), data.signInFailures.size());

  ASSERT_EQ(data.objects.size(), 2u);
  EXPECT_EQ(data.objects[0].name, "SN-anna-1");
  EXPECT_EQ(data.objects[0].data, "{\"boxNames\":[\"anna\"]}");
  EXPECT_EQ(data.objects[0].version, 1);
  ASSERT_EQ(data.tombstones.size(), 1u);
  EXPECT_EQ(data.tombstones[0].name, "SN-anna-gone");
  // Every kept version; the current ones' data is under objects, a deletion has none.
  ASSERT_EQ(data.history.size(), 4u);
  // The entries run SN-anna-1, SN-anna-2, then versions 1 and 2 of SN-anna-gone. A superseded
  // version carries its own data, as nothing else in the export does.
  EXPECT_TRUE(data.history[0].current);
  EXPECT_EQ(data.history[0].data, std::nullopt);
  EXPECT_EQ(data.history[2].name, "SN-anna-gone");
  EXPECT_FALSE(data.history[2].current);
  EXPECT_EQ(data.history[2].data, "{}");
  EXPECT_EQ(data.history[3].version, 2);
  EXPECT_TRUE(data.history[3].deleted);
  EXPECT_EQ(data.history[3].data, std::nullopt);
  EXPECT_EQ(data.characters, (std::vector<std::string>{id, "racer-anna"}));
  EXPECT_EQ(data.statistics.size(), 3u);
  ASSERT_EQ(data.sessions.size(), 2u);
  EXPECT_TRUE(data.sessions[0].remembered);
  EXPECT_FALSE(data.sessions[1].remembered);
  EXPECT_EQ(data.sessions[1].createdAtMs, data.sessions[0].createdAtMs + 1000);
  // The clock has stood still since the laptop signed in, so its last use equals its creation.
  EXPECT_EQ(data.sessions[1].lastUsedAtMs, data.sessions[1].createdAtMs);
  EXPECT_EQ(data.sessions[0].expiresAtMs, data.sessions[0].lastUsedAtMs + settings.rememberedSessionLifetimeMs);
  EXPECT_EQ(data.deviceMarks, 2u);
  EXPECT_EQ(data.signInFailures.size(), 2u) << "the stranger's failures for the address, from it and from all";

  // Nothing of Ben, and no secret of Anna's.
  const std::string text = AccountExportJson(data).dump();
  // Searches the finished JSON text, so a leak in any field is found. "argon2" would give away a
  // password hash, and "stranger" another client's name.
  for (const std::string& foreign :
       {two.ben.entity.id, std::string("ben@example.org"), std::string("SN-ben"), std::string("racer-ben"),
        two.anna.sessionToken, HashSessionToken(two.anna.sessionToken), std::string("stranger"),
        std::string("argon2")}) {
    EXPECT_EQ(text.find(foreign), std::string::npos) << foreign;
  }
  ExpectError(service->ExportAccount(std::string(64, 'd')), 401, "unauthenticated");
}

TEST_P(ServiceBehaviour, DeletingAnAccountLeavesNoRowOfItInAnyTable) {
  const TwoAccounts two = MakeTwoAccounts(*service, clock);
  const auto before = database->Rows();
  // Whatever could tie a row to Anna: ids, address, and the hashes under which her sessions and
  // device mark are stored.
  const std::vector<std::string> annas{two.anna.entity.id,
                                       "anna@example.org",
                                       "racer-anna",
                                       HashSessionToken(two.anna.sessionToken),
                                       HashSessionToken(two.annaLaptop.sessionToken),
                                       HashSessionToken(two.anna.deviceMark)};
  // Without this, needles that never matched anything would let the check after the deletion pass.
  ASSERT_FALSE(LinesHolding(before, annas).empty());

  // A live session with a wrong password gives 403; an unknown session gives 401 even with the
  // right password.
  ExpectError(service->DeleteAccount(two.anna.sessionToken, "wrong horse", "phone"), 403, "wrong_password");
  ExpectError(service->DeleteAccount(std::string(64, 'e'), "correct horse", "phone"), 401, "unauthenticated");
  EXPECT_TRUE(service->Authenticate(two.anna.sessionToken).Ok()) << "a refused deletion deletes nothing";

  ASSERT_TRUE(service->DeleteAccount(two.anna.sessionToken, "correct horse", "phone").Ok());
  const auto after = database->Rows();
  EXPECT_EQ(LinesHolding(after, annas), std::vector<std::string>{});
  // Ben keeps all he had.
  const std::vector<std::string> bens{two.ben.entity.id, "ben@example.org", "racer-ben"};
  // Compares Ben's rows whole, so a changed value fails as well as a missing row. `after` was read
  // before the requests below could touch his session.
  EXPECT_EQ(LinesHolding(after, bens), LinesHolding(before, bens));
  EXPECT_TRUE(service->ReadObjects(two.ben.sessionToken, two.ben.entity).Ok());
  auto board = service->ReadLeaderboard(two.ben.sessionToken, "Score", 0, 10);
  ASSERT_TRUE(board.Ok());
  for (const auto& row : board.Value()) {
    EXPECT_NE(row.characterId, "racer-anna");
    EXPECT_NE(row.characterId, two.anna.entity.id);
  }

  // Both of Anna's sessions are gone; the address can register again, as a new account.
  ExpectError(service->ReadObjects(two.annaLaptop.sessionToken, two.anna.entity), 401, "unauthenticated");
  ExpectError(service->Resume(two.anna.sessionToken, "phone"), 401, "unauthenticated");
  // Unlike a sign-out, a repeated deletion isn't answered with success, since its session went
  // with the account.
  ExpectError(service->DeleteAccount(two.anna.sessionToken, "correct horse", "phone"), 401, "unauthenticated");
  ASSERT_TRUE(service->Register("anna@example.org", "another horse", false).Ok());
  auto again = service->SignIn("anna@example.org", "another horse", "phone");
  ASSERT_TRUE(again.Ok());
  // The new account gets a new id, so nothing kept under the old one could come back to it.
  EXPECT_NE(again->entity.id, two.anna.entity.id);
  auto fresh = service->ReadObjects(again->sessionToken, again->entity);
  ASSERT_TRUE(fresh.Ok());
  EXPECT_TRUE(fresh->empty());
  // The character ids are free again.
  EXPECT_TRUE(service->UpdateStatistics(again->sessionToken, "racer-anna", {{"Score", 1}}).Ok());
}

// The password check of a deletion is held to the sign-in limits of the address.
TEST_P(ServiceBehaviour, DeletionPasswordGuessesAreLimited) {
  // Two wrong passwords are allowed per address; the third try below is refused although its
  // password is right.
  settings.maxFailuresPerAddress = 2;
  Reopen();
  ASSERT_TRUE(service->Register("guess@example.org", "correct horse", false).Ok());
  // The session is valid throughout: holding one isn't enough to delete the account, the password
  // is needed too.
  auto s = service->SignIn("guess@example.org", "correct horse", "thief");
  ASSERT_TRUE(s.Ok());
  ExpectError(service->DeleteAccount(s->sessionToken, "guess 1", "thief"), 403, "wrong_password");
  ExpectError(service->DeleteAccount(s->sessionToken, "guess 2", "thief"), 403, "wrong_password");
  ExpectError(service->DeleteAccount(s->sessionToken, "correct horse", "thief"), 429, "too_many_attempts");
  // Neither the wrong guesses nor the lock-out ends the session or removes the account.
  EXPECT_TRUE(service->Authenticate(s->sessionToken).Ok());
}

}  // namespace vornik::cloud::testing
