#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/storage/PrivateFiles.h"

namespace vornik {

std::mutex& Log::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Log::Entry>& Log::Sinks() {
  static std::vector<Entry> sinks;
  return sinks;
}

Log::SinkId& Log::NextId() {
  static SinkId next = 1;
  return next;
}

void Log::Write(std::string_view line) {
  std::lock_guard lock(Mutex());
  for (const auto& entry : Sinks()) {
    entry.sink(line);
  }
}

Log::SinkId Log::AddSink(Sink sink) {
  std::lock_guard lock(Mutex());
  SinkId id = NextId()++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(SinkId id) {
  std::lock_guard lock(Mutex());
  auto& sinks = Sinks();
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const Entry& e) { return e.id == id; }),
              sinks.end());
}

Log::SinkId AddStderrSink() {
  return Log::AddSink([](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  });
}

Log::SinkId AddFileSink(const std::string& path) {
  // The debug log tells what the user did; like the user's other files it is theirs alone.
  std::string error;
  std::FILE* raw = storage::OpenPrivateStream(path, storage::OpenFor::Append, error);
  if (raw == nullptr) {
    return -1;
  }
  auto file = std::shared_ptr<std::FILE>(raw, [](std::FILE* f) { std::fclose(f); });
  return Log::AddSink([file](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file.get());
    std::fputc('\n', file.get());
    std::fflush(file.get());
  });
}

LogCapture::LogCapture()
    : id_(Log::AddSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
      })) {}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }

std::size_t LogCapture::Count(std::string_view line) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace vornik
