#pragma once

#include <chrono>
#include <cstdint>

#include "sim/StationList.h"

namespace httplib {
class Server;
}

namespace vornik::sim {

// GET /tankstelle_liste?lat=..&lon=..&ort=..&spritsorte=..&r=..: the HTML list of the
// twelve fuel stations nearest the asked position. Prices drift with the wall-clock time
// since the car started, unless the route is frozen (prices at time 0). A query without a
// readable position answers 400.
class StationListRoute {
 public:
  static constexpr const char* Path = "/tankstelle_liste";

  StationListRoute(std::uint64_t seed, bool frozen);

  void Register(httplib::Server& server);

 private:
  StationList stations_;
  bool frozen_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace vornik::sim
