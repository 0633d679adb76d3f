// Fair limits of a real vornik-server: a burst of wrong sign-ins gets no more password
// checks than the limit allows, a stranger being limited does not keep the owner out,
// and one account's characters, statistics and sessions are bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cctype>
#include <chrono>
#include <thread>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Naming X-Forwarded-For as the client address header lets the tests pose as many clients from one
// machine. The extra options are appended after the fixed ones.
std::vector<std::string> ServerArgs(const TempDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{
      "--db",           "sqlite:" + dir.File("limits.sqlite"), "--hash-limits", "minimum", "--client-address-header",
      "X-Forwarded-For"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The request is built as raw text so that it can be prepared before it is sent and repeated on an
// open connection. Content-Length must be the exact byte count of the body, or the server would
// wait for more or take the rest as the next request.
std::string SignInRequest(const std::string& email, const std::string& password, const std::string& client) {
  const std::string body = json{{"email", email}, {"password", password}}.dump();
  return "POST /v1/sign-in HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nX-Forwarded-For: " + client +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each call opens a connection of its own. No answer within 30 seconds gives 0, which is no HTTP
// status and so fails every expectation on it.
int SignInFrom(int port, const std::string& email, const std::string& password, const std::string& client) {
  RawConnection connection(port);
  connection.Send(SignInRequest(email, password, client));
  auto answer = connection.Read(30s);
  return answer ? answer->status : 0;
}

TEST(ServerRateLimit, AConcurrentBurstGetsNoMorePasswordChecksThanTheLimit) {
  TempDir dir;
  // The settings single out the limit per address. The 8 running and 64 waiting places leave room
  // for all 24 requests, and the 20 failures that four rounds add up to stay far below the 1000 at
  // which the slow-down starts.
  TestServerProcess server(ServerArgs(dir, {"--hash-running", "8", "--hash-waiting", "64", "--max-failures-per-address",
                                            "5", "--slow-down-after", "1000"}),
                           dir.File("log"));
  SignUpOnWire(server.Port(), "target@example.org");
  constexpr int burst = 24;
  for (int round = 0; round < 4; ++round) {
    // Every connection is open and every request ready before any is sent.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < burst; ++i) {
      connections.push_back(std::make_unique<RawConnection>(server.Port()));
    }
    // A new address for each round brings a fresh allowance of five, so the rounds repeat the race
    // independently although the account stays the same.
    const std::string client = "198.51.100." + std::to_string(round);
    const std::string request = SignInRequest("target@example.org", "wrong guess", client);
    // The barrier opens only when all 24 threads have arrived, so the count must equal the number
    // of threads; with fewer, they would wait forever.
    std::barrier start(burst);
    // Each thread writes only its own element and the vector is read after the joins, so no lock
    // is needed.
    std::vector<int> statuses(burst, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < burst; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        connections[i]->Send(request);
        auto answer = connections[i]->Read(30s);
        statuses[i] = answer ? answer->status : 0;
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    // A 401 means that the password was checked and found wrong, a 429 that the request was turned
    // away by the limit.
    const auto checked = std::count(statuses.begin(), statuses.end(), 401);
    const auto refused = std::count(statuses.begin(), statuses.end(), 429);
    // The count must be exactly 5. More would mean that concurrent requests slipped past the count
    // before it was raised, fewer that guesses within the allowance were refused. The other 19
    // must all be 429.
    EXPECT_EQ(checked, 5) << "round " << round << ": password checks";
    EXPECT_EQ(refused, burst - 5) << "round " << round;
  }
}

TEST(ServerRateLimit, TheOwnerSignsInFromAFreshClientWhileAnotherIsLimited) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  SignUpOnWire(server.Port(), "owner@example.org", "the right password");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SignInFrom(server.Port(), "owner@example.org", "a guess", "203.0.113.9"), 401);
  }
  EXPECT_EQ(SignInFrom(server.Port(), "owner@example.org", "another guess", "203.0.113.9"), 429);
  // A 200 here would let a limited client go on guessing, because the right guess would still show
  // itself.
  EXPECT_EQ(SignInFrom(server.Port(), "owner@example.org", "the right password", "203.0.113.9"), 429)
      << "the limited client is refused even the right password";
  EXPECT_EQ(SignInFrom(server.Port(), "owner@example.org", "the right password", "192.0.2.44"), 200)
      << "the owner's own client";
  // The address is matched without regard to case, so another spelling reaches the same account.
  EXPECT_EQ(SignInFrom(server.Port(), "Owner@Example.org", "the right password", "192.0.2.44"), 200);
}

// This is the sign-in request with the device mark added to the body, the mark being the value
// that an earlier successful sign-in returned.
std::string SignInWithMark(const std::string& email, const std::string& password, const std::string& client,
                           const std::string& mark) {
  const std::string body = json{{"email", email}, {"password", password}, {"deviceMark", mark}}.dump();
  return "POST /v1/sign-in HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nX-Forwarded-For: " + client +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A stranger guesses from six rotating clients as fast as the server answers. The
// owner's device, which signed in before and shows its mark, gets in at every try; a
// fresh device of the owner gets in once the stranger's clients have used their
// guesses, within the slow-down's longest wait; and the stranger gets no more password
// checks than its clients' share, the owner's successes notwithstanding.
TEST(ServerRateLimit, AStrangerOnRotatingClientsKeepsNoOwnerOut) {
  TempDir dir;
  // Six clients with two failures each can reach 12, which is past the 10 at which the slow-down
  // starts, so the test meets both limits. The wait is capped at 2 seconds to keep the fresh
  // device's retries short.
  TestServerProcess server(
      ServerArgs(dir, {"--max-failures-per-address", "2", "--slow-down-after", "10", "--slow-down-max-seconds", "2"}),
      dir.File("log"));
  SignUpOnWire(server.Port(), "owner@example.org", "the right password");
  RawConnection first(server.Port());
  first.Send(SignInRequest("owner@example.org", "the right password", "192.0.2.44"));
  auto signedIn = first.Read(30s);
  ASSERT_TRUE(signedIn);
  ASSERT_EQ(signedIn->status, 200);
  // A missing mark becomes an empty string and stops the test at the length check, before the
  // stranger's thread is started.
  const std::string mark = json::parse(signedIn->body).value("deviceMark", "");
  ASSERT_EQ(mark.size(), 64u);

  std::atomic<bool> done{false};
  std::atomic<int> checks{0};
  // From here until the join only EXPECT is used: a failing ASSERT would return from the test with
  // the thread still joinable, and its destructor would end the whole process.
  std::thread stranger([&] {
    RawConnection connection(server.Port());
    for (int i = 0; !done; ++i) {
      // The last number runs from 1 to 6 and starts again, so i = 0 and i = 6 come from the same
      // client. All requests share one connection, which means that only the header tells the
      // clients apart.
      connection.Send(SignInRequest("owner@example.org", "a guess", "203.0.113." + std::to_string(1 + i % 6)));
      auto answer = connection.Read(30s);
      checks += answer && answer->status == 401 ? 1 : 0;
      std::this_thread::sleep_for(20ms);
    }
  });
  int ownerIn = 0;
  RawConnection owner(server.Port());
  // Thirty tries with pauses of 100 ms keep the owner signing in for at least 3 seconds while the
  // stranger goes on guessing. Even one refusal fails the test.
  for (int i = 0; i < 30; ++i) {
    owner.Send(SignInWithMark("owner@example.org", "the right password", "192.0.2.44", mark));
    auto answer = owner.Read(30s);
    ownerIn += answer && answer->status == 200 ? 1 : 0;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(ownerIn, 30) << "sign-ins of the owner's device with its mark";

  const auto start = std::chrono::steady_clock::now();
  int fresh = 0;
  // This client sends no mark and has an address not used before, so it may be slowed down. A 429
  // is followed by the wait the server asks for, and the time limit keeps a device that never gets
  // in from hanging the test.
  while (fresh != 200 && std::chrono::steady_clock::now() - start < 30s) {
    RawConnection connection(server.Port());
    connection.Send(SignInRequest("owner@example.org", "the right password", "198.51.100.77"));
    auto answer = connection.Read(30s);
    fresh = answer ? answer->status : 0;
    if (fresh == 429) {
      std::this_thread::sleep_for(std::chrono::seconds(std::atoi(answer->headers["retry-after"].c_str())));
    }
  }
  // The stranger is stopped only after the fresh device is done, so its guesses last through both
  // phases. The join comes before the count is compared, which makes the count final.
  done = true;
  stranger.join();
  EXPECT_EQ(fresh, 200) << "the owner's fresh device";
  // This is an upper bound because the slow-down may refuse a guess before a client has used both
  // of its own.
  EXPECT_LE(checks, 12) << "six clients with two guesses each";
}

WireAnswer PostStatistics(int port, const WireSession& s, const std::string& character, const json& values) {
  return PostJson(port, "/v1/characters/statistics", json{{"characterId", character}, {"statistics", values}}.dump(),
                  s.token);
}

TEST(ServerAccountLimits, CharactersStatisticsAndSessionsAreBoundedPerAccount) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--max-characters-per-account", "2", "--max-statistics-per-account", "2",
                                            "--max-sessions-per-account", "2"}),
                           dir.File("log"));
  const int port = server.Port();
  auto anna = SignUpOnWire(port, "anna@example.org");
  auto ben = SignUpOnWire(port, "ben@example.org");
  EXPECT_EQ(PostStatistics(port, anna, "Anna-Car", {{"Score", 10}}).status, 200);
  // Under a limit of 2, Anna-Car is accepted and the next new id is already refused, so one place
  // was taken before any post.
  auto third = PostStatistics(port, anna, "anna-second", {{"Score", 11}});
  EXPECT_EQ(third.status, 409);
  EXPECT_EQ(third.body.value("code", ""), "character_limit");
  // Score is already stored, so Speed and Fuel would make three names where two are allowed. The
  // request is refused although either name alone would fit.
  auto names = PostStatistics(port, anna, "Anna-Car", {{"Speed", 1}, {"Fuel", 2}});
  EXPECT_EQ(names.status, 409);
  EXPECT_EQ(names.body.value("code", ""), "statistic_limit");

  // Ben cannot post under a look-alike of Anna's character or of her entity id.
  std::string annaUpper = anna.entity["id"];
  // The character is passed as unsigned because toupper is undefined for negative values, which a
  // plain char may hold.
  std::transform(annaUpper.begin(), annaUpper.end(), annaUpper.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  for (const std::string& id : std::vector<std::string>{"ANNA-CAR", "anna-car", annaUpper}) {
    auto taken = PostStatistics(port, ben, id, {{"Score", 99}});
    EXPECT_EQ(taken.status, 403) << id;
    EXPECT_EQ(taken.body.value("code", ""), "forbidden") << id;
  }
  // The board shows that the refused posts left nothing behind: neither Anna's 11 nor any of Ben's
  // 99s appears. Positions count from 0, and the id keeps the spelling it was first posted with.
  auto board =
      PostJson(port, "/v1/leaderboard/read", R"({"statistic":"Score","startPosition":0,"maxCount":10})", ben.token);
  ASSERT_EQ(board.status, 200);
  EXPECT_EQ(board.body["entries"], json::parse(R"([{"position":0,"characterId":"Anna-Car","value":10}])"));

  // Two live sessions: the sign-up's and one more; a third revokes the oldest.
  const json credentials{{"email", "anna@example.org"}, {"password", "correct horse"}};
  // The order decides which session goes: the sign-up's is the oldest, this sign-in fills the
  // limit of 2, and the next one pushes the first out. The older token must then get 401 while
  // both later ones still read.
  const auto second = PostJson(port, "/v1/sign-in", credentials.dump());
  const auto newest = PostJson(port, "/v1/sign-in", credentials.dump());
  ASSERT_EQ(newest.status, 200);
  const std::string read = json{{"entity", anna.entity}}.dump();
  EXPECT_EQ(PostJson(port, "/v1/objects/read", read, anna.token).status, 401) << "the oldest session was revoked";
  EXPECT_EQ(PostJson(port, "/v1/objects/read", read, second.body.value("sessionToken", "")).status, 200);
  EXPECT_EQ(PostJson(port, "/v1/objects/read", read, newest.body.value("sessionToken", "")).status, 200);
}

}  // namespace
}  // namespace vornik::cloud::testing
