// vornik-server: the backend service over HTTP(S).
#include <httplib.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "cloud/CloudService.h"
#include "cloud/server/HttpApi.h"
#include "cloud/ServiceLog.h"
#include "cloud/server/ServerOptions.h"

namespace {

using namespace vornik::cloud;

std::unique_ptr<httplib::Server> MakeServer(const ServerOptions& options) {
  if (options.tlsCert.empty()) {
    return std::make_unique<httplib::Server>();
  }
  auto server = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("cannot load the TLS certificate or key");
  }
  return server;
}

// SIGTERM and SIGINT stop the server cleanly; they are blocked in every thread and
// taken by one waiting thread, so no handler state is needed.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

int Serve(const ServerOptions& options) {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const ServiceLog log = StderrLog();
  auto store = OpenStore(ParseStoreLocation(options.database), options.store, log);
  SystemClock clock;
  CloudService service(*store, clock, options.service, log);
  auto server = MakeServer(options);
  const auto threads = static_cast<std::size_t>(options.threads);
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(100000);
  server->set_keep_alive_timeout(5);
  HttpApi api(service, options.clientAddressHeader);
  api.Install(*server);

  int port = options.port;
  if (port == 0) {
    port = server->bind_to_any_port(options.listen);
  } else if (!server->bind_to_port(options.listen, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "vornik-server: cannot listen on " << options.listen << ":" << options.port << "\n";
    return 1;
  }
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server->stop();
  });
  const char* scheme = options.tlsCert.empty() ? "http" : "https";
  std::cout << "vornik-server listening on " << scheme << "://" << options.listen << ":" << port << std::endl;
  service.WriteLog("listening on " + options.listen + ":" + std::to_string(port));
  const bool clean = server->listen_after_bind();
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseServerOptions(argc, argv);
  if (!parsed.options) {
    if (!parsed.message.empty()) {
      std::cerr << parsed.message << "\n";
    }
    return parsed.exitCode;
  }
  try {
    return Serve(*parsed.options);
  } catch (const std::exception& failure) {
    std::cerr << "vornik-server: " << failure.what() << "\n";
    return 1;
  }
}
