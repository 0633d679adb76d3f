#include "cloud/server/WorkerPool.h"

#include <pthread.h>

#include <algorithm>

namespace vornik::cloud {

WorkerPool::WorkerPool(std::string name, std::size_t threads, std::size_t maxQueued)
    : name_(std::move(name)), maxQueued_(maxQueued) {
  const std::size_t count = std::max<std::size_t>(1, threads);
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    threads_.emplace_back([this] { Work(); });
  }
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::TryPost(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // A thread that sleeps takes a task at once: it does not wait in the queue.
    if (stopping_ || queue_.size() >= maxQueued_ + sleeping_) {
      if (!stopping_) {
        refused_.fetch_add(1, std::memory_order_relaxed);
      }
      return false;
    }
    queue_.push_back(std::move(task));
    queued_.store(queue_.size(), std::memory_order_relaxed);
    wake = sleeping_ > 0 && !waking_;
    waking_ = waking_ || wake;
  }
  if (wake) {
    wake_.notify_one();
  }
  return true;
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
}

void WorkerPool::Work() {
  // A name in `top -H` and in a debugger; the kernel keeps 15 characters.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  for (;;) {
    std::function<void()> task;
    bool wakeNext = false;
    {
      std::unique_lock lock(mutex_);
      while (!stopping_ && queue_.empty()) {
        ++sleeping_;
        wake_.wait(lock);
        --sleeping_;
        waking_ = false;  // whichever thread woke, the next post may wake another
      }
      if (queue_.empty()) {
        return;  // stopping, and nothing left to run
      }
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.store(queue_.size(), std::memory_order_relaxed);
      // More work than this thread takes: pass the wake-up on rather than leave it queued
      // behind this task.
      wakeNext = !queue_.empty() && sleeping_ > 0 && !waking_;
      waking_ = waking_ || wakeNext;
    }
    if (wakeNext) {
      wake_.notify_one();
    }
    task();
  }
}

}  // namespace vornik::cloud
