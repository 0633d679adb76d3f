#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/Settings.h"
#include "platform/log/Log.h"

namespace vornik::app {

// Where the debug log goes in a run of the app:
//
//   sink                                  | lines
//   --------------------------------------|------------------------------------------------
//   $XDG_STATE_HOME/vornik/vornik.log     | every line; moved to vornik.log.1 at 1 MiB
//   the --log-file given                  | every line, appended
//   standard error                        | warnings and errors; every line with --verbose
//
// Scripts and tests read every line through their own capture, whatever goes to the console.
class AppLog {
 public:
  static constexpr std::uintmax_t RotateBytes = 1024 * 1024;

  // Throws StartFailure when the --log-file cannot be opened. The state folder's log is a
  // convenience: when it cannot be kept, the run goes on and WarnOfWhatIsNotKept says so.
  explicit AppLog(const Settings& settings);
  ~AppLog();
  AppLog(const AppLog&) = delete;
  AppLog& operator=(const AppLog&) = delete;

  // $XDG_STATE_HOME/vornik/vornik.log (or under ~/.local/state); empty without a home.
  static std::filesystem::path StateLogFile();

  // Writes the warning of a state-folder log that cannot be kept. The app calls it once
  // its start has succeeded, so that a start that fails (a home that cannot be written)
  // says only its one line.
  void WarnOfWhatIsNotKept() const;

 private:
  std::vector<Log::SinkId> sinks_;
  std::string notKept_;
};

}  // namespace vornik::app
