#include <benchmark/benchmark.h>

#include <string>

#include "vehicle/CarDataParser.h"

namespace {

const std::string Example =
    "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033AverageSpeeed#06:64";

// One parse of the example car-data document; the goal is at most 1 us.
void BM_ParseCarDataExample(benchmark::State& state) {
  vornik::vehicle::CarValues values;
  for (auto _ : state) {
    auto parse = vornik::vehicle::ParseCarData(Example, values);
    benchmark::DoNotOptimize(parse);
  }
}
BENCHMARK(BM_ParseCarDataExample);

// The same document behind 4 KiB of other text, as an endpoint with a preamble would send.
void BM_ParseCarDataBehindNoise(benchmark::State& state) {
  const std::string body = std::string(4096, '#') + Example;
  vornik::vehicle::CarValues values;
  for (auto _ : state) {
    auto parse = vornik::vehicle::ParseCarData(body, values);
    benchmark::DoNotOptimize(parse);
  }
}
BENCHMARK(BM_ParseCarDataBehindNoise);

}  // namespace

BENCHMARK_MAIN();
