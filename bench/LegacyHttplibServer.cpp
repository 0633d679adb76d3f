// The server's previous HTTP front end, kept here only so that server_bench can measure it
// beside the event-driven one in the same run: cpp-httplib with a fixed pool of request
// threads (32 by default), each holding one kept-alive connection from its first request
// to its last, and the routes run on those threads. The routes, the service and the store
// are the real ones (HttpApi::Handle), so the two programs differ only in the front end.
// It is not installed and no test or program outside bench/ uses it.
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "cloud/CloudService.h"
#include "cloud/Limits.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/ServerOptions.h"
#include "cloud/ServiceLog.h"
#include "cloud/StoreFactory.h"

namespace {

using namespace vornik::cloud;
using Steady = std::chrono::steady_clock;

void Answer(HttpApi& api, const ServiceLog& log, const httplib::Request& request, httplib::Response& response) {
  const auto start = Steady::now();
  const std::string authorization = request.get_header_value("Authorization");
  const ApiResponse answer =
      api.Handle({request.method, request.path, request.body, authorization, request.remote_addr});
  response.status = answer.status;
  if (answer.retryAfterSeconds > 0) {
    response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
  }
  response.set_content(answer.body, "application/json");
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2fms",
                std::chrono::duration<double, std::milli>(Steady::now() - start).count());
  log("request " + LoggablePath(request.method) + " " + LoggablePath(request.path) + " " +
      std::to_string(answer.status) + " " + duration);
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseServerOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << parsed.message << "\n";
    return parsed.exitCode;
  }
  const ServerOptions& options = *parsed.options;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const ServiceLog log = StderrLog();
  auto store = OpenStore(ParseStoreLocation(options.database).Value(), options.store, log);
  if (!store) {
    std::cerr << "legacy server: " << store.Error().message << "\n";
    return 1;
  }
  SystemClock clock;
  CloudService service(**store, clock, options.service, log);
  HttpApi api(service);
  httplib::Server server;
  const auto threads = static_cast<std::size_t>(options.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(100000);
  server.set_keep_alive_timeout(5);
  server.set_payload_max_length(vornik::cloud::limits::RequestBodyMaxBytes);
  const auto route = [&](const httplib::Request& request, httplib::Response& response) {
    Answer(api, log, request, response);
  };
  server.Get(".*", route);
  server.Post(".*", route);
  const int port = server.bind_to_any_port(options.listen);
  if (port <= 0) {
    std::cerr << "legacy server: cannot listen\n";
    return 2;
  }
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });
  std::cout << "legacy-httplib-server listening on http://" << options.listen << ":" << port << std::endl;
  server.listen_after_bind();
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
