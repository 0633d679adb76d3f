// vornik-sim: a demo car on loopback, so the app runs offline with live-looking data.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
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

// Exit codes, the same in every program of the system.
constexpr int ExitFailure = 1;   // a failure while running
constexpr int ExitBadUsage = 2;  // bad settings or usage, a port in use

// A seed is a whole number that fits 64 bits; the argument library alone would wrap a
// negative or too large one around.
CLI::Validator SeedRange() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::string largest = "18446744073709551615";
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        const bool fits = text.size() < largest.size() || (text.size() == largest.size() && text <= largest);
        return digits && fits ? "" : "Value " + text + " not in range 0 to " + largest;
      },
      "in [0 - 18446744073709551615]");
}

}  // namespace

int main(int argc, char** argv) {
  vornik::sim::SimOptions options;
  CLI::App app{"vornik-sim: a demo car serving the car-data document and a fuel-station page on loopback",
               "vornik-sim"};
  app.option_defaults()->always_capture_default();
  app.add_option("--listen", options.listen, "address to listen on");
  app.add_option("--port", options.port, "port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
  app.add_option("--seed", options.seed, "seed of the simulated drive")->check(SeedRange());
  app.add_flag("--frozen", options.frozen,
               "always serve the start reading (fuel 450, speed 87, position 48:11, temperature 21, "
               "km 86033, average speed 64) and the stations' start prices");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << "vornik-sim: " << error.what() << " (see --help)\n";
    return ExitBadUsage;
  }

  const sigset_t signals = BlockStopSignals();
  vornik::AddStderrSink();
  vornik::sim::SimServer server(options);
  errno = 0;
  const int port = server.Bind();
  if (port < 0) {
    const int error = errno;
    std::cerr << "vornik-sim: cannot listen on " << options.listen << ":" << options.port << ": "
              << (error == EADDRINUSE ? "the port is in use by another program"
                  : error != 0        ? std::strerror(error)
                                      : "not an address of this machine")
              << "\n";
    return ExitBadUsage;
  }
  // The first line on stdout tells scripts and tests where the car is.
  std::cout << "vornik-sim listening on http://" << options.listen << ":" << port << std::endl;

  std::thread([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  }).detach();
  return server.Serve() ? 0 : ExitFailure;
}
