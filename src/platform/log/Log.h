#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/Expected.h"

namespace vornik {

// How much a line matters: most are debug lines that tell what happened; a warning or an
// error is something the user should hear of (a setting or a file that is not as it
// should be, a picture or a screenshot that could not be made).
enum class LogLevel { Debug, Warning, Error };

// The debug log: plain text lines handed to every attached sink whose minimum level the
// line reaches. It is the one process-wide service of the system; every subsystem writes
// to it, and the app decides where the lines go (stderr, files, a capture in tests).
// The text of a line is the same in every sink, whatever its level. Writing is
// thread-safe so that worker threads of the platform may log too.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;
  using SinkId = int;

  static void Write(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Write(LogLevel level, std::string_view line);
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static SinkId AddSink(Sink sink, LogLevel minimum = LogLevel::Debug);
  static void RemoveSink(SinkId id);

 private:
  struct Entry {
    SinkId id;
    Sink sink;
    LogLevel minimum;
  };
  static std::mutex& Mutex();
  static std::vector<Entry>& Sinks();
  static SinkId& NextId();
};

// Writes every line of at least `minimum` to standard error.
Log::SinkId AddStderrSink(LogLevel minimum = LogLevel::Debug);

// Appends every line to a file, created with mode 0600 when missing; fails when the file
// cannot be opened.
Expected<Log::SinkId> AddFileSink(const std::string& path);

// Appends every line to a file as AddFileSink does, and keeps it below maxBytes: a line
// that would take it past the limit first moves the file to PATH.1 (replacing the older
// one there) and starts a new file. So at most one old file is kept.
Expected<Log::SinkId> AddRotatingFileSink(const std::string& path, std::uintmax_t maxBytes);

// Collects the lines written while it lives; for tests and the headless script driver.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view line) const;
  std::size_t Count(std::string_view line) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  Log::SinkId id_;
};

}  // namespace vornik
