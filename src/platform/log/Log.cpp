/*
 * Passes each log line, on the calling thread, to the sinks attached at that moment, and supplies
 * sinks for standard error, plain files, size-limited files and memory. One process-wide mutex
 * guards the sink list and the id counter and stays held while sinks run, so lines reach a sink
 * one at a time and in the same order everywhere. A sink must therefore not write to the log or
 * add or remove sinks itself, as the mutex is not recursive.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/files/PrivateFiles.h"

namespace vornik {

// A function-local static is built on first use, so code running during static initialisation can
// already log; Sinks and NextId rely on the same.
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

void Log::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(Mutex());
  for (const auto& entry : Sinks()) {
    if (level >= entry.minimum) entry.sink(line);
  }
}

Log::SinkId Log::AddSink(Sink sink, LogLevel minimum) {
  std::lock_guard lock(Mutex());
  SinkId id = NextId()++;
  Sinks().push_back({id, std::move(sink), minimum});
  return id;
}

// An unknown id removes nothing. Since Write holds the same lock while it calls sinks, the removed
// sink is no longer running once this returns.
void Log::RemoveSink(SinkId id) {
  std::lock_guard lock(Mutex());
  auto& sinks = Sinks();
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const Entry& e) { return e.id == id; }), sinks.end());
}

Log::SinkId AddStderrSink(LogLevel minimum) {
  return Log::AddSink(
      [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
      },
      minimum);
}

Expected<Log::SinkId> AddFileSink(const std::string& path) {
  // The debug log tells what the user did; like the user's other files it is theirs alone.
  std::FILE* raw = TRY(files::OpenPrivateStream(path, files::OpenFor::Append));
  // std::function needs a copyable callable, so the handle is shared; the file closes when the
  // last copy of the sink goes.
  auto file = std::shared_ptr<std::FILE>(raw, [](std::FILE* f) { std::fclose(f); });
  return Log::AddSink([file](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), file.get());
    std::fputc('\n', file.get());
    std::fflush(file.get());
  });
}

namespace {

// The open log file and its size; the sink is called under the log's lock, so it needs
// none of its own.
class RotatingFile {
 public:
  RotatingFile(std::string path, std::uintmax_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}
  ~RotatingFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  Expected<void> Open(files::OpenFor mode) {
    file_ = TRY(files::OpenPrivateStream(path_, mode));
    std::error_code ignored;
    size_ = mode == files::OpenFor::Append ? std::filesystem::file_size(path_, ignored) : 0;
    // On an error file_size returns the largest uintmax_t, which must not be counted as a size.
    if (ignored) size_ = 0;
    return {};
  }

  void Write(std::string_view line) {
    const std::uintmax_t bytes = line.size() + 1;
    // With maxBytes 100 and size_ 95, a line of 4 characters plus its newline fits exactly, while
    // one of 5 rotates first. An empty file is never rotated, so a line longer than the limit is
    // still written whole.
    if (size_ > 0 && size_ + bytes > maxBytes_) Rotate();
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += bytes;
  }

 private:
  // Needs an open file: size_ is above zero only while file_ is open, and setting it to 0 here
  // keeps Write from coming back after a failed reopen.
  void Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::rename(path_, path_ + ".1", ignored);
    // When the new file cannot be made, the lines until the end of the run are lost
    // rather than the old file grown without bound.
    file_ = files::OpenPrivateStream(path_, files::OpenFor::Replace).ValueOr(nullptr);
    size_ = 0;
  }

  std::string path_;
  std::uintmax_t maxBytes_;
  std::FILE* file_ = nullptr;
  std::uintmax_t size_ = 0;
};

}  // namespace

Expected<Log::SinkId> AddRotatingFileSink(const std::string& path, std::uintmax_t maxBytes) {
  auto file = std::make_shared<RotatingFile>(path, maxBytes);
  TRY(file->Open(files::OpenFor::Append));
  return Log::AddSink([file](std::string_view line) { file->Write(line); });
}

// The sink may be called from another thread as soon as it is attached; id_ is declared last, so
// mutex_ and lines_ already exist by then.
LogCapture::LogCapture()
    : id_(Log::AddSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
      })) {}

// Detaches before the members are destroyed, as the sink holds a bare this.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Takes no lock itself, because Count locks mutex_.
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
