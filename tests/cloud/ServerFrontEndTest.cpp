// vornik-server's HTTP front end under clients that do not play by the rules: ambiguous
// framing, bodies past the limit or compressed, pipelining, connections that idle or
// trickle, more connections than the cap. Every check runs against a real server
// process on loopback, spoken to byte by byte.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/CaseName.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// How long a test waits for what must happen (an answer, a close): far past any delay
// of a busy machine, so that only a server that does not do it fails.
constexpr auto Patience = 30s;
// Deadlines so long that no connection reaches one during a test: what the test holds
// open stays open until the test lets it go.
const std::vector<std::string> NoDeadlines{"--keep-alive-seconds",      "600", "--header-timeout-seconds", "600",
                                           "--request-timeout-seconds", "600"};

std::vector<std::string> ServerArgs(const TempDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--db", "sqlite:" + dir.File("front.sqlite"), "--hash-limits", "minimum"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::string Post(const std::string& path, const std::string& headers, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

void ExpectJsonError(const RawResponse& response, int status, const std::string& code, const std::string& label) {
  EXPECT_EQ(response.status, status) << label << ": " << response.body;
  EXPECT_EQ(response.headers.count("content-type") ? response.headers.at("content-type") : "", "application/json")
      << label;
  EXPECT_EQ(json::parse(response.body, nullptr, false).value("code", ""), code) << label << ": " << response.body;
}

struct FramingCase {
  std::string name;
  std::string request;
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class ServerFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ServerFraming, AmbiguousFramingIsAnswered400AndTheConnectionClosed) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  RawConnection connection(server.Port());
  ASSERT_TRUE(connection.Send(GetParam().request));
  auto answer = connection.Read(Patience);
  ASSERT_TRUE(answer) << "no answer";
  ExpectJsonError(*answer, 400, "invalid_request", GetParam().name);
  EXPECT_EQ(answer->headers["connection"], "close");
  EXPECT_TRUE(connection.ClosedWithin(Patience)) << "the connection stayed open";
  EXPECT_TRUE(server.Running());
}

const std::string Json = "Content-Type: application/json\r\n";
const std::string SignIn = R"({"email":"x@example.org","password":"whatever"})";

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFraming,
    ::testing::Values(
        FramingCase{"length_and_chunked",
                    Post("/v1/sign-in", Json + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
                         "5\r\n{\"a\":\r\n0\r\n\r\n")},
        FramingCase{"chunked_and_length",
                    Post("/v1/sign-in", Json + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
                         "5\r\n{\"a\":\r\n0\r\n\r\n")},
        FramingCase{"two_equal_lengths",
                    Post("/v1/sign-in", Json + "Content-Length: 2\r\nContent-Length: 2\r\n", "{}")},
        FramingCase{"two_different_lengths",
                    Post("/v1/sign-in", Json + "Content-Length: 2\r\nContent-Length: 3\r\n", "{} ")},
        FramingCase{"length_list", Post("/v1/sign-in", Json + "Content-Length: 2, 2\r\n", "{}")},
        FramingCase{"signed_length", Post("/v1/sign-in", Json + "Content-Length: +2\r\n", "{}")},
        FramingCase{"negative_length", Post("/v1/sign-in", Json + "Content-Length: -2\r\n", "{}")},
        FramingCase{"length_not_a_number", Post("/v1/sign-in", Json + "Content-Length: 2x\r\n", "{}")},
        FramingCase{"length_past_64_bits",
                    Post("/v1/sign-in", Json + "Content-Length: 99999999999999999999\r\n", "{}")},
        FramingCase{"encoding_other_than_chunked",
                    Post("/v1/sign-in", Json + "Transfer-Encoding: gzip, chunked\r\n", "2\r\n{}\r\n0\r\n\r\n")},
        FramingCase{"chunked_twice",
                    Post("/v1/sign-in", Json + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n",
                         "2\r\n{}\r\n0\r\n\r\n")},
        FramingCase{"bad_chunk_size",
                    Post("/v1/sign-in", Json + "Transfer-Encoding: chunked\r\n", "zz\r\n{}\r\n0\r\n\r\n")},
        FramingCase{"not_http", "HELLO THERE\r\n\r\n"},
        FramingCase{"chunked_in_http_1_0", "POST /v1/sign-in HTTP/1.0\r\nHost: a\r\n" + Json +
                                               "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"}),
    vornik::testing::ByName{});

TEST(ServerPipelining, RequestsInOneWriteAreAnsweredInOrder) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  RawConnection connection(server.Port());
  const std::string badBody = "[]";
  const std::string burst =
      "GET /v1/health HTTP/1.1\r\nHost: a\r\n\r\n" + Post("/v1/nothing", Json + "Content-Length: 2\r\n", "{}") +
      Post("/v1/sign-in", Json + "Content-Length: 2\r\n", badBody) +
      Post("/v1/register", Json + "Transfer-Encoding: chunked\r\n", "1\r\n{\r\n1\r\n}\r\n0\r\n\r\n") +
      "GET /v1/health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
  ASSERT_TRUE(connection.Send(burst));
  const std::vector<std::pair<int, std::string>> expected = {
      {200, ""}, {404, "not_found"}, {400, "invalid_request"}, {400, "invalid_request"}, {200, ""}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto answer = connection.Read(Patience);
    ASSERT_TRUE(answer) << "answer " << i << " missing";
    EXPECT_EQ(answer->status, expected[i].first) << "answer " << i << ": " << answer->body;
    if (!expected[i].second.empty()) {
      EXPECT_EQ(json::parse(answer->body, nullptr, false).value("code", ""), expected[i].second) << "answer " << i;
    }
  }
  EXPECT_TRUE(connection.ClosedWithin(Patience));
  // The request log has them in the same order.
  const std::string log = server.LogOnceItHas("request POST /v1/sign-in 400");
  const auto health = log.find("request GET /v1/health 200");
  const auto nothing = log.find("request POST /v1/nothing 404");
  const auto signIn = log.find("request POST /v1/sign-in 400");
  ASSERT_NE(signIn, std::string::npos) << log;
  EXPECT_LT(health, nothing);
  EXPECT_LT(nothing, signIn);
}

struct BodyCase {
  std::string name;
  std::string head;        // header lines after Host
  std::string firstBytes;  // body bytes sent with the head
  std::string moreBytes;   // sent again and again until the server answers (or the bound is reached)
  std::size_t moreLimit;   // bytes of `moreBytes` sent at most
  int status;
  std::string code;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class ServerBodies : public ::testing::TestWithParam<BodyCase> {};

// The server reads no body past the limit, whatever the framing, and refuses compressed
// or non-JSON bodies before it reads them: its resident memory stays within 32 MiB of
// what it held before, though each client offers far more.
TEST_P(ServerBodies, RefusedBeforeTheyExhaustMemory) {
  const auto& c = GetParam();
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  ASSERT_EQ(PostJson(server.Port(), "/v1/sign-in", SignIn).status, 401);  // warm: pools, database
  const long before = server.PeakResidentKiB();
  ASSERT_GT(before, 0);

  RawConnection connection(server.Port());
  ASSERT_TRUE(connection.Send("POST /v1/register HTTP/1.1\r\nHost: a\r\n" + c.head + "\r\n" + c.firstBytes));
  std::size_t offered = 0;
  while (offered < c.moreLimit && !connection.Readable() && connection.Send(c.moreBytes)) {
    offered += c.moreBytes.size();
  }
  auto answer = connection.Read(Patience);
  ASSERT_TRUE(answer) << "no answer after " << offered << " bytes";
  ExpectJsonError(*answer, c.status, c.code, c.name);
  EXPECT_TRUE(connection.ClosedWithin(Patience));
  const long after = server.PeakResidentKiB();
  EXPECT_LT(after - before, 32 * 1024) << "peak resident KiB went from " << before << " to " << after;
  EXPECT_TRUE(server.Running());
  // The server still answers others.
  EXPECT_EQ(PostJson(server.Port(), "/v1/sign-in", SignIn).status, 401);
}

std::string Chunk(std::size_t bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes);
  return size + std::string(bytes, ' ') + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBodies,
    ::testing::Values(BodyCase{"over_the_limit_by_length", Json + "Content-Length: 300000000\r\n", "{\"email\":\"",
                               std::string(65536, 'a'), 300'000'000, 413, "too_large"},
                      BodyCase{"over_the_limit_by_chunks", Json + "Transfer-Encoding: chunked\r\n", Chunk(1),
                               Chunk(65536), 64u * 1024 * 1024, 413, "too_large"},
                      BodyCase{"gzip_body", Json + "Content-Encoding: gzip\r\nContent-Length: 1048576\r\n",
                               "\x1f\x8b\x08", std::string(65536, '\0'), 1048576, 415, "unsupported_media_type"},
                      BodyCase{"plain_text_body", "Content-Type: text/plain\r\nContent-Length: 40\r\n",
                               R"({"email":"a@b.c","password":"seven chars"})", "", 0, 415, "unsupported_media_type"},
                      BodyCase{"form_body", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n",
                               "email=a@b", "", 0, 415, "unsupported_media_type"},
                      BodyCase{"body_without_type", "Content-Length: 2\r\n", "{}", "", 0, 415,
                               "unsupported_media_type"}),
    vornik::testing::ByName{});

TEST(ServerBodies, JsonWithParametersAndChunkedBodiesUnderTheLimitAreServed) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir), dir.File("log"));
  const std::string credentials = R"({"email":"chunks@example.org","password":"seven chars"})";
  RawConnection connection(server.Port());
  std::string chunked;
  for (char c : credentials) {
    chunked += Chunk(1).replace(3, 1, 1, c);
  }
  ASSERT_TRUE(connection.Send(Post("/v1/register",
                                   "Content-Type: Application/JSON; charset=utf-8\r\n"
                                   "Transfer-Encoding: chunked\r\n",
                                   chunked + "0\r\n\r\n")));
  auto registered = connection.Read(Patience);
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->status, 201) << registered->body;
  ASSERT_TRUE(connection.Send(
      Post("/v1/sign-in",
           Json + "Expect: 100-continue\r\nContent-Length: " + std::to_string(credentials.size()) + "\r\n", "")));
  auto proceed = connection.Read(Patience);
  ASSERT_TRUE(proceed);
  EXPECT_EQ(proceed->status, 100);
  ASSERT_TRUE(connection.Send(credentials));
  auto signedIn = connection.Read(Patience);
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->status, 200) << signedIn->body;
}

// Holds `count` connections that never send a byte.
std::vector<std::unique_ptr<RawConnection>> OpenIdle(int port, int count) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < count; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port));
  }
  return idle;
}

// 1,000 connections that never send a byte and 100 that trickle a header, all held open
// for the whole test (the server's deadlines are far longer than the test): a normal
// client is answered all the while. A server that let them hold up others would answer
// it only once they reach their deadlines, long after the client has given up.
TEST(ServerStarvation, IdleAndTricklingConnectionsDoNotHoldUpOtherClients) {
  ASSERT_GE(RaiseDescriptorLimit(4096), 2000) << "this test holds 1,100 connections";
  TempDir dir;
  // All of them come from one address here: its share of the connections is the whole.
  std::vector<std::string> args = NoDeadlines;
  args.insert(args.end(), {"--max-connections-per-client", "10000"});
  TestServerProcess server(ServerArgs(dir, args), dir.File("log"));
  const auto session = SignUpOnWire(server.Port(), "normal@example.org");
  const std::string read = json{{"entity", session.entity}}.dump();

  auto idle = OpenIdle(server.Port(), 1000);
  std::vector<std::unique_ptr<RawConnection>> trickling;
  for (int i = 0; i < 100; ++i) {
    trickling.push_back(std::make_unique<RawConnection>(server.Port()));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string request = Post("/v1/sign-in", Json + "Content-Length: 100\r\n", std::string(100, ' '));
    for (std::size_t at = 0; !done && at < request.size(); ++at) {
      for (auto& connection : trickling) {
        connection->Send(request.substr(at, 1));
      }
      for (int wait = 0; wait < 10 && !done; ++wait) {
        std::this_thread::sleep_for(50ms);
      }
    }
  });

  // The server takes connections in the order they came, so by the first answer it holds
  // every one of them. Each request waits as long as PostJson does (30 s).
  double slowestMs = 0;
  for (int i = 0; i < 40; ++i) {
    const auto before = Steady::now();
    const auto answer = PostJson(server.Port(), "/v1/objects/read", read, session.token);
    slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(Steady::now() - before).count());
    ASSERT_EQ(answer.status, 200) << "request " << i;
    std::this_thread::sleep_for(20ms);
  }
  done = true;
  trickle.join();
  ::testing::Test::RecordProperty("slowest_ms", std::to_string(slowestMs));
  // The held connections were held all the while: none was answered or closed.
  std::size_t stirred = 0;
  for (auto* group : {&idle, &trickling}) {
    for (auto& connection : *group) {
      stirred += connection->Readable() ? 1 : 0;
    }
  }
  EXPECT_EQ(stirred, 0u) << "held connections the server answered or closed";
  EXPECT_TRUE(server.Running());
}

struct DeadlineCase {
  std::string name;
  std::string sendFirst;   // bytes sent at once
  std::string trickle;     // then one byte of this every 300 ms
  double earliestSeconds;  // the server must not close before this
  double latestSeconds;    // and must have closed by this
};

void PrintTo(const DeadlineCase& c, std::ostream* out) { *out << c.name; }

class ServerDeadlines : public ::testing::TestWithParam<DeadlineCase> {};

// With deadlines far enough apart (keep-alive 2 s, header 6 s, request 12 s) that a
// busy machine's delays do not blur which one closed a connection: none closes before
// its own, and each has closed before the next one would have (a trickle, one byte per
// 300 ms, would end only after its latest time).
TEST_P(ServerDeadlines, SlowClientsAreClosedAtTheirDeadline) {
  const auto& c = GetParam();
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--keep-alive-seconds", "2", "--header-timeout-seconds", "6",
                                            "--request-timeout-seconds", "12"}),
                           dir.File("log"));
  // The clock starts before the connection is made: the server's deadline cannot start
  // earlier than that, so a test thread held up after connecting cannot make a close at
  // the deadline look early.
  const auto start = Steady::now();
  RawConnection connection(server.Port());
  ASSERT_TRUE(connection.Send(c.sendFirst));
  if (!c.sendFirst.empty() && c.sendFirst.find("Connection: keep-alive") != std::string::npos) {
    ASSERT_TRUE(connection.Read(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(c.latestSeconds))))
        << "the first request was not answered";
  }
  std::size_t at = 0;
  bool closed = false;
  while (!closed && Steady::now() - start < std::chrono::duration<double>(c.latestSeconds)) {
    if (at < c.trickle.size()) {
      connection.Send(c.trickle.substr(at++, 1));
    }
    closed = connection.ClosedWithin(300ms);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  EXPECT_TRUE(closed) << "still open after " << seconds << " s";
  EXPECT_GE(seconds, c.earliestSeconds) << "closed too early";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerDeadlines,
    ::testing::Values(DeadlineCase{"idle_after_an_answer",
                                   "GET /v1/health HTTP/1.1\r\nHost: a\r\nConnection: keep-alive\r\n\r\n", "", 1.7,
                                   5.5},
                      DeadlineCase{"never_a_byte", "", "", 1.7, 5.5},
                      DeadlineCase{"header_trickled", "G",
                                   "ET /v1/health HTTP/1.1\r\nHost: a\r\nX-Pad: aaaaaaaaaaaaaaaaaaaa\r\n", 5.7, 11.5},
                      DeadlineCase{"body_trickled", Post("/v1/sign-in", Json + "Content-Length: 60\r\n", ""),
                                   std::string(60, ' '), 11.7, 16.5}),
    vornik::testing::ByName{});

// Kept-alive connections wait for their next request in one list per I/O thread, under
// one timer: each closes at its own deadline and not at another's, and one that sends a
// request leaves the list and waits anew from its answer (keep-alive 2 s; the second
// connection goes idle a second after the first, the third asks every half second).
TEST(ServerIdleWaits, EachIdleConnectionClosesAtItsOwnDeadline) {
  TempDir dir;
  TestServerProcess server(ServerArgs(dir, {"--keep-alive-seconds", "2", "--io-threads", "1"}), dir.File("log"));
  const std::string health = "GET /v1/health HTTP/1.1\r\nHost: a\r\n\r\n";
  const auto ask = [&](RawConnection& connection) {
    return connection.Send(health) && connection.Read(10s).has_value();
  };
  const auto start = Steady::now();
  RawConnection first(server.Port());
  ASSERT_TRUE(ask(first));
  RawConnection busy(server.Port());
  ASSERT_TRUE(ask(busy));
  std::this_thread::sleep_for(1s);
  RawConnection second(server.Port());
  const auto secondIdle = Steady::now();
  ASSERT_TRUE(ask(second));
  bool firstClosed = false;
  bool secondOpenThen = false;
  while (!firstClosed && Steady::now() - start < 10s) {
    ASSERT_TRUE(ask(busy)) << "a connection that asks was closed";
    firstClosed = first.ClosedWithin(500ms);
    secondOpenThen = firstClosed && !second.ClosedWithin(0ms);
  }
  const double firstSeconds = std::chrono::duration<double>(Steady::now() - start).count();
  ASSERT_TRUE(firstClosed) << "the first idle connection is still open";
  EXPECT_GE(firstSeconds, 1.7) << "closed before its deadline";
  EXPECT_TRUE(secondOpenThen) << "the second connection was closed with the first, a second before its deadline";
  bool secondClosed = false;
  while (!secondClosed && Steady::now() - secondIdle < 10s) {
    ASSERT_TRUE(ask(busy)) << "a connection that asks was closed";
    secondClosed = second.ClosedWithin(500ms);
  }
  EXPECT_TRUE(secondClosed) << "the second idle connection is still open";
  EXPECT_GE(std::chrono::duration<double>(Steady::now() - secondIdle).count(), 1.7) << "closed before its deadline";
  EXPECT_TRUE(ask(busy));
}

// The held connections stay open for the whole test (no deadline reaches them).
TEST(ServerConnectionCap, ConnectionsPastTheCapAre503AndClosedUntilOthersLeave) {
  TempDir dir;
  std::vector<std::string> args = NoDeadlines;
  args.insert(args.end(), {"--max-connections", "20", "--max-connections-per-client", "20"});
  TestServerProcess server(ServerArgs(dir, args), dir.File("log"));
  auto held = OpenIdle(server.Port(), 20);
  // The server takes connections in the order they came: it counts all 20 held ones
  // before it takes any of the extra ones.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RawConnection extra(server.Port());
    auto answer = extra.Read(Patience);
    ASSERT_TRUE(answer) << "attempt " << attempt;
    ExpectJsonError(*answer, 503, "busy", "past the cap");
    EXPECT_FALSE(answer->headers["retry-after"].empty());
    EXPECT_TRUE(extra.ClosedWithin(Patience));
  }
  held.resize(10);
  // The server learns of the closed ones as it reads them; until then a newcomer may
  // still be turned away. Once one is served, the freed places are counted.
  int status = PostJson(server.Port(), "/v1/sign-in", SignIn).status;
  for (const auto end = Steady::now() + Patience; status == 503 && Steady::now() < end;) {
    std::this_thread::sleep_for(10ms);
    status = PostJson(server.Port(), "/v1/sign-in", SignIn).status;
  }
  EXPECT_EQ(status, 401) << "no place was freed by the ten that left";
  // The held connections are served too.
  ASSERT_TRUE(held.front()->Send("GET /v1/health HTTP/1.1\r\nHost: a\r\n\r\n"));
  auto health = held.front()->Read(Patience);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace vornik::cloud::testing
