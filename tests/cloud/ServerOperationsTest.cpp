// vornik-server as operators run it, against real processes: /metrics read by an
// exposition-format parser, the graceful stop on SIGTERM, the service manager's
// messages, and the JSON request log.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "Exposition.h"
#include "NotifyListener.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Servers started with the same directory share one database file, which the drain test uses to
// look at the data after a restart. Extra options go last.
std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--db", "sqlite:" + dir.File("ops.sqlite"), "--hash-limits", "minimum"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Sends no Connection header, so under HTTP/1.1 the connection stays open unless the server closes
// it.
std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// Content-Length gives the full body size, so a server that has received only part of the request
// knows that more is to come.
std::string Post(const std::string& path, const std::string& body, const std::string& token) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Bearer " +
         token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One answer over a fresh connection.
RawResponse Exchange(int port, const std::string& request) {
  RawConnection connection(port);
  EXPECT_TRUE(connection.Send(request));
  auto answer = connection.Read(30s);
  // Without an answer in 30 s the caller gets a default RawResponse, so its own check of the
  // status reports the failure.
  return answer ? *answer : RawResponse{};
}

// A scrape is a request too. It is counted only after its text was made, so it shows up in the
// next scrape and not in its own.
std::vector<ExpositionSample> Scrape(int port) {
  const auto answer = Exchange(port, Get("/metrics"));
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.headers.count("content-type") ? answer.headers.at("content-type") : "",
            "text/plain; version=0.0.4; charset=utf-8");
  return ParseExposition(answer.body);
}

double Requests(const std::vector<ExpositionSample>& samples, const std::string& route, const std::string& status) {
  return SampleValue(samples, "vornik_http_requests_total", {{"route", route}, {"status", status}});
}

// Scrapes until `name` shows `value` (the server counts a connection once its I/O thread
// has taken it up, a moment after the client's connect returns); the last value seen.
double ScrapeUntil(int port, const std::string& name, double value) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  // -1 differs from the counts waited for, so at least one scrape is made even when waiting for 0.
  // After 60 s the last value is returned and the caller's comparison fails with it.
  double seen = -1;
  while (seen != value && std::chrono::steady_clock::now() < end) {
    seen = SampleValue(Scrape(port), name);
  }
  return seen;
}

// The value of --metrics-listen for a listener of their own on this loopback port.
std::string MetricsAt(int port) { return "127.0.0.1:" + std::to_string(port); }

TEST(ServerMetrics, CountersMoveWithRequestsAndNoLabelHoldsAnAddressOrASecret) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  const std::string email = "metrics-probe@example.org";
  // Signing up makes one registration and one sign-in, which are the two single counts expected
  // below.
  const auto session = SignUpOnWire(server.Port(), email);
  const auto store = [&] {
    return PostJson(server.Port(), "/v1/objects/store", StoreOneBody(session.entity, "S1", "{}").dump(), session.token);
  };
  ASSERT_EQ(store().status, 200);
  EXPECT_EQ(Exchange(server.Port(), Get("/v1/secret-path-of-a-client")).status, 404);
  const auto before = Scrape(server.Port());
  EXPECT_EQ(Requests(before, "/v1/objects/store", "2xx"), 1);
  EXPECT_EQ(Requests(before, "/v1/register", "2xx"), 1);
  EXPECT_EQ(Requests(before, "/v1/sign-in", "2xx"), 1);
  EXPECT_EQ(Requests(before, "other", "4xx"), 1);
  // A lower bound, as registration, sign-in and store write to the database, and the number of
  // writes each one makes is not fixed here.
  EXPECT_GE(SampleValue(before, "vornik_db_operation_duration_seconds_count", {{"kind", "write"}}), 3);
  // The scrape's own connection is open while the text is made, so the gauge can't be 0 on the
  // main listener.
  EXPECT_GE(SampleValue(before, "vornik_http_connections_open"), 1);
  EXPECT_EQ(SampleValue(before, "vornik_pool_threads", {{"pool", "hashing"}}), 2);

  ASSERT_EQ(store().status, 200);
  // A number for the entity is refused with 400. It still counts towards the route's durations, so
  // those reach 3: two stores answered 200 and this one.
  ASSERT_EQ(PostJson(server.Port(), "/v1/objects/store", "{\"entity\":1}", session.token).status, 400);
  const auto after = Scrape(server.Port());
  EXPECT_EQ(Requests(after, "/v1/objects/store", "2xx"), 2);
  EXPECT_EQ(Requests(after, "/v1/objects/store", "4xx"), 1);
  EXPECT_EQ(SampleValue(after, "vornik_http_request_duration_seconds_count", {{"route", "/v1/objects/store"}}), 3);
  EXPECT_EQ(Requests(after, "/metrics", "2xx"), 1);  // the scrape before this one

  // What this client brought in or was given: its address, email, token and entity id, and part of
  // the unknown path it asked for. None may be found within a label value.
  const std::vector<std::string> secrets{"127.0.0.1", email, session.token, session.entity["id"].get<std::string>(),
                                         "secret-path"};
  for (const auto& sample : after) {
    for (const auto& [label, value] : sample.labels) {
      for (const auto& secret : secrets) {
        EXPECT_EQ(value.find(secret), std::string::npos) << sample.name << "{" << label << "} holds " << secret;
      }
    }
  }
}

TEST(ServerMetrics, AListenerOfTheirOwnServesThemAndTheMainOneDoesNot) {
  TempDir dir;
  // The port is picked before the server starts, because it has to be passed on the command line.
  const int metricsPort = FreeLoopbackPort();
  TestServerProcess server(Args(dir, {"--metrics-listen", MetricsAt(metricsPort)}), dir.File("log"));
  EXPECT_EQ(Exchange(server.Port(), Get("/metrics")).status, 404);
  // The separation works both ways: the metrics listener doesn't answer the API's routes either.
  EXPECT_EQ(Exchange(metricsPort, Get("/v1/health")).status, 404);
  const auto samples = Scrape(metricsPort);
  // The main listener doesn't serve /metrics here, yet its 404 is counted under that route and not
  // under "other".
  EXPECT_EQ(Requests(samples, "/metrics", "4xx"), 1);  // the main listener's 404
  EXPECT_EQ(SampleValue(samples, "vornik_build_info", {{"version", "0.1.0"}}), 1);

  std::string output;
  // An address off loopback without the plain HTTP option stops the server at startup with exit
  // code 2, and the output has to name the option that would permit it.
  EXPECT_EQ(RunServerToExit({"--db", "sqlite:" + dir.File("x.sqlite"), "--metrics-listen", "0.0.0.0:9380"}, &output),
            2);
  EXPECT_NE(output.find("--allow-plain-http"), std::string::npos) << output;
}

TEST(ServerMetrics, RefusedConnectionsAndRequestsInFlightAreCountedWhereTheyHappen) {
  TempDir dir;
  const int metricsPort = FreeLoopbackPort();
  // With a single connection allowed, holder takes the only place. Scrapes go through the metrics
  // listener, which this limit doesn't cover; on the main one they would be refused themselves.
  TestServerProcess server(Args(dir, {"--max-connections", "1", "--metrics-listen", MetricsAt(metricsPort)}),
                           dir.File("log"));
  RawConnection holder(server.Port());
  ASSERT_TRUE(holder.Send("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n"));  // a head still arriving
  EXPECT_EQ(ScrapeUntil(metricsPort, "vornik_http_requests_in_flight", 1), 1);
  // Exactly 1, so the scrapes' own connections on the metrics port are not part of this gauge.
  EXPECT_EQ(SampleValue(Scrape(metricsPort), "vornik_http_connections_open"), 1);
  const auto refused = Exchange(server.Port(), Get("/v1/health"));
  EXPECT_EQ(refused.status, 503);
  const auto samples = Scrape(metricsPort);
  // One refusal shows in two families: the connection counter of its own and the refusals by kind.
  EXPECT_EQ(SampleValue(samples, "vornik_http_connections_refused_total"), 1);
  EXPECT_EQ(SampleValue(samples, "vornik_refusals_total", {{"kind", "connections"}}), 1);
  // The blank line completes the head, and the held request is answered normally although another
  // connection was turned away meanwhile.
  ASSERT_TRUE(holder.Send("\r\n"));
  const auto answered = holder.Read(30s);
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(answered->status, 200);
  // Out of flight once the answer's write has completed, a moment after it arrived.
  EXPECT_EQ(ScrapeUntil(metricsPort, "vornik_http_requests_in_flight", 0), 0);
}

// A store whose body is still arriving: in flight from its first byte.
class HalfSentStore {
 public:
  // Holds back the last 5 bytes of the body, so the server keeps waiting for the length it was
  // promised. The whole request is kept for Finish to cut at the same place. The check can't be an
  // ASSERT, which returns from the function and so doesn't compile in a constructor.
  HalfSentStore(int port, const WireSession& session, const std::string& name)
      : connection_(port),
        request_(Post("/v1/objects/store", StoreOneBody(session.entity, name, "{}").dump(), session.token)) {
    EXPECT_TRUE(connection_.Send(request_.substr(0, request_.size() - 5)));
  }
  // To be called once, as it sends the missing 5 bytes; a second call would put stray bytes on the
  // connection. Empty when no answer comes in 30 s.
  std::optional<RawResponse> Finish() {
    EXPECT_TRUE(connection_.Send(request_.substr(request_.size() - 5)));
    return connection_.Read(30s);
  }

 private:
  RawConnection connection_;
  std::string request_;
};

// Names are looked up in lower case. A missing header gives "", which the drain test uses to show
// that no Connection header was sent.
std::string Header(const RawResponse& answer, const std::string& name) {
  return answer.headers.count(name) ? answer.headers.at(name) : "";
}

TEST(ServerDrain, HealthSaysDrainingThenNewConnectionsAreRefusedAndRequestsInFlightFinish) {
  TempDir dir;
  const int metricsPort = FreeLoopbackPort();
  // The 5 s drain has to hold the probe and the request on the kept-alive connection; the 60 s
  // after it leave time to finish the slow store. A pointer lets a second server take this one's
  // place later.
  auto server = std::make_unique<TestServerProcess>(
      Args(dir, {"--drain-seconds", "5", "--stop-seconds", "60", "--metrics-listen", MetricsAt(metricsPort)}),
      dir.File("log"));
  const int port = server->Port();
  const auto session = SignUpOnWire(port, "drain@example.org");
  RawConnection keptAlive(port);
  ASSERT_TRUE(keptAlive.Send(Get("/v1/health")));
  const auto first = keptAlive.Read(30s);
  ASSERT_TRUE(first && first->status == 200);
  // Before the signal the server doesn't ask to close, so the "close" seen later is due to the
  // drain.
  EXPECT_EQ(Header(*first, "connection"), "");
  HalfSentStore slow(port, session, "during-the-drain");
  // Waits until the server has taken up the half-sent store; signalled earlier, it might find
  // nothing in flight. The idle kept-alive connection doesn't count.
  ASSERT_EQ(ScrapeUntil(metricsPort, "vornik_http_requests_in_flight", 1), 1);

  server->Signal(SIGTERM);
  ASSERT_NE(server->LogOnceItHas("draining:").find("draining:"), std::string::npos) << server->Log();
  // While draining: a balancer's probe on a new connection hears 503 draining, and an
  // answer on a kept-alive connection closes it.
  const auto probe = Exchange(port, Get("/v1/health"));
  EXPECT_EQ(probe.status, 503);
  EXPECT_EQ(json::parse(probe.body, nullptr, false).value("status", ""), "draining") << probe.body;
  ASSERT_TRUE(keptAlive.Send(Post("/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token)));
  const auto last = keptAlive.Read(30s);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->status, 200);
  EXPECT_EQ(Header(*last, "connection"), "close");
  EXPECT_TRUE(keptAlive.ClosedWithin(30s));

  // Only the slow store is left by now, since the kept-alive connection was answered and closed
  // during the drain.
  ASSERT_NE(server->LogOnceItHas("stopping: no new connections").find("1 requests in flight"), std::string::npos)
      << server->Log();
  // From this step on connecting itself fails, whereas during the drain a new connection still got
  // its 503.
  EXPECT_THROW(RawConnection refused(port), std::exception);
  const auto finished = slow.Finish();
  ASSERT_TRUE(finished.has_value()) << server->Log();
  EXPECT_EQ(finished->status, 200) << finished->body;
  EXPECT_EQ(Header(*finished, "connection"), "close");
  // Exit code 0 means that no request was cut off; the test with a stop time of 1 s gets 1.
  EXPECT_EQ(server->Wait(), 0) << server->Log();
  EXPECT_NE(server->Log().find("stopped: every request in flight was answered"), std::string::npos) << server->Log();

  // The store answered during the stop is in the database.
  server = std::make_unique<TestServerProcess>(Args(dir), dir.File("log2"));
  const auto read =
      PostJson(server->Port(), "/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token);
  ASSERT_EQ(read.status, 200) << read.body.dump();
  EXPECT_EQ(read.body["objects"].size(), 1u) << read.body.dump();
}

TEST(ServerDrain, ASecondSignalStopsAtOnceAndSaysWhatWasCut) {
  TempDir dir;
  const int metricsPort = FreeLoopbackPort();
  // With an hour's drain, only the second signal can end the server within the test's time.
  TestServerProcess server(Args(dir, {"--drain-seconds", "3600", "--metrics-listen", MetricsAt(metricsPort)}),
                           dir.File("log"));
  const auto session = SignUpOnWire(server.Port(), "impatient@example.org");
  HalfSentStore slow(server.Port(), session, "cut-off");
  ASSERT_EQ(ScrapeUntil(metricsPort, "vornik_http_requests_in_flight", 1), 1);
  server.Signal(SIGTERM);
  // The second signal must wait until the first has been handled; sent too soon, it could arrive
  // before the drain has begun.
  ASSERT_NE(server.LogOnceItHas("draining:").find("draining:"), std::string::npos) << server.Log();
  // A SIGINT after a SIGTERM counts as the second signal; the two need not be the same.
  server.Signal(SIGINT);
  const auto end = std::chrono::steady_clock::now() + 60s;
  // Polls with a limit of its own, so a server that ignores the signal gives a failure after 60 s
  // and not an hour's wait.
  while (server.Running() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(server.Running()) << "a second signal did not stop the server within 60 s of a 3600 s drain";
  EXPECT_NE(server.Log().find("stopped at once by a second signal: 1 requests in flight were cut off"),
            std::string::npos)
      << server.Log();
}

TEST(ServerDrain, ExitCodeIsOneWhenRequestsOutlastTheStopTime) {
  TempDir dir;
  const int metricsPort = FreeLoopbackPort();
  // No drain and a stop time of 1 s: the store is never finished, so the wait runs out, the
  // request is cut off and the exit code is 1.
  TestServerProcess server(
      Args(dir, {"--drain-seconds", "0", "--stop-seconds", "1", "--metrics-listen", MetricsAt(metricsPort)}),
      dir.File("log"));
  const auto session = SignUpOnWire(server.Port(), "late@example.org");
  HalfSentStore slow(server.Port(), session, "too-late");
  ASSERT_EQ(ScrapeUntil(metricsPort, "vornik_http_requests_in_flight", 1), 1);
  EXPECT_EQ(server.Kill(SIGTERM), 1);
  EXPECT_NE(server.Log().find("stopped after waiting 1 s: 1 requests in flight were cut off"), std::string::npos)
      << server.Log();
}

// NOTIFY_SOCKET for the server started within its scope.
class NotifySocketEnvironment {
 public:
  // Changes the environment of the whole test process, from which a server started meanwhile
  // inherits it. The destructor removes the variable and doesn't restore an earlier value.
  explicit NotifySocketEnvironment(const std::string& path) { setenv("NOTIFY_SOCKET", path.c_str(), 1); }
  ~NotifySocketEnvironment() { unsetenv("NOTIFY_SOCKET"); }
};

TEST(ServerNotify, ReadyOnceListeningAndStoppingWhenTheDrainBegins) {
  TempDir dir;
  // Bound before the server starts, so that READY=1 finds a listener.
  NotifyListener manager(dir.File("notify"));
  std::unique_ptr<TestServerProcess> server;
  {
    // Needed only while the process is started, as the child keeps its own copy. The inner block
    // ends right after that, so servers of later tests don't inherit the variable.
    NotifySocketEnvironment environment(dir.File("notify"));
    server = std::make_unique<TestServerProcess>(Args(dir, {"--drain-seconds", "1"}), dir.File("log"));
  }
  ASSERT_EQ(manager.Next(30s), "READY=1") << server->Log();
  EXPECT_EQ(Exchange(server->Port(), Get("/v1/health")).status, 200);
  server->Signal(SIGHUP);  // without TLS nothing is reloaded, and nothing is told
  ASSERT_NE(server->LogOnceItHas("SIGHUP: nothing to reload").find("nothing to reload"), std::string::npos);
  server->Signal(SIGTERM);
  // Also shows that SIGHUP sent nothing, since any message from it would have been read here
  // first.
  EXPECT_EQ(manager.Next(30s), "STOPPING=1") << server->Log();
  EXPECT_EQ(server->Wait(), 0) << server->Log();
  // The process has ended, so nothing more can arrive: "" without waiting means that exactly the
  // two messages were sent.
  EXPECT_EQ(manager.Next(0ms), "");
}

TEST(ServerJsonLog, EveryLineIsOneJsonObjectAndRequestsCarryTheirFields) {
  TempDir dir;
  TestServerProcess server(Args(dir, {"--log-format", "json"}), dir.File("log"));
  SignUpOnWire(server.Port(), "json-log@example.org");
  // The quote in the path has to be escaped in the log for the line to stay valid JSON.
  EXPECT_EQ(Exchange(server.Port(), Get("/v1/he\"alth")).status, 404);
  // The log is read only after the server has exited, so it is complete and holds the stop line.
  EXPECT_EQ(server.Kill(SIGTERM), 0);
  std::istringstream lines(server.Log());
  std::set<std::string> ids;
  std::vector<json> requests;
  bool stopLine = false;
  for (std::string line; std::getline(lines, line);) {
    const json parsed = json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << line;
    ASSERT_TRUE(parsed.contains("time") && parsed["time"].is_string()) << line;
    // Only request lines carry an id; other lines are server messages. Collecting the ids in a set
    // lets the size check below catch a repeated one.
    if (parsed.contains("request_id")) {
      ids.insert(parsed["request_id"].get<std::string>());
      requests.push_back(parsed);
    } else {
      // Stays true once a message starting with "stopped:" was seen, wherever it stands among the
      // lines.
      stopLine = stopLine || parsed.value("message", "").rfind("stopped:", 0) == 0;
    }
  }
  // Registration, sign-in and the unknown path make three. The assertion also guards the indexing
  // below.
  ASSERT_EQ(requests.size(), 3u) << server.Log();
  EXPECT_EQ(ids.size(), 3u) << server.Log();
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["route"], "/v1/register");
  EXPECT_EQ(requests[0]["status"], 201);
  EXPECT_TRUE(requests[0]["duration_ms"].is_number());
  // The log shows the path as the client sent it, while the metrics count such a request under
  // "other".
  EXPECT_EQ(requests[2]["route"], "/v1/he\"alth");
  EXPECT_TRUE(stopLine) << server.Log();
  EXPECT_EQ(server.Log().find("json-log@example.org"), std::string::npos);
}

}  // namespace
}  // namespace vornik::cloud::testing
