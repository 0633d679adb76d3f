// Fuel prices: the station list of the fuel-price site for the current position, read
// into the station rows of the fuel and e-fuel panels.
#include "dashboard/BoxManager.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"
#include "platform/Services.h"
#include "platform/ui/Runtime.h"
#include "vehicle/Endpoints.h"
#include "vehicle/FuelInfo.h"
#include "vehicle/GPSManager.h"
#include "vehicle/NumberFormat.h"

namespace vornik::dashboard {
namespace {

// A page larger than this is not written to the debug log whole; its size is.
constexpr std::size_t LoggedBodyLimit = 64 * 1024;

void Fill(const std::vector<vehicle::FuelInfo*>& rows, const vehicle::StationScan& scan) {
  for (std::size_t i = 0; i < rows.size() && i < scan.rows.size(); ++i) {
    vehicle::FuelInfo* row = rows[i];
    const vehicle::StationValues& values = scan.rows[i];
    if (values.price) row->SetPrice(std::string(*values.price));
    if (values.serviceName) row->SetServiceName(std::string(*values.serviceName));
    if (values.km) row->SetKm(std::string(*values.km));
    if (values.street) row->SetStreet(std::string(*values.street));
    if (values.city) row->SetCity(std::string(*values.city));
  }
}

}  // namespace

// The position is read once, now: a fix that arrives later does not change this request.
std::string BoxManager::FuelDataUrl() const {
  return GetRuntime().GetServices().settings.Get<vehicle::Endpoints>().fuelSite +
         "/tankstelle_liste?lat=" + vehicle::GeneralFloat(vehicle::GPSManager::latidude) +
         "&lon=" + vehicle::GeneralFloat(vehicle::GPSManager::longitude) + "&ort=85101&spritsorte=3&r=5";
}

void BoxManager::LoadFuelData() { StartRoutine(LoadFuelMap(FuelDataUrl())); }

// Only a 2xx answer is a station page: one with another status (an error, a redirect,
// which the client does not follow), or a transfer that failed before any status,
// changes no row. A page larger than the client reads says so in a line of its own.
ui::Routine BoxManager::LoadFuelMap(std::string url) {
  Log::Write("Web Request");
  http::HttpClient* client = GetRuntime().GetServices().http;
  if (client == nullptr) {
    Log::Write("No HTTP client; fuel prices not requested");
    co_return;
  }
  http::Request request;
  request.url = std::move(url);
  std::shared_ptr<http::PendingRequest> pending = client->Send(std::move(request));
  // Named, not written inside the co_await: see the closure rule in Routine.h.
  auto done = [pending] { return pending->IsDone(); };
  co_await ui::WaitUntil{done};
  Log::Write("Request Done");
  const http::Response& response = pending->Result();
  if (response.IsTransportError() || response.status < 200 || response.status >= 300) {
    Log::Write("Error in loading CarData");
    if (response.bodyOverLimit) Log::Write("Station page larger than 1 MiB; not read");
    co_return;
  }
  if (response.body.size() > LoggedBodyLimit) {
    Log::Write("Station page of " + std::to_string(response.body.size()) + " bytes");
  } else {
    Log::Write(response.body);
  }
  LoadWebsiteData(response.body);
}

void BoxManager::LoadWebsiteData(const std::string& html) {
  const vehicle::StationScan scan = vehicle::ScanStationPage(html);
  Fill(parts_.panels.allFuelInfos, scan);
  Fill(parts_.panels.allEFuelInfos, scan);
}

}  // namespace vornik::dashboard
