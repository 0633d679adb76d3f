#pragma once

#include <memory>
#include <string>

#include "platform/location/LocationService.h"

namespace vornik::location {

struct GeoClueOptions {
  // The D-Bus address to find GeoClue on; empty for the system bus.
  std::string busAddress;
  // The desktop id GeoClue shows the user and checks its permissions against.
  std::string desktopId = "vornik";
  // How long the bus may take to answer whether GeoClue is there.
  int probeTimeoutMs = 3000;
};

// The Linux desktop's location service, GeoClue2, through libgeoclue's D-Bus proxies.
// Nothing blocks: construction begins asking the bus whether GeoClue answers (until the
// answer arrives, and when it is no, the service counts as not enabled), Start begins a
// client session, and Poll, once per frame, iterates the service's own GLib context, in
// which every answer arrives. Statuses follow GeoClueSession's table.
class GeoClueLocationService final : public LocationService {
 public:
  explicit GeoClueLocationService(GeoClueOptions options = {});
  ~GeoClueLocationService() override;
  GeoClueLocationService(const GeoClueLocationService&) = delete;
  GeoClueLocationService& operator=(const GeoClueLocationService&) = delete;

  bool IsEnabledByUser() const override;
  void Start() override;
  LocationServiceStatus Status() const override;
  LocationFix LastFix() const override;
  void Stop() override;
  void Poll() override;

  // Whether the bus has answered the question of construction (either way).
  bool ProbeDone() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vornik::location
