/*
 * Callers append lines to a buffer under a mutex, and one background thread swaps that buffer out
 * and writes it with the mutex released. A slow stream therefore holds up only that thread.
 * Destruction sets a stop flag, wakes the thread and joins it.
 */
#include "cloud/server/LogWriter.h"

#include <pthread.h>

namespace vornik::cloud {

// The thread is the last member initialized, so the mutex and buffer that Run uses already exist.
LogWriter::LogWriter(std::FILE* stream, std::chrono::milliseconds collect, std::size_t maxBuffered)
    : stream_(stream), collect_(collect), maxBuffered_(maxBuffered), thread_([this] { Run(); }) {}

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

ServiceLog LogWriter::Log() {
  return [this](std::string_view line) { Write(line); };
}

void LogWriter::Write(std::string_view line) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    // The 1 counts the newline: with a limit of 10 and 4 bytes held, a 5-byte line fits and a
    // 6-byte one is dropped.
    if (buffer_.size() + line.size() + 1 > maxBuffered_) {
      ++dropped_;
      return;
    }
    wasEmpty = buffer_.empty();
    buffer_.append(line);
    buffer_.push_back('\n');
  }
  if (wasEmpty) {
    wake_.notify_one();
  }
}

void LogWriter::Run() {
  pthread_setname_np(pthread_self(), "vornik-log");
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !buffer_.empty() || dropped_ > 0; });
    if (!stopping_) {
      // More lines come while this one waits; they go out in the same write.
      wake_.wait_for(lock, collect_, [this] { return stopping_; });
    }
    // The emptied batch becomes the next buffer and brings its capacity along.
    batch.swap(buffer_);
    const std::size_t dropped = dropped_;
    dropped_ = 0;
    const bool last = stopping_;
    lock.unlock();
    if (dropped > 0) {
      batch += std::to_string(dropped) + " log lines dropped: the log could not take them in time\n";
    }
    std::fwrite(batch.data(), 1, batch.size(), stream_);
    std::fflush(stream_);
    batch.clear();
    if (batch.capacity() > maxBuffered_) {
      batch.shrink_to_fit();
    }
    lock.lock();
    // Lines added during the final write get another round before the thread ends.
    if (last && buffer_.empty()) {
      return;
    }
  }
}

}  // namespace vornik::cloud
