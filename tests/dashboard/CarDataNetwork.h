#pragma once

// Real HTTP on loopback for the car-data tests: a dashboard scene whose runtime has the
// real HTTP client, an in-test server for answers the demo car never gives, and a port
// on which nothing listens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dashboard/CarDataSchedule.h"
#include "dashboard/DashboardScene.h"
#include "platform/clock/WallClock.h"
#include "platform/http/CurlHttpClient.h"
#include "vehicle/Endpoints.h"

namespace vornik::dashboard::testing {

using namespace std::chrono_literals;

// The demo car's start reading, six keys in table order.
inline const std::string ExampleBody =
    "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033AverageSpeeed#06:64";

// An HTTP server on 127.0.0.1: "/zelvana" answers the example body, "/error" 503,
// "/slow" waits for Release() and answers a second body, "/reply" answers whatever
// SetReply() last set.
class CarServer {
 public:
  static constexpr const char* SlowBody =
      "FuelAmount#01:100CurrentSpeed#02:10GPSLocation#03:1:2    Temperature#04:-5KMOverall#05:00042AverageSpeeed#06:33";
  CarServer() {
    server_.Get("/zelvana",
                [](const httplib::Request&, httplib::Response& res) { res.set_content(ExampleBody, "text/plain"); });
    server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("FuelAmount#01:999", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++arrived_;
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content(SlowBody, "text/plain");
    });
    server_.Get("/reply", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(reply_, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~CarServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  CarServer(const CarServer&) = delete;
  CarServer& operator=(const CarServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  int Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  void SetReply(std::string body) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(body);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int arrived_ = 0;
  std::string reply_;
};

// A loopback port that was free a moment ago and on which nothing listens.
inline int UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// The real client, counting what the dashboard sends to the car-data path.
class CountingHttpClient final : public http::HttpClient {
 public:
  std::shared_ptr<http::PendingRequest> Send(http::Request request, Completion onDone = {}) override {
    if (request.url.ends_with("/zelvana")) ++carDataRequests_;
    return client_.Send(std::move(request), std::move(onDone));
  }
  void Poll() override { client_.Poll(); }
  std::size_t Pending() const override { return client_.Pending(); }
  int CarDataRequests() const { return carDataRequests_; }

 private:
  http::CurlHttpClient client_;
  int carDataRequests_ = 0;
};

// A scene whose runtime has a real HTTP client, polled every frame, and a wall clock the
// test sets.
struct NetworkScene : DashboardScene {
  CountingHttpClient client;
  ManualWallClock clock{{14, 5, 12}};
  explicit NetworkScene(std::string carDataBase, float carDataInterval = 0) {
    runtime.GetServices().http = &client;
    // The demo car serves the fuel-price page too.
    runtime.GetServices().settings.Edit<vehicle::Endpoints>().fuelSite = carDataBase;
    runtime.GetServices().settings.Edit<vehicle::Endpoints>().carData = std::move(carDataBase);
    runtime.GetServices().wallClock = &clock;
    runtime.GetServices().settings.Provide(dashboard::CarDataSchedule{carDataInterval});
    runtime.AddPoller([this] { client.Poll(); });
  }
  // Steps frames until no transfer and no routine is left (bounded by wall time).
  bool Settle() {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      runtime.Step(1.0f / 60);
      if (client.Pending() == 0 && runtime.RoutineCount() == 0) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Waits in real time, with the frame clock standing still, until every transfer has
  // ended, then steps one frame so that the waiting routines take the replies up.
  bool WaitIdle() {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client.Pending() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      runtime.PollIo();
      std::this_thread::sleep_for(1ms);
    }
    runtime.Step(1.0f / 60);
    return true;
  }
};

}  // namespace vornik::dashboard::testing
