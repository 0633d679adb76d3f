#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CurlHttpClient.h"
#include "platform/http/CurlLibrary.h"

namespace vornik::http {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Holds back the answers of "/slow" until the test opens it (bounded at 60 s, so a
// broken client cannot hang the server forever).
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    cv_.wait_for(lock, 60s, [this] { return open_; });
  }
  // How many requests have reached the gate so far.
  int Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
  int arrived_ = 0;
};

// A real HTTP server on 127.0.0.1 with a free port, serving in its own thread.
class LoopbackServer {
 public:
  LoopbackServer() {
    // The server never ends a kept connection during a test (httplib's own defaults end
    // one after five requests or 5 s idle): a connection the client opened stays the one
    // it has, so source ports count the connections the client made.
    server_.set_keep_alive_timeout(120);
    server_.set_keep_alive_max_count(1000);
    server_.set_tcp_nodelay(true);
    server_.Get("/hello",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("answer " + std::string(req.matches[1]), "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate_.Wait();
      res.set_content("slow", "text/plain");
    });
    server_.Get("/fast",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= total) {
          sink.done();
          return true;
        }
        const std::string chunk(std::min<std::size_t>(total - offset, 700), 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + "|" + req.get_header_value("X-Test") + "|" + req.body, "text/plain");
    };
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Delete("/echo", echo);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so the teardown must not race it.
    for (int i = 0; i < 10000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    gate_.Open();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  Gate& SlowGate() { return gate_; }

 private:
  httplib::Server server_;
  Gate gate_;
  int port_ = 0;
  std::thread thread_;
};

// Polls like the frame loop does until the condition holds; bounded generously (60 s),
// so that only a request that never ends fails, not a slow machine.
bool PollUntil(HttpClient& client, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

Request Get(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  Response Fetch(const std::string& url) { return Fetch(defaultClient, Get(url)); }
  Response Fetch(HttpClient& client, Request request) {
    auto pending = client.Send(std::move(request));
    EXPECT_TRUE(PollUntil(client, [&] { return pending->IsDone(); }));
    return pending->Result();
  }

  LoopbackServer server;         // declared first: the client closes its connections before the server stops
  CurlHttpClient defaultClient;  // the client of the tests that need no settings of their own
};

TEST_F(CurlHttpClientTest, SuccessDeliversStatusAndBody) {
  const Response response = Fetch(server.Url("/hello"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "hello world");
  EXPECT_TRUE(response.IsSuccess());
  EXPECT_FALSE(response.IsHttpError());
  EXPECT_FALSE(response.IsTransportError());
  EXPECT_EQ(defaultClient.Pending(), 0u);
}

TEST_F(CurlHttpClientTest, ErrorStatusIsAnHttpErrorWithItsBody) {
  for (const int status : {400, 404, 500, 503}) {
    SCOPED_TRACE(status);
    const Response response = Fetch(server.Url("/status/" + std::to_string(status)));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "answer " + std::to_string(status));
    EXPECT_TRUE(response.IsHttpError());
    EXPECT_FALSE(response.IsTransportError());
    EXPECT_FALSE(response.IsSuccess());
  }
}

TEST_F(CurlHttpClientTest, MethodHeadersAndBodyReachTheServer) {
  struct Case {
    std::string method, body;
  };
  for (const Case& c : {Case{"POST", "{\"a\":1}"}, Case{"POST", ""}, Case{"PUT", "data"}, Case{"DELETE", ""}}) {
    SCOPED_TRACE(c.method + " " + c.body);
    Request request = Get(server.Url("/echo"));
    request.method = c.method;
    request.body = c.body;
    request.headers = {{"X-Test", "yes"}, {"Content-Type", "application/json"}};
    const Response response = Fetch(defaultClient, request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.method + "|yes|" + c.body);
  }
}

TEST_F(CurlHttpClientTest, ConnectionRefusedIsATransportError) {
  // A bound socket that does not listen: connecting to its port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

  const Response response = Fetch("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x");
  ::close(fd);
  EXPECT_TRUE(response.IsTransportError());
  EXPECT_FALSE(response.IsHttpError());
  EXPECT_FALSE(response.IsSuccess());
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(response.body.empty());
  EXPECT_THAT(response.error, HasSubstr("connect"));
}

TEST_F(CurlHttpClientTest, TotalTimeoutIsATransportError) {
  CurlHttpClient::Options options;
  options.totalTimeout = 300ms;
  CurlHttpClient client(options);
  const Response response = Fetch(client, Get(server.Url("/slow")));
  EXPECT_TRUE(response.IsTransportError());
  EXPECT_EQ(response.status, 0);
  EXPECT_THAT(response.error, HasSubstr("Timeout"));
}

TEST_F(CurlHttpClientTest, BodyOverTheLimitIsATransportError) {
  CurlHttpClient::Options options;
  options.maxBodyBytes = 1000;
  CurlHttpClient client(options);
  struct Case {
    std::string path;
    bool accepted;
  };
  // With Content-Length (refused from the header) and chunked (cut while reading).
  for (const Case& c : {Case{"/bytes/1000", true}, Case{"/bytes/1001", false}, Case{"/bytes/200000", false},
                        Case{"/chunked/1000", true}, Case{"/chunked/1001", false}, Case{"/chunked/200000", false}}) {
    SCOPED_TRACE(c.path);
    const Response response = Fetch(client, Get(server.Url(c.path)));
    if (c.accepted) {
      EXPECT_EQ(response.status, 200);
      EXPECT_EQ(response.body.size(), 1000u);
    } else {
      EXPECT_TRUE(response.IsTransportError());
      EXPECT_EQ(response.status, 0);
      EXPECT_TRUE(response.body.empty());
      EXPECT_THAT(response.error, HasSubstr("larger than 1000 bytes"));
    }
  }
}

// A client made without options has the documented limits (docs/architecture.md): connect
// timeout 5 s, total timeout 15 s, a body of at most 1 MiB, redirects delivered as they
// are; and the body limit and redirect policy act on real answers.
TEST_F(CurlHttpClientTest, DefaultsAreTheDocumentedOnes) {
  const CurlHttpClient::Options& defaults = defaultClient.Settings();
  EXPECT_EQ(defaults.connectTimeout, 5s);
  EXPECT_EQ(defaults.totalTimeout, 15s);
  EXPECT_EQ(defaults.maxBodyBytes, 1024u * 1024);
  EXPECT_EQ(defaults.maxRedirects, 0);
  EXPECT_EQ(defaults.maxHostConnections, 4);
  struct Case {
    std::string path;
    int status;  // 0: a transport error
    std::size_t bodyBytes;
  };
  const Case cases[] = {
      {"/bytes/1048576", 200, 1048576}, {"/bytes/1048577", 0, 0}, {"/chunked/1048576", 200, 1048576},
      {"/chunked/1048577", 0, 0},       {"/redirect", 302, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Response response = Fetch(server.Url(c.path));
    EXPECT_EQ(response.status, c.status) << response.error;
    EXPECT_EQ(response.IsTransportError(), c.status == 0);
    if (c.status == 200) {
      EXPECT_EQ(response.body.size(), c.bodyBytes);
    } else if (c.status == 0) {
      EXPECT_THAT(response.error, HasSubstr("larger than 1048576 bytes"));
    }
  }
}

TEST_F(CurlHttpClientTest, RedirectsAreDeliveredOrFollowedUpToTheLimit) {
  const Response notFollowed = Fetch(server.Url("/redirect"));
  EXPECT_EQ(notFollowed.status, 302);
  EXPECT_FALSE(notFollowed.IsHttpError());

  CurlHttpClient::Options options;
  options.maxRedirects = 2;
  CurlHttpClient following(options);
  const Response followed = Fetch(following, Get(server.Url("/redirect")));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "hello world");
  const Response loop = Fetch(following, Get(server.Url("/loop")));
  EXPECT_TRUE(loop.IsTransportError());
}

TEST_F(CurlHttpClientTest, RequestsRefusedBeforeAnyConnectionArriveThroughPoll) {
  struct Case {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  const std::vector<Case> cases = {
      {"ftp://127.0.0.1/file", {}},
      {"file:///etc/hostname", {}},
      {"not a url", {}},
      {server.Url("/hello"), {{"X-Bad", "a\r\nInjected: 1"}}},
      {server.Url("/hello"), {{"", "empty name"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Request request = Get(c.url);
    request.headers = c.headers;
    int calls = 0;
    auto pending = defaultClient.Send(request, [&](const Response&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(defaultClient.Pending(), 1u);
    ASSERT_TRUE(PollUntil(defaultClient, [&] { return pending->IsDone(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pending->Result().IsTransportError());
    EXPECT_FALSE(pending->Result().error.empty());
    EXPECT_EQ(defaultClient.Pending(), 0u);
  }
}

TEST_F(CurlHttpClientTest, TwoRequestsInFlightCompleteInTheOrderTheyFinish) {
  std::vector<std::string> completed;
  auto slow = defaultClient.Send(Get(server.Url("/slow")), [&](const Response& r) { completed.push_back(r.body); });
  auto fast = defaultClient.Send(Get(server.Url("/fast")), [&](const Response& r) { completed.push_back(r.body); });
  EXPECT_EQ(defaultClient.Pending(), 2u);

  ASSERT_TRUE(PollUntil(defaultClient, [&] { return fast->IsDone(); }));
  EXPECT_EQ(completed, std::vector<std::string>{"fast"});
  EXPECT_FALSE(slow->IsDone());
  EXPECT_EQ(defaultClient.Pending(), 1u);

  server.SlowGate().Open();
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return slow->IsDone(); }));
  EXPECT_EQ(completed, (std::vector<std::string>{"fast", "slow"}));
  EXPECT_EQ(slow->Result().status, 200);
  EXPECT_EQ(defaultClient.Pending(), 0u);
}

TEST_F(CurlHttpClientTest, IdenticalGetsInFlightShareOneTransferAndEachGetsTheReply) {
  std::vector<std::string> completed;
  auto note = [&completed](std::string who) {
    return [&completed, who](const Response& r) { completed.push_back(who + ":" + r.body); };
  };
  auto first = defaultClient.Send(Get(server.Url("/slow")), note("first"));
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return server.SlowGate().Arrived() == 1; }));
  auto second = defaultClient.Send(Get(server.Url("/slow")), note("second"));
  auto third = defaultClient.Send(Get(server.Url("/slow")), note("third"));
  // Not the same request: another header, or not a GET.
  Request withHeader = Get(server.Url("/slow"));
  withHeader.headers = {{"X-Test", "1"}};
  auto other = defaultClient.Send(withHeader, note("header"));
  Request head = Get(server.Url("/slow"));
  head.method = "HEAD";
  auto notGet = defaultClient.Send(head);
  EXPECT_EQ(defaultClient.Pending(), 5u);
  EXPECT_EQ(defaultClient.Transfers(), 3u);
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return server.SlowGate().Arrived() == 3; }));

  server.SlowGate().Open();
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return defaultClient.Pending() == 0; }));
  EXPECT_EQ(server.SlowGate().Arrived(), 3);
  for (const auto& pending : {first, second, third, other}) {
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(pending->Result().status, 200);
    EXPECT_EQ(pending->Result().body, "slow");
  }
  EXPECT_EQ(notGet->Result().status, 200);
  // The three shared replies arrive together and in the order they were sent.
  auto at = [&completed](const std::string& entry) { return std::find(completed.begin(), completed.end(), entry); };
  ASSERT_EQ(completed.size(), 4u);
  EXPECT_EQ(at("second:slow"), at("first:slow") + 1);
  EXPECT_EQ(at("third:slow"), at("first:slow") + 2);

  // Once it has ended, the same GET is a transfer of its own again.
  EXPECT_EQ(Fetch(server.Url("/slow")).body, "slow");
  EXPECT_EQ(server.SlowGate().Arrived(), 4);
}

TEST_F(CurlHttpClientTest, RequestsSharingATransferEndWithItWhenTheClientGoes) {
  auto client = std::make_unique<CurlHttpClient>();
  int calls = 0;
  auto first = client->Send(Get(server.Url("/slow")), [&](const Response&) { ++calls; });
  auto second = client->Send(Get(server.Url("/slow")), [&](const Response&) { ++calls; });
  EXPECT_EQ(client->Transfers(), 1u);
  client.reset();
  EXPECT_EQ(calls, 0);
  for (const auto& pending : {first, second}) {
    EXPECT_TRUE(pending->IsDone());
    EXPECT_TRUE(pending->Result().IsTransportError());
  }
}

TEST_F(CurlHttpClientTest, SequentialRequestsReuseOneConnection) {
  // The server answers with the client's source port: one port means one connection.
  std::vector<std::string> ports;
  for (int i = 0; i < 4; ++i) {
    const Response response = Fetch(server.Url("/port"));
    ASSERT_EQ(response.status, 200);
    ports.push_back(response.body);
  }
  EXPECT_THAT(ports, ::testing::Each(ports.front()));

  // A second client has its own connection cache and so a connection of its own.
  CurlHttpClient other;
  EXPECT_NE(Fetch(other, Get(server.Url("/port"))).body, ports.front());
}

TEST_F(CurlHttpClientTest, ABurstToOneHostSharesAFewConnections) {
  // Twelve requests sent at once, as a new dashboard's tiles ask the car: every one is
  // answered, over no more connections (source ports) than the cap. Each of the four
  // may carry any share of the twelve; the server closes none of them.
  // The queries make them twelve different requests, each a transfer of its own.
  std::vector<std::shared_ptr<PendingRequest>> burst;
  for (int i = 0; i < 12; ++i) burst.push_back(defaultClient.Send(Get(server.Url("/port?tile=" + std::to_string(i)))));
  EXPECT_EQ(defaultClient.Transfers(), 12u);
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return defaultClient.Pending() == 0; }));
  std::set<std::string> ports;
  for (const auto& pending : burst) {
    ASSERT_EQ(pending->Result().status, 200) << pending->Result().error;
    ports.insert(pending->Result().body);
  }
  EXPECT_LE(ports.size(), static_cast<std::size_t>(defaultClient.Settings().maxHostConnections));
}

// libcurl is opened at run time: the real one binds every function, a library that is not
// there or is not libcurl says so (the client then fails its transfers with that line).
TEST(CurlLoading, TheRealLibraryBindsAndOthersSayWhyNot) {
  struct Case {
    const char* sharedObject;
    const char* problem;  // empty: usable
  };
  const Case cases[] = {{"libcurl.so.4", ""},
                        {"libvornik-no-such-library.so.9", "cannot load libvornik-no-such-library.so.9: "},
                        {"libz.so.1", "libz.so.1 has no curl_global_init"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sharedObject);
    const auto loaded = LoadCurlLibrary(c.sharedObject);
    if (std::string(c.problem).empty()) {
      ASSERT_TRUE(loaded.Ok()) << loaded.Error().message;
      EXPECT_NE(loaded->multiInfoRead, nullptr);
      EXPECT_STREQ(loaded->easyStrerror(CURLE_OK), "No error");
    } else {
      ASSERT_FALSE(loaded.Ok());
      EXPECT_EQ(loaded.Error().message.rfind(c.problem, 0), 0u) << loaded.Error().message;
    }
  }
}

TEST_F(CurlHttpClientTest, PollReturnsWhileATransferIsStillWaiting) {
  auto pending = defaultClient.Send(Get(server.Url("/slow")));
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return server.SlowGate().Arrived() == 1; }));
  for (int frame = 0; frame < 50; ++frame) {
    defaultClient.Poll();
    ASSERT_FALSE(pending->IsDone()) << "frame " << frame;
    ASSERT_EQ(defaultClient.Pending(), 1u);
  }
  server.SlowGate().Open();
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return pending->IsDone(); }));
  EXPECT_EQ(pending->Result().body, "slow");
}

TEST_F(CurlHttpClientTest, CallbackRunsInsidePollOnTheCallingThread) {
  int calls = 0;
  std::thread::id callbackThread;
  bool doneSeenInCallback = false;
  std::shared_ptr<PendingRequest> pending;
  pending = defaultClient.Send(Get(server.Url("/hello")), [&](const Response& response) {
    ++calls;
    callbackThread = std::this_thread::get_id();
    doneSeenInCallback = pending->IsDone() && response.body == "hello world";
  });
  EXPECT_EQ(calls, 0);
  std::this_thread::sleep_for(100ms);  // the server has answered by now; nothing may run without Poll
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(pending->IsDone());

  ASSERT_TRUE(PollUntil(defaultClient, [&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_TRUE(doneSeenInCallback);
  for (int i = 0; i < 5; ++i) defaultClient.Poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(CurlHttpClientTest, CallbackMaySendTheNextRequest) {
  std::vector<std::string> bodies;
  defaultClient.Send(Get(server.Url("/hello")), [&](const Response& first) {
    bodies.push_back(first.body);
    defaultClient.Send(Get(server.Url("/fast")), [&](const Response& second) { bodies.push_back(second.body); });
  });
  ASSERT_TRUE(PollUntil(defaultClient, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies, (std::vector<std::string>{"hello world", "fast"}));
  EXPECT_EQ(defaultClient.Pending(), 0u);
}

TEST_F(CurlHttpClientTest, DestroyingTheClientEndsTransfersInFlightWithoutCallbacks) {
  auto client = std::make_unique<CurlHttpClient>();
  int calls = 0;
  auto slow = client->Send(Get(server.Url("/slow")), [&](const Response&) { ++calls; });
  ASSERT_TRUE(PollUntil(*client, [&] { return server.SlowGate().Arrived() == 1; }));
  Request refused = Get(server.Url("/hello"));
  refused.headers = {{"X-Bad", "a\nb"}};
  auto early = client->Send(refused, [&](const Response&) { ++calls; });
  client.reset();
  EXPECT_EQ(calls, 0);
  for (const auto& pending : {slow, early}) {
    EXPECT_TRUE(pending->IsDone());
    EXPECT_TRUE(pending->Result().IsTransportError());
  }
}

}  // namespace
}  // namespace vornik::http
