// Cheap attacks on a real vornik-server over loopback, each beside a normal client that
// must keep being served, and each with the server's memory as a check. The attacker
// and the normal client speak from loopback addresses of their own (127.0.0.2, .3), so
// that the server tells them apart. Counts are scaled down from what a real attacker
// would send as far as the bound under test allows: the bound is what each test asserts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "cloud/Limits.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto Patience = 30s;
const std::string Attacker = "127.0.0.2";
const std::string Normal = "127.0.0.3";
const std::string Onlooker = "127.0.0.4";  // samples what the attacker's requests get

// A sanitizer build of the server keeps freed memory in quarantine for a while (256 MB
// by default), which its resident memory would count as held; the servers started here
// keep little, so that their memory shows what they hold. No effect on other builds.
void KeepSanitizerQuarantineSmall() {
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string current = options == nullptr ? "" : options;
  if (current.find("quarantine_size_mb") == std::string::npos) {
    setenv("ASAN_OPTIONS", (current + (current.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
  }
}

std::vector<std::string> ServerArgs(const TempDir& dir, std::vector<std::string> extra = {}) {
  KeepSanitizerQuarantineSmall();
  std::vector<std::string> args{"--db", "sqlite:" + dir.File("attack.sqlite"), "--hash-limits", "minimum"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The head of a POST with a JSON body of `length` bytes (the body not included).
std::string PostHead(const std::string& path, std::size_t length, const std::string& token = "") {
  std::string head = "POST " + path + " HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n";
  if (!token.empty()) {
    head += "Authorization: Bearer " + token + "\r\n";
  }
  return head + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string Post(const std::string& path, const std::string& body, const std::string& token = "") {
  return PostHead(path, body.size(), token) + body;
}

// One request on a connection of its own from `source`; 0 when no answer came.
RawResponse Ask(int port, const std::string& source, const std::string& request) {
  RawConnection connection(port, source);
  if (!connection.Send(request)) {
    return {};
  }
  auto answer = connection.Read(Patience);
  return answer ? *answer : RawResponse{};
}

std::string ErrorCode(const RawResponse& answer) { return json::parse(answer.body, nullptr, false).value("code", ""); }

// What a normal client does: stores a page, signs in, reads its pages. Answers how many
// of its requests were answered with success.
struct NormalClient {
  int port;
  WireSession session;
  std::string email;
  std::string password = "correct horse";
  int tried = 0;
  int served = 0;

  void Count(const RawResponse& answer, int expected) {
    ++tried;
    served += answer.status == expected ? 1 : 0;
  }
  void Store(int i) {
    Count(Ask(port, Normal,
              Post("/v1/objects/store", StoreOneBody(session.entity, "P" + std::to_string(i % 5), "{}").dump(),
                   session.token)),
          200);
  }
  void SignIn() {
    Count(Ask(port, Normal, Post("/v1/sign-in", json{{"email", email}, {"password", password}}.dump())), 200);
  }
  void Read() {
    Count(Ask(port, Normal, Post("/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token)), 200);
  }
};

NormalClient MakeNormalClient(int port) {
  return {port, SignUpOnWire(port, "normal@example.org"), "normal@example.org"};
}

// Fills an account to its caps with data that doubles when escaped: 100 objects of
// JSON strings of 40,951 escaped quotes each (81,904 bytes), stored 16 at a time.
void FillToTheCaps(int port, const WireSession& s) {
  const std::string data = "\"" + [] {
    std::string quotes;
    for (int i = 0; i < 40'951; ++i) {
      quotes += "\\\"";
    }
    return quotes;
  }() + "\"";
  for (std::size_t first = 0; first < account_limits::MaxObjectsPerAccount; first += limits::EntriesPerStoreMax) {
    json entries = json::array();
    for (std::size_t i = first; i < std::min(first + limits::EntriesPerStoreMax, account_limits::MaxObjectsPerAccount);
         ++i) {
      entries.push_back({{"name", "N" + std::to_string(i)}, {"data", data}});
    }
    const auto stored =
        PostJson(port, "/v1/objects/store", json{{"entity", s.entity}, {"entries", entries}}.dump(), s.token);
    ASSERT_EQ(stored.status, 200) << stored.body.dump().substr(0, 300);
  }
}

// Attack: many connections of one client announce large bodies and trickle them a byte
// at a time, to unknown routes, to routes without a token, and to sign-in (which needs
// none). Charging the announced lengths would spend the server's whole body budget on
// them; charged by what arrives they cost next to nothing, and the bodies of the first
// two kinds are never read at all.
TEST(ServerAttack, TricklingBodiesLeaveOthersServed) {
  ASSERT_GE(RaiseDescriptorLimit(4096), 1000);
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--max-connections", "2000"}), dir.File("log"));
  auto normal = MakeNormalClient(server.Port());
  const long before = server.PeakResidentKiB();

  const std::size_t large = limits::RequestBodyMaxBytes;
  const std::vector<std::string> heads{PostHead("/v1/sign-in", large), PostHead("/v1/register", 60),
                                       PostHead("/nowhere", large), PostHead("/v1/objects/store", large)};
  std::vector<std::unique_ptr<RawConnection>> trickling;
  for (int i = 0; i < 200; ++i) {
    trickling.push_back(std::make_unique<RawConnection>(server.Port(), Attacker));
    trickling.back()->Send(heads[i % heads.size()]);
  }
  // The unknown route and the store without a token are answered before their bodies.
  EXPECT_EQ(Ask(server.Port(), Onlooker, PostHead("/nowhere", large)).status, 404);
  const auto tokenless = Ask(server.Port(), Onlooker, PostHead("/v1/objects/store", large));
  EXPECT_EQ(tokenless.status, 401);
  EXPECT_EQ(ErrorCode(tokenless), "unauthenticated");

  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (std::size_t i = 0; i < trickling.size() && !done; ++i) {
        if (!trickling[i]->Send(" ")) {  // answered and closed: the attacker comes again
          trickling[i] = std::make_unique<RawConnection>(server.Port(), Attacker);
          trickling[i]->Send(heads[i % heads.size()]);
        }
      }
      std::this_thread::sleep_for(100ms);
    }
  });
  for (int i = 0; i < 30; ++i) {
    normal.Store(i);
    normal.SignIn();
  }
  done = true;
  trickle.join();
  EXPECT_GE(normal.served * 100, normal.tried * 99) << normal.served << " of " << normal.tried << " served";
  const long after = server.PeakResidentKiB();
  EXPECT_LT(after - before, 64 * 1024) << "peak resident KiB went from " << before << " to " << after;
}

// Attack: one client asks again and again for the largest answer an account can get (an
// account at its caps) and reads none of them. The answers it holds are bounded by its
// share of the answer budget; past that it is answered 503 before any work is done.
TEST(ServerAttack, AnswersNobodyReadsAreBoundedAndOthersServed) {
  ASSERT_GE(RaiseDescriptorLimit(4096), 1000);
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--write-timeout-seconds", "600"}), dir.File("log"));
  auto normal = MakeNormalClient(server.Port());
  const auto attacker = SignUpOnWire(server.Port(), "attacker@example.org");
  ASSERT_NO_FATAL_FAILURE(FillToTheCaps(server.Port(), attacker));
  const long before = server.PeakResidentKiB();

  const std::string read = Post("/v1/objects/read", json{{"entity", attacker.entity}}.dump(), attacker.token);
  std::vector<std::unique_ptr<RawConnection>> hoarding;
  for (int i = 0; i < 200; ++i) {
    hoarding.push_back(std::make_unique<RawConnection>(server.Port(), Attacker));
    hoarding.back()->Send(read);
  }
  normal.Store(0);
  for (int i = 0; i < 20; ++i) {
    normal.Read();
  }
  EXPECT_EQ(normal.served, normal.tried) << normal.served << " of " << normal.tried << " served";
  // Every hoarding request was answered: the refused ones with 503 `busy`.
  ASSERT_NE(server.LogOnceItHas("request POST /v1/objects/read 503").find("request POST /v1/objects/read 503"),
            std::string::npos);
  const long after = server.PeakResidentKiB();
  EXPECT_LT(after - before, 256 * 1024) << "peak resident KiB went from " << before << " to " << after
                                        << " for 200 answers of 16 MB";
  const auto refused = Ask(server.Port(), Attacker, read);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(ErrorCode(refused), "busy");
  EXPECT_FALSE(refused.headers.count("retry-after") == 0);
}

// Attack: bodies made to cost far more memory parsed than sent (an array of a hundred
// thousand empty objects, brackets nested half a million deep), forty at once with a
// good token, from two addresses (each within its share of the body budget). Each is
// refused at its first value; the server's peak memory grows by at most twice what the
// bodies are.
TEST(ServerAttack, BodiesMadeToExplodeWhenParsedCostAtMostTwiceTheirSize) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  const auto attacker = SignUpOnWire(server.Port(), "attacker@example.org");
  const long before = server.PeakResidentKiB();
  std::string objects = "[{}";
  while (objects.size() + 4 < 1'376'254) {
    objects += ",{}";
  }
  objects += "]";
  const std::string brackets(1'376'254, '[');
  std::vector<std::unique_ptr<RawConnection>> senders;
  std::size_t sent = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string& body = i % 2 == 0 ? objects : brackets;
    senders.push_back(std::make_unique<RawConnection>(server.Port(), i < 20 ? Attacker : Onlooker));
    sent += body.size();
    ASSERT_TRUE(senders.back()->Send(Post("/v1/objects/store", body, attacker.token)));
  }
  for (auto& connection : senders) {
    auto answer = connection->Read(Patience);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(ErrorCode(*answer), "invalid_request");
    EXPECT_NE(answer->body.find("the body must be a JSON object"), std::string::npos) << answer->body;
  }
  const long after = server.PeakResidentKiB();
  EXPECT_LE((after - before) * 1024, static_cast<long>(2 * sent))
      << "peak resident KiB went from " << before << " to " << after << " for " << sent << " bytes of bodies";
}

// Attack: a client registers accounts as fast as it can from many threads. Registrations
// hash on a pool of their own, so the owner's sign-ins keep theirs: here one hash at a
// time and none waiting, so that any hashing taken by a registration would turn a
// sign-in away. (The registration limits are lifted, so that only the pools are tried.)
TEST(ServerAttack, ARegisterFloodKeepsNoOwnerFromSigningIn) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--hash-running", "1", "--hash-waiting", "0"}), dir.File("log"));
  auto owner = MakeNormalClient(server.Port());
  std::atomic<bool> done{false};
  std::atomic<int> created{0};
  std::vector<std::thread> flood;
  for (int t = 0; t < 16; ++t) {
    flood.emplace_back([&, t] {
      auto connection = std::make_unique<RawConnection>(server.Port(), Attacker);
      for (int i = 0; !done; ++i) {
        const json account{{"email", "a" + std::to_string(t) + "-" + std::to_string(i) + "@example.org"},
                           {"password", "1234567"}};
        const bool sent = connection->Send(Post("/v1/register", account.dump()));
        const auto answer = sent ? connection->Read(Patience) : std::nullopt;
        created += answer && answer->status == 201 ? 1 : 0;
        if (!answer) {
          connection = std::make_unique<RawConnection>(server.Port(), Attacker);
        }
      }
    });
  }
  for (const auto end = Steady::now() + Patience; created < 16 && Steady::now() < end;) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GE(created, 16) << "the flood made no accounts";
  for (int i = 0; i < 30; ++i) {
    owner.SignIn();
  }
  done = true;
  for (auto& thread : flood) {
    thread.join();
  }
  EXPECT_EQ(owner.served, owner.tried) << owner.served << " of " << owner.tried << " sign-ins while " << created
                                       << " accounts were made";
}

// Registrations are counted per minute, from one client and from all; past either limit
// register answers 429 with Retry-After, and no account is made.
TEST(ServerRegisterLimits, PerClientAndAllClientsPerMinute) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--register-per-client-per-minute", "3", "--register-per-minute", "5"}),
                           dir.File("log"));
  const auto registerFrom = [&](const std::string& source, const std::string& email) {
    return Ask(server.Port(), source, Post("/v1/register", json{{"email", email}, {"password", "1234567"}}.dump()));
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(registerFrom(Attacker, "a" + std::to_string(i) + "@example.org").status, 201) << i;
  }
  const auto limited = registerFrom(Attacker, "a3@example.org");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(ErrorCode(limited), "too_many_attempts");
  EXPECT_FALSE(limited.headers.count("retry-after") == 0);
  EXPECT_EQ(registerFrom(Attacker, "a0@example.org").status, 429) << "counted before the address is looked up";
  // Another client still registers, until all clients together reach theirs.
  EXPECT_EQ(registerFrom(Normal, "n0@example.org").status, 201);
  EXPECT_EQ(registerFrom(Normal, "n1@example.org").status, 201);
  EXPECT_EQ(registerFrom(Onlooker, "o0@example.org").status, 429);
  // Nothing was made past the limits: the refused addresses are free.
  EXPECT_EQ(
      PostJson(server.Port(), "/v1/sign-in", json{{"email", "a3@example.org"}, {"password", "1234567"}}.dump()).status,
      401);
}

// An answer goes out in pieces, each with its deadline: a client that stops reading is
// closed, and what its answer held is given back to its share.
TEST(ServerAnswers, AReaderThatStopsIsClosedAndItsShareGivenBack) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--write-timeout-seconds", "2", "--answer-budget", "32"}), dir.File("log"));
  const auto s = SignUpOnWire(server.Port(), "large@example.org");
  ASSERT_NO_FATAL_FAILURE(FillToTheCaps(server.Port(), s));
  const std::string read = Post("/v1/objects/read", json{{"entity", s.entity}}.dump(), s.token);

  RawConnection stalled(server.Port(), Attacker);
  ASSERT_TRUE(stalled.Send(read));
  ASSERT_NE(server.LogOnceItHas("request POST /v1/objects/read 200").find("request POST /v1/objects/read 200"),
            std::string::npos)
      << "the first answer was not made";
  const auto start = Steady::now();
  const auto busy = Ask(server.Port(), Attacker, read);
  EXPECT_EQ(busy.status, 503) << "the stalled answer holds the client's share";
  // Once the stalled connection is closed, the same client is served again.
  RawResponse served = busy;
  while (served.status == 503 && Steady::now() - start < Patience) {
    std::this_thread::sleep_for(100ms);
    served = Ask(server.Port(), Attacker, read);
  }
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(json::parse(served.body, nullptr, false)["objects"].size(), account_limits::MaxObjectsPerAccount);
  EXPECT_GE(Steady::now() - start, 1500ms) << "served again before the stalled reader's deadline";
  EXPECT_TRUE(stalled.ClosedWithin(Patience));
}

// One client's connections cannot take the places every other client needs: past its
// share (a tenth of the cap by default) its new ones are answered 503 and closed.
TEST(ServerShares, ConnectionsOfOneClientAreCappedAtItsShare) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--max-connections", "100", "--keep-alive-seconds", "600"}),
                           dir.File("log"));
  auto normal = MakeNormalClient(server.Port());
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 10; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.Port(), Attacker));
  }
  // The server takes connections in the order they came: the ten are counted first.
  RawConnection extra(server.Port(), Attacker);
  auto refused = extra.Read(Patience);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(ErrorCode(*refused), "busy");
  EXPECT_TRUE(extra.ClosedWithin(Patience));
  for (int i = 0; i < 30; ++i) {
    normal.Store(i);
  }
  EXPECT_EQ(normal.served, normal.tried);
  // The held ones are served.
  ASSERT_TRUE(held.front()->Send("GET /v1/health HTTP/1.1\r\nHost: a\r\n\r\n"));
  auto health = held.front()->Read(Patience);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// One client's bodies cannot take the whole body budget: past its share (an eighth, 32
// MiB) its further bodies are answered 503 while another client's large store goes
// through. Without a share, 20 bodies of 2 MiB would fit the budget of all clients.
TEST(ServerShares, BodiesOfOneClientAreCappedAtItsShare) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--request-timeout-seconds", "600"}), dir.File("log"));
  auto normal = MakeNormalClient(server.Port());
  const std::string head = PostHead("/v1/sign-in", limits::RequestBodyMaxBytes);
  const std::string part(2 * 1024 * 1024, ' ');
  std::vector<std::unique_ptr<RawConnection>> sending;
  for (int i = 0; i < 20; ++i) {
    sending.push_back(std::make_unique<RawConnection>(server.Port(), Attacker));
    ASSERT_TRUE(sending.back()->Send(head + part));
  }
  int refused = 0;
  for (const auto end = Steady::now() + Patience; refused == 0 && Steady::now() < end;) {
    for (auto& connection : sending) {
      if (connection->Readable()) {
        auto answer = connection->Read(Patience);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
        EXPECT_EQ(ErrorCode(*answer), "busy");
        ++refused;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(refused, 1) << "bodies past the client's share were read";
  json entries = json::array();
  for (int i = 0; i < 16; ++i) {
    entries.push_back({{"name", "L" + std::to_string(i)}, {"data", "\"" + std::string(80'000, 'x') + "\""}});
  }
  const auto stored =
      Ask(server.Port(), Normal,
          Post("/v1/objects/store", json{{"entity", normal.session.entity}, {"entries", entries}}.dump(),
               normal.session.token));
  EXPECT_EQ(stored.status, 200) << stored.body.substr(0, 200);
}

}  // namespace
}  // namespace vornik::cloud::testing
