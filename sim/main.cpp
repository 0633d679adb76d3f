// vornik-sim: a demo car on loopback, so the app runs offline with live-looking data.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "platform/log/Log.h"
#include "sim/SimServer.h"

namespace {

// SIGINT and SIGTERM are taken by a waiting thread that stops the server; a signal
// handler could not do that safely.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  vornik::sim::SimOptions options;
  CLI::App app{"vornik-sim: a demo car serving the car-data document and a fuel-station page on loopback"};
  app.add_option("--listen", options.listen, "address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--seed", options.seed, "seed of the simulated drive")->capture_default_str();
  app.add_flag("--frozen", options.frozen,
               "always serve the start reading (fuel 450, speed 87, position 48:11, temperature 21, "
               "km 86033, average speed 64) and the stations' start prices");
  CLI11_PARSE(app, argc, argv);

  const sigset_t signals = BlockStopSignals();
  vornik::AddStderrSink();
  vornik::sim::SimServer server(options);
  const int port = server.Bind();
  if (port < 0) {
    std::cerr << "vornik-sim: cannot listen on " << options.listen << ":" << options.port << "\n";
    return 1;
  }
  // The first line on stdout tells scripts and tests where the car is.
  std::cout << "vornik-sim listening on http://" << options.listen << ":" << port << std::endl;

  std::thread([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  }).detach();
  return server.Serve() ? 0 : 1;
}
