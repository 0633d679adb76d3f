/*
 * Opens the sinks the debug log writes to for one run and removes them again when the AppLog goes.
 * Standard error comes first, then the --log-file, whose failure ends the start, then the state
 * folder's log, whose failure is only remembered until WarnOfWhatIsNotKept is called.
 */
#include "app/AppLog.h"

#include "app/StartFailure.h"
#include "common/UserFolders.h"
#include "platform/files/PrivateFiles.h"

namespace vornik::app {

std::filesystem::path AppLog::StateLogFile() {
  const auto folder = UserFolderPath(UserFolder::State);
  return folder ? *folder / "vornik.log" : std::filesystem::path();
}

namespace {

// The rotating sink of the state log at `file`.
Expected<Log::SinkId> KeepStateLog(const std::filesystem::path& file) {
  if (file.empty()) return Fail("there is no home folder");
  TRY(files::CreatePrivateFolders(file.parent_path()));
  return AddRotatingFileSink(file.string(), AppLog::RotateBytes);
}

}  // namespace

AppLog::AppLog(const Settings& settings) {
  sinks_.push_back(AddStderrSink(settings.verbose ? LogLevel::Debug : LogLevel::Warning));
  if (!settings.logFile.empty()) {
    const auto file = AddFileSink(settings.logFile);
    if (!file) {
      // A constructor that throws gets no destructor call, so the sink already added is taken out
      // here; otherwise it would stay registered with no owner.
      for (Log::SinkId id : sinks_) Log::RemoveSink(id);
      throw StartFailure("--log-file " + settings.logFile + " cannot be opened: " + file.Error().message);
    }
    sinks_.push_back(*file);
  }
  const std::filesystem::path stateLog = StateLogFile();
  if (const auto state = KeepStateLog(stateLog)) {
    sinks_.push_back(*state);
  } else {
    notKept_ = "warning: the debug log is not kept in " + stateLog.string() + ": " + state.Error().message;
  }
}

void AppLog::WarnOfWhatIsNotKept() const {
  if (!notKept_.empty()) Log::Warning(notKept_);
}

AppLog::~AppLog() {
  for (Log::SinkId id : sinks_) Log::RemoveSink(id);
}

}  // namespace vornik::app
