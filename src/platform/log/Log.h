#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vornik {

// The debug log: plain text lines handed to every attached sink. It is the one
// process-wide service of the system; every subsystem writes to it, and the app decides
// where the lines go (stderr, a file, a capture in tests). Writing is thread-safe so that
// worker threads of the platform may log too.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;
  using SinkId = int;

  static void Write(std::string_view line);
  static SinkId AddSink(Sink sink);
  static void RemoveSink(SinkId id);

 private:
  struct Entry {
    SinkId id;
    Sink sink;
  };
  static std::mutex& Mutex();
  static std::vector<Entry>& Sinks();
  static SinkId& NextId();
};

// Writes every line to standard error.
Log::SinkId AddStderrSink();

// Appends every line to a file, created with mode 0600 when missing; returns -1 when the
// file cannot be opened.
Log::SinkId AddFileSink(const std::string& path);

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
