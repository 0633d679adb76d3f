// Encoding and decoding of the standard layout document.
#include <benchmark/benchmark.h>

#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"

namespace {

using namespace vornik::dashboard;

void BM_EncodeStandardLayout(benchmark::State& state) {
  CloudBox document = *ParseCloudBox(StandardLayout).document;
  for (auto _ : state) {
    std::string text = ToCompactJson(document);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodeStandardLayout);

// A dashboard's save: the columns built from its six tiles, then the text.
void BM_EncodeFromTiles(benchmark::State& state) {
  auto records = DecodeRecords(*ParseCloudBox(StandardLayout).document, IconRule::AsIs).records;
  for (auto _ : state) {
    CloudBox document;
    for (const auto& r : records)
      AppendTile(document, r->boxName, r->width, r->height, r->spritePath, r->boxData, r->type, r->color);
    std::string text = ToCompactJson(document);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodeFromTiles);

void BM_ParseStandardLayout(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = ParseCloudBox(StandardLayout);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseStandardLayout);

// Text to tile records: parse, validate, decode.
void BM_DecodeStandardLayout(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = ParseCloudBox(StandardLayout);
    auto records = DecodeRecords(*parsed.document, IconRule::AsIs);
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_DecodeStandardLayout);

}  // namespace

BENCHMARK_MAIN();
