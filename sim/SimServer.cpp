#include "sim/SimServer.h"

#include <httplib.h>

#include <string>

#include "platform/log/Log.h"
#include "sim/CarDataRoute.h"
#include "sim/StationListRoute.h"

namespace vornik::sim {
namespace {

void LogRequest(const httplib::Request& request, const httplib::Response& response) {
  std::string path = request.path.substr(0, 200);
  for (char& c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';  // keep it one line
  }
  Log::Write(request.remote_addr + " " + request.method + " " + path + " " + std::to_string(response.status) + " " +
             std::to_string(response.body.size()) + " bytes");
}

}  // namespace

SimServer::SimServer(const SimOptions& options)
    : options_(options),
      server_(std::make_unique<httplib::Server>()),
      carData_(std::make_unique<CarDataRoute>(options.seed, options.frozen)),
      stationList_(std::make_unique<StationListRoute>(options.seed, options.frozen)) {
  server_->set_tcp_nodelay(true);
  // The library's default sets SO_REUSEPORT, with which a second demo car on a taken port
  // would share it; SO_REUSEADDR alone still lets a restart take a port in TIME_WAIT.
  server_->set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_payload_max_length(4096);  // the routes take no body
  server_->set_read_timeout(5, 0);
  server_->set_write_timeout(5, 0);
  // Short, because stopping the server waits for idle keep-alive connections.
  server_->set_keep_alive_timeout(2);
  server_->set_logger(LogRequest);
  server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) response.set_content(std::to_string(response.status) + "\n", "text/plain");
  });
  carData_->Register(*server_);
  stationList_->Register(*server_);
}

SimServer::~SimServer() = default;

int SimServer::Bind() {
  if (options_.port == 0) return server_->bind_to_any_port(options_.listen);
  return server_->bind_to_port(options_.listen, options_.port) ? options_.port : -1;
}

bool SimServer::Serve() { return server_->listen_after_bind(); }

void SimServer::Stop() { server_->stop(); }

}  // namespace vornik::sim
