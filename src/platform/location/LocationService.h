#pragma once

#include <string_view>

namespace vornik::location {

// The platform's name of the fine-location permission.
inline constexpr std::string_view FineLocationPermission = "android.permission.ACCESS_FINE_LOCATION";

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };

// One position fix as the location service reports it; the timestamp is in seconds since
// 1970.
struct LocationFix {
  float latitude = 0;
  float longitude = 0;
  float altitude = 0;
  float horizontalAccuracy = 0;
  double timestamp = 0;
};

// The platform's location service. Everything is non-blocking: Start only begins the
// work, and the answers arrive as the status and the last fix change between frames.
class LocationService {
 public:
  virtual ~LocationService() = default;

  // Whether the user has enabled the service (on the desktop: whether it answers at all).
  virtual bool IsEnabledByUser() const = 0;
  // Starts with the service's default accuracy and update distance.
  virtual void Start() = 0;
  virtual LocationServiceStatus Status() const = 0;
  virtual LocationFix LastFix() const = 0;
  virtual void Stop() = 0;
  // Advances the service's own work; the app calls it once per frame with the I/O.
  virtual void Poll() {}
};

// The platform's permission service.
class PermissionService {
 public:
  virtual ~PermissionService() = default;
  virtual bool HasUserAuthorizedPermission(std::string_view permission) const = 0;
  // Shows the platform's own request; the answer is not waited for.
  virtual void RequestUserPermission(std::string_view permission) = 0;
};

// The desktop grants every permission: GeoClue asks the user itself, through its agent.
class DesktopPermissionService final : public PermissionService {
 public:
  bool HasUserAuthorizedPermission(std::string_view) const override { return true; }
  void RequestUserPermission(std::string_view) override {}
};

// A location service the user has not enabled (`--location off`, or no GeoClue on the
// bus): it never starts.
class NotEnabledLocationService final : public LocationService {
 public:
  bool IsEnabledByUser() const override { return false; }
  void Start() override {}
  LocationServiceStatus Status() const override { return LocationServiceStatus::Stopped; }
  LocationFix LastFix() const override { return {}; }
  void Stop() override {}
};

}  // namespace vornik::location
