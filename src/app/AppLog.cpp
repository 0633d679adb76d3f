#include "app/AppLog.h"

#include "app/StartFailure.h"
#include "platform/storage/PrivateFiles.h"
#include "platform/storage/UserFolders.h"

namespace vornik::app {

std::filesystem::path AppLog::StateLogFile() {
  std::string error;
  std::filesystem::path folder = storage::UserFolderPath(storage::UserFolder::State, error);
  return folder.empty() ? folder : folder / "vornik.log";
}

AppLog::AppLog(const Settings& settings) {
  sinks_.push_back(AddStderrSink(settings.verbose ? LogLevel::Debug : LogLevel::Warning));
  if (!settings.logFile.empty()) {
    std::string error;
    Log::SinkId file = AddFileSink(settings.logFile, error);
    if (file < 0) {
      for (Log::SinkId id : sinks_) Log::RemoveSink(id);
      throw StartFailure("--log-file " + settings.logFile + " cannot be opened: " + error);
    }
    sinks_.push_back(file);
  }
  const std::filesystem::path stateLog = StateLogFile();
  std::string error = stateLog.empty() ? "there is no home folder" : storage::CreatePrivateFolders(stateLog.parent_path());
  if (error.empty()) {
    Log::SinkId state = AddRotatingFileSink(stateLog.string(), RotateBytes, error);
    if (state >= 0) sinks_.push_back(state);
  }
  if (!error.empty()) notKept_ = "warning: the debug log is not kept in " + stateLog.string() + ": " + error;
}

void AppLog::WarnOfWhatIsNotKept() const {
  if (!notKept_.empty()) Log::Warning(notKept_);
}

AppLog::~AppLog() {
  for (Log::SinkId id : sinks_) Log::RemoveSink(id);
}

}  // namespace vornik::app
