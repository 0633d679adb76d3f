// The scan of a station-list page. The pages hold ten stations spread evenly through
// ordinary markup (links, pictures, scripts, tables), so the scan has to read every byte
// before the tenth city closes its row. Goal: 300 KB in at most 1 ms, linear in the size.
#include <benchmark/benchmark.h>

#include <string>

#include "vehicle/StationPageScan.h"

namespace {

using namespace vornik::vehicle;

std::string Station(int n) {
  const std::string k = std::to_string(n);
  return "<li class=\"fuel-station\"><div class=\"price-box\"><span class=\"price\">1.7" + k.substr(k.size() - 1) +
         "<sup>9</sup></span></div>\n<div class=\"fuel-station-location\">" + std::string(fuelName) + "Station " + k +
         "</span>" + std::string(fuelKMPref) + "\n          <span>" + k + ",4 km</span>\n        </div>" +
         std::string(fuelStreet) +
         "Hauptstra\xc3\x9f"
         "e " +
         k + "</div>" + std::string(CityPlace) + "85101 Lenting</div>" + "</div></li>\n";
}

// Everyday markup between the stations: about one tag every 20 bytes, as on real pages.
const std::string Filler =
    "<div class=\"ad-slot\"><a href=\"/werbung?id=4711&amp;pos=2\"><img src=\"/img/anzeige.png\" "
    "alt=\"Anzeige\" width=\"320\" height=\"50\"></a></div>\n<p class=\"hint\">Preise ohne Gew&auml;hr, "
    "Stand <time datetime=\"2024-05-01T12:00\">12:00</time> Uhr.</p>\n<table class=\"opening\"><tr><td>Mo-Fr"
    "</td><td>6-22 Uhr</td></tr><tr><td>Sa-So</td><td>8-20 Uhr</td></tr></table>\n<script>var s=1<2;</script>\n";

std::string Page(std::size_t bytes) {
  constexpr int stations = 10;
  std::string page = "<!DOCTYPE html><html lang=\"de\"><head><title>Tankstellen</title></head><body><ul>\n";
  const std::size_t gap = bytes / stations;
  for (int n = 0; n < stations; ++n) {
    const std::size_t until = gap * static_cast<std::size_t>(n + 1);
    while (page.size() + 700 < until) page += Filler;
    page += Station(n);
  }
  page += "</ul></body></html>\n";
  return page;
}

void BM_ScanStationPage(benchmark::State& state) {
  const std::string page = Page(static_cast<std::size_t>(state.range(0)));
  if (ScanStationPage(page).closedRows != MaxStations) {
    state.SkipWithError("the page does not hold ten stations");
    return;
  }
  for (auto _ : state) {
    StationScan scan = ScanStationPage(page);
    benchmark::DoNotOptimize(scan);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetComplexityN(static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ScanStationPage)
    ->Arg(30 * 1000)
    ->Arg(300 * 1000)
    ->Arg(3000 * 1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
