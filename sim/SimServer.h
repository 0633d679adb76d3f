#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace vornik::sim {

class CarDataRoute;
class StationListRoute;

struct SimOptions {
  std::string listen = "127.0.0.1";
  int port = 8471;  // 0 picks a free port
  std::uint64_t seed = 1;
  bool frozen = false;
};

// The demo car's HTTP server: its routes (one handler file per page), a log line per
// request on the debug log and small limits on what a request may carry. Unknown paths
// answer 404.
class SimServer {
 public:
  explicit SimServer(const SimOptions& options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Binds the listening socket; returns the port, or -1 when it cannot listen.
  int Bind();
  // Serves until Stop; returns false when serving failed.
  bool Serve();
  // Safe from another thread.
  void Stop();

 private:
  SimOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<CarDataRoute> carData_;
  std::unique_ptr<StationListRoute> stationList_;
};

}  // namespace vornik::sim
