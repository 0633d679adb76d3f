#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "cloud/ServiceLog.h"

namespace vornik::cloud {

// Writes the server's log lines to a stream (standard error) from a thread of its own.
//
// The server logs a line per request from its I/O threads; writing each line there
// would cost a system call per request under the stream's lock, and a stream that
// cannot take more (a full pipe) would stop every connection. Lines are appended to a
// buffer instead and written in batches: the first line into an empty buffer wakes the
// writer, which waits `collect` for more and then writes them all in one call. While the
// stream is stuck the buffer holds at most `maxBuffered` bytes; lines beyond are
// dropped, counted and reported once the stream takes text again. What is buffered is
// written before the destructor returns.
class LogWriter {
 public:
  explicit LogWriter(std::FILE* stream, std::chrono::milliseconds collect = std::chrono::milliseconds(5),
                     std::size_t maxBuffered = 1u << 20);
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // The log to hand to the service and the front end; valid while this writer lives.
  ServiceLog Log();
  void Write(std::string_view line);

 private:
  void Run();

  std::FILE* stream_;
  const std::chrono::milliseconds collect_;
  const std::size_t maxBuffered_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string buffer_;
  std::size_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vornik::cloud
