/*
 * Answers the metrics scrape and, while draining, the health check itself, and hands other
 * requests to next_. Handle takes one way out per request, so respond is either called here or
 * moved on, not both.
 */
#include "cloud/server/OperatorRoutes.h"

namespace vornik::cloud {

namespace {
constexpr std::string_view MetricsPath = "/metrics";
}  // namespace

OperatorRoutes::OperatorRoutes(const MetricsRegistry& metrics, bool serveMetrics, RequestHandler next)
    : metrics_(metrics), serveMetrics_(serveMetrics), next_(std::move(next)) {}

bool OperatorRoutes::IsKnownRoute(std::string_view method, std::string_view path) {
  // Counts GET /metrics as known even where this listener does not serve it, so the scrape gets
  // its own route label instead of "other".
  return HttpApi::WorkOf(method, path) != RouteWork::None || (method == "GET" && path == MetricsPath);
}

ApiResponse OperatorRoutes::MetricsAnswer(const MetricsRegistry& metrics) {
  ApiResponse answer{200, metrics.Render(), 0};
  answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
  return answer;
}

ApiResponse OperatorRoutes::DrainingHealth() {
  return {503,
          R"({"status":"draining","code":"draining",)"
          R"("message":"the server is stopping; send requests to another instance"})",
          0};
}

void OperatorRoutes::Handle(std::shared_ptr<const IncomingRequest> request, Responder respond) {
  if (request->method == "GET") {
    if (serveMetrics_ && request->path == MetricsPath) {
      return respond(MetricsAnswer(metrics_));
    }
    if (request->path == "/v1/health" && draining_.load()) {
      return respond(DrainingHealth());
    }
  }
  // Both arguments are moved away, so nothing may use them after this call.
  if (next_) {
    return next_(std::move(request), std::move(respond));
  }
  respond(ErrorResponse({404, "not_found", "no such route", 0}));
}

}  // namespace vornik::cloud
