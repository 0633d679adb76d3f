/*
 * Serves the simulated car over HTTP, moving it forward only when a document is requested.
 * Stepping and rendering happen under one lock, so concurrent requests each get a consistent
 * reading.
 */
#include "sim/CarDataRoute.h"

#include <httplib.h>

#include <algorithm>

namespace vornik::sim {

CarDataRoute::CarDataRoute(std::uint64_t seed, bool frozen)
    : simulation_(seed), frozen_(frozen), lastStep_(std::chrono::steady_clock::now()) {}

void CarDataRoute::Register(httplib::Server& server) {
  // The handler keeps `this`, so the route must outlive the server's last request.
  server.Get(Path, [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(CurrentDocument(), "text/plain; charset=utf-8");
  });
}

std::string CarDataRoute::CurrentDocument() {
  std::lock_guard lock(mutex_);
  if (frozen_) return CarSimulation::Document(CarSimulation::StartReading());
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - lastStep_).count();
  lastStep_ = now;
  simulation_.Step(std::min(seconds, 3600.0));
  return simulation_.Document();
}

}  // namespace vornik::sim
