#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "sim/CarSimulation.h"

namespace httplib {
class Server;
}

namespace vornik::sim {

// GET /zelvana: the demo car's car-data document. Each request first advances the
// simulation by the wall-clock time since the previous one (at most an hour, so a
// long idle spell stays cheap), unless the route is frozen, which always serves the
// start reading. Handlers of the server run on a thread pool, hence the lock.
class CarDataRoute {
 public:
  static constexpr const char* Path = "/zelvana";

  CarDataRoute(std::uint64_t seed, bool frozen);

  void Register(httplib::Server& server);
  std::string CurrentDocument();

 private:
  std::mutex mutex_;
  CarSimulation simulation_;
  bool frozen_;
  std::chrono::steady_clock::time_point lastStep_;
};

}  // namespace vornik::sim
