// The GeoClue service against real D-Bus: a private bus without GeoClue, a bus that is not
// there, and a stand-in GeoClue on a private bus made of libgeoclue's own skeletons.
#include <geoclue.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/location/GeoClueLocationService.h"
#include "platform/location/GLibContextPump.h"
#include "platform/log/Log.h"
#include "PrivateBus.h"
#include "support/CaseName.h"

namespace vornik::location {
namespace {

using Status = LocationServiceStatus;
constexpr const char* ClientPath = "/org/freedesktop/GeoClue2/Client/1";

// The step at which the stand-in refuses a session, if any.
enum class Refuse { Nothing, Client, Start };

// GeoClue's manager, one client and its locations, answering on a connection of their own
// whose calls are dispatched in `pump`.
class StandInGeoClue {
 public:
  StandInGeoClue(const std::string& address, Refuse refuse) : refuse_(refuse) {
    GLibContextPump::Scope scope(pump);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    if (connection_ == nullptr) return;
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.GeoClue2", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned != nullptr) g_variant_unref(owned);

    manager_ = gclue_manager_skeleton_new();
    g_signal_connect(manager_, "handle-get-client",
                     G_CALLBACK(+[](GClueManager* m, GDBusMethodInvocation* call, gpointer data) {
                       if (static_cast<StandInGeoClue*>(data)->refuse_ == Refuse::Client) {
                         g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.AccessDenied",
                                                                    "No clients for this app");
                       } else {
                         gclue_manager_complete_get_client(m, call, ClientPath);
                       }
                       return TRUE;
                     }),
                     this);
    Export(manager_, "/org/freedesktop/GeoClue2/Manager");

    client_ = gclue_client_skeleton_new();
    g_signal_connect(client_, "handle-start",
                     G_CALLBACK(+[](GClueClient* c, GDBusMethodInvocation* call, gpointer data) {
                       auto* self = static_cast<StandInGeoClue*>(data);
                       ++self->starts;
                       if (self->refuse_ == Refuse::Start) {
                         g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.AccessDenied",
                                                                    "Geolocation disabled for this app");
                       } else {
                         gclue_client_complete_start(c, call);
                       }
                       return TRUE;
                     }),
                     this);
    g_signal_connect(client_, "handle-stop",
                     G_CALLBACK(+[](GClueClient* c, GDBusMethodInvocation* call, gpointer data) {
                       ++static_cast<StandInGeoClue*>(data)->stops;
                       gclue_client_complete_stop(c, call);
                       return TRUE;
                     }),
                     this);
    Export(client_, ClientPath);
  }

  ~StandInGeoClue() {
    for (GObject* o : {G_OBJECT(manager_), G_OBJECT(client_), G_OBJECT(location_)}) {
      if (o != nullptr) {
        g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(o));
        g_object_unref(o);
      }
    }
    if (connection_ != nullptr) g_object_unref(connection_);
  }

  bool Ok() const { return connection_ != nullptr; }
  std::string DesktopId() const {
    return gclue_client_get_desktop_id(client_) ? gclue_client_get_desktop_id(client_) : "";
  }

  // Publishes a new location object and tells the client about it.
  void Locate(double lat, double lon, double altitude, double accuracy, guint64 seconds) {
    GLibContextPump::Scope scope(pump);
    if (location_ != nullptr) {
      g_dbus_interface_skeleton_unexport(G_DBUS_INTERFACE_SKELETON(location_));
      g_object_unref(location_);
    }
    location_ = gclue_location_skeleton_new();
    gclue_location_set_latitude(location_, lat);
    gclue_location_set_longitude(location_, lon);
    gclue_location_set_altitude(location_, altitude);
    gclue_location_set_accuracy(location_, accuracy);
    gclue_location_set_timestamp(location_, g_variant_new("(tt)", seconds, guint64{0}));
    const std::string path = "/org/freedesktop/GeoClue2/Location/" + std::to_string(++locations_);
    Export(location_, path.c_str());
    gclue_client_emit_location_updated(client_, "/", path.c_str());
  }

  GLibContextPump pump;
  int starts = 0;
  int stops = 0;

 private:
  void Export(gpointer skeleton, const char* path) {
    g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(skeleton), connection_, path, nullptr);
  }

  Refuse refuse_;
  GDBusConnection* connection_ = nullptr;
  GClueManager* manager_ = nullptr;
  GClueClient* client_ = nullptr;
  GClueLocation* location_ = nullptr;
  int locations_ = 0;
};

// Polls the service (and the stand-in) until the condition holds, or 60 s have passed: far
// past a D-Bus round trip on a busy machine, so only a service that never gets there fails.
bool PumpUntil(GeoClueLocationService& service, StandInGeoClue* standIn, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    service.Poll();
    if (standIn != nullptr) standIn->pump.Pump();
    g_usleep(500);
  }
  return true;
}

GeoClueOptions On(const std::string& address) {
  GeoClueOptions options;
  options.busAddress = address;
  return options;
}

TEST(GeoClueLocationService, BusWithoutGeoClueIsNotEnabled) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  GeoClueLocationService service(On(bus.Address()));
  EXPECT_FALSE(service.IsEnabledByUser());
  ASSERT_TRUE(PumpUntil(service, nullptr, [&] { return service.ProbeDone(); }));
  EXPECT_FALSE(service.IsEnabledByUser());
  service.Start();
  EXPECT_EQ(service.Status(), Status::Failed);
}

TEST(GeoClueLocationService, BusThatIsNotThereIsNotEnabled) {
  GeoClueLocationService service(On("unix:path=/nonexistent/vornik-test-bus"));
  ASSERT_TRUE(PumpUntil(service, nullptr, [&] { return service.ProbeDone(); }));
  EXPECT_FALSE(service.IsEnabledByUser());
  EXPECT_EQ(service.Status(), Status::Stopped);
}

TEST(GeoClueLocationService, SessionRunsFromStartThroughFixesToStop) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInGeoClue geoclue(bus.Address(), Refuse::Nothing);
  ASSERT_TRUE(geoclue.Ok());
  GeoClueLocationService service(On(bus.Address()));
  ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return service.ProbeDone(); }));
  ASSERT_TRUE(service.IsEnabledByUser());
  EXPECT_EQ(service.Status(), Status::Stopped);

  service.Start();
  EXPECT_EQ(service.Status(), Status::Initializing);
  ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return geoclue.starts == 1; }));
  EXPECT_EQ(service.Status(), Status::Initializing);  // started, no fix yet
  EXPECT_EQ(geoclue.DesktopId(), "vornik");

  geoclue.Locate(48.7665, 11.4258, -DBL_MAX, 25, 1700000000);
  ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return service.Status() == Status::Running; }));
  LocationFix fix = service.LastFix();
  EXPECT_FLOAT_EQ(fix.latitude, 48.7665f);
  EXPECT_FLOAT_EQ(fix.longitude, 11.4258f);
  EXPECT_EQ(fix.altitude, 0.0f);
  EXPECT_FLOAT_EQ(fix.horizontalAccuracy, 25.0f);
  EXPECT_DOUBLE_EQ(fix.timestamp, 1700000000.0);

  geoclue.Locate(52.52, 13.405, 34, 8, 1700000060);
  ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return service.LastFix().latitude == 52.52f; }));
  EXPECT_FLOAT_EQ(service.LastFix().altitude, 34.0f);

  service.Stop();
  EXPECT_EQ(service.Status(), Status::Stopped);
  ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return geoclue.stops == 1; }));
  geoclue.Locate(40, 3, 0, 5, 1700000120);  // too late: the session is over
  for (int i = 0; i < 50; ++i) {
    service.Poll();
    geoclue.pump.Pump();
    g_usleep(500);
  }
  EXPECT_EQ(service.Status(), Status::Stopped);
  EXPECT_FLOAT_EQ(service.LastFix().latitude, 52.52f);
}

struct RefusalCase {
  std::string name;
  Refuse refuse;
  int starts;  // Start calls that reach the stand-in
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class GeoClueRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A session refused at any step fails. The service then goes at once, its calls ended
// rather than waited for, and leaves nothing behind (the sanitizer build sees what a
// proxy's teardown leaves undone).
TEST_P(GeoClueRefusal, ARefusedSessionFails) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInGeoClue geoclue(bus.Address(), GetParam().refuse);
  ASSERT_TRUE(geoclue.Ok());
  LogCapture log;
  {
    GeoClueLocationService service(On(bus.Address()));
    ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return service.ProbeDone(); }));
    ASSERT_TRUE(service.IsEnabledByUser());
    service.Start();
    ASSERT_TRUE(PumpUntil(service, &geoclue, [&] { return service.Status() != Status::Initializing; }));
    EXPECT_EQ(service.Status(), Status::Failed);
    EXPECT_EQ(geoclue.starts, GetParam().starts);
  }
  EXPECT_FALSE(log.Contains("GeoClue: calls still pending at shutdown"));
}

INSTANTIATE_TEST_SUITE_P(Steps, GeoClueRefusal,
                         ::testing::Values(RefusalCase{"client_refused", Refuse::Client, 0},
                                           RefusalCase{"start_refused", Refuse::Start, 1}),
                         vornik::testing::ByName{});

// Destroyed with its calls still on the way: the cancelled calls report back before the
// service is gone (the sanitizer build would see a late callback).
TEST(GeoClueLocationService, DestroyedWhileCallsAreInFlight) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << bus.Failure();
  StandInGeoClue geoclue(bus.Address(), Refuse::Nothing);
  { GeoClueLocationService probing(On(bus.Address())); }
  auto service = std::make_unique<GeoClueLocationService>(On(bus.Address()));
  ASSERT_TRUE(PumpUntil(*service, &geoclue, [&] { return service->ProbeDone(); }));
  service->Start();
  service->Poll();
  service.reset();
  SUCCEED();
}

// A bus that takes the connection and never says a word (a stuck daemon): the service
// counts as not enabled meanwhile, and destroying it cancels the connect instead of
// waiting for the bus.
TEST(GeoClueLocationService, DestroyedWhileTheBusNeverAnswers) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vornik-mute-bus-" + std::to_string(getpid()));
  std::filesystem::remove(path);
  const int mute = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(mute, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(listen(mute, 4), 0);
  {
    GeoClueLocationService service(On("unix:path=" + path.string()));
    for (int frame = 0; frame < 20; ++frame) {
      service.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(service.ProbeDone());
    EXPECT_FALSE(service.IsEnabledByUser());
    service.Start();
    EXPECT_EQ(service.Status(), Status::Failed);
  }
  close(mute);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vornik::location
