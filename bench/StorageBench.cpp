// The preferences file and the sealed credential file: one change written atomically
// (temporary file, fsync, rename, fsync of the folder), and a start-up read.
// The folder is $VORNIK_BENCH_DIR when set (to measure a particular disk), else the
// system's temp folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/JsonFilePreferences.h"

namespace {

namespace fs = std::filesystem;
using namespace vornik::storage;

class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("VORNIK_BENCH_DIR");
    std::random_device random;
    path_ = fs::path(base != nullptr ? base : fs::temp_directory_path().c_str()) /
            ("vornik-storage-bench-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~BenchFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The values the sign-in screen keeps.
void FillAsTheApp(JsonFilePreferences& preferences) {
  (void)preferences.SetInt("agb", 1);
  (void)preferences.SetInt("dsgvo", 1);
  (void)preferences.SetInt("rem", 1);
  (void)preferences.SetString("mail", "anna.beispiel@example.de");
}

// One toggle change: what the sign-in screen does when a toggle moves.
void BM_PreferencesWrite(benchmark::State& state) {
  BenchFolder folder;
  JsonFilePreferences preferences(folder.Path() / "preferences.json");
  FillAsTheApp(preferences);
  int value = 0;
  for (auto _ : state) {
    const auto written = preferences.SetInt("agb", value ^= 1);
    if (!written) state.SkipWithError(written.Error().message.c_str());
  }
}
BENCHMARK(BM_PreferencesWrite)->Unit(benchmark::kMicrosecond);

void BM_PreferencesRead(benchmark::State& state) {
  BenchFolder folder;
  {
    JsonFilePreferences preferences(folder.Path() / "preferences.json");
    FillAsTheApp(preferences);
  }
  for (auto _ : state) {
    JsonFilePreferences preferences(folder.Path() / "preferences.json");
    benchmark::DoNotOptimize(preferences.GetInt("agb"));
  }
}
BENCHMARK(BM_PreferencesRead)->Unit(benchmark::kMicrosecond);

// The password kept after a sign-in: open, seal with a fresh nonce, replace the file.
void BM_SealedCredentialWrite(benchmark::State& state) {
  BenchFolder folder;
  EncryptedFileCredentialStore store(folder.Path());
  (void)store.Set("password", "first-password");
  for (auto _ : state) {
    const auto kept = store.Set("password", "Gehe1m!Passwort");
    if (!kept) state.SkipWithError(kept.Error().message.c_str());
  }
}
BENCHMARK(BM_SealedCredentialWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
