#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "cloud/server/HttpServer.h"
#include "cloud/server/MetricsRegistry.h"

namespace vornik::cloud {

// The routes for those who run the server, in front of the service's own:
//
//   | request          | answer                                                           |
//   |------------------|------------------------------------------------------------------|
//   | GET /metrics     | the metrics (text/plain; version=0.0.4) where this listener      |
//   |                  | serves them, else passed on                                      |
//   | GET /v1/health   | while draining: 503 `draining` at once, so that a balancer takes |
//   |                  | the instance out; else passed on                                 |
//   | anything else    | passed on (`next`); 404 without one (the metrics listener)       |
class OperatorRoutes {
 public:
  OperatorRoutes(const MetricsRegistry& metrics, bool serveMetrics, RequestHandler next);

  void Handle(std::shared_ptr<const IncomingRequest> request, Responder respond);
  // Health answers 503 `draining` from now on; safe from any thread.
  void BeginDrain() { draining_ = true; }
  bool Draining() const { return draining_.load(); }

  // Whether a path is a route the server knows, so the metrics may name it.
  static bool IsKnownRoute(std::string_view method, std::string_view path);
  static ApiResponse MetricsAnswer(const MetricsRegistry& metrics);
  static ApiResponse DrainingHealth();

 private:
  const MetricsRegistry& metrics_;
  const bool serveMetrics_;
  RequestHandler next_;
  std::atomic<bool> draining_{false};
};

}  // namespace vornik::cloud
