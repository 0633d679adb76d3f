/*
 * Answers the station page over HTTP: each request is parsed into a StationQuery, and either the
 * parse error goes out with status 400 or StationList::Page renders the HTML for the seconds since
 * construction.
 */
#include "sim/StationListRoute.h"

#include <httplib.h>

namespace vornik::sim {
namespace {

// Null stands for an absent parameter; otherwise the result points to `holder`, which must outlive
// its use.
const std::string* Param(const httplib::Request& request, const char* key, std::string& holder) {
  if (!request.has_param(key)) return nullptr;
  holder = request.get_param_value(key);
  return &holder;
}

}  // namespace

StationListRoute::StationListRoute(std::uint64_t seed, bool frozen)
    : stations_(seed), frozen_(frozen), start_(std::chrono::steady_clock::now()) {}

void StationListRoute::Register(httplib::Server& server) {
  // The handler captures `this`, so the route must outlive the server's use of it.
  server.Get(Path, [this](const httplib::Request& request, httplib::Response& response) {
    std::string lat, lon, type, postcode, radius;
    const StationQueryParse parse =
        ParseStationQuery(Param(request, "lat", lat), Param(request, "lon", lon), Param(request, "spritsorte", type),
                          Param(request, "ort", postcode), Param(request, "r", radius));
    response.set_header("Cache-Control", "no-store");
    if (!parse.query) {
      response.status = 400;
      response.set_content(parse.error + "\n", "text/plain; charset=utf-8");
      return;
    }
    const double seconds =
        frozen_ ? 0.0 : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    response.set_content(stations_.Page(*parse.query, seconds), "text/html; charset=utf-8");
  });
}

}  // namespace vornik::sim
