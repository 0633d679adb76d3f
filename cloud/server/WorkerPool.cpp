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

bool WorkerPool::TryPost(std::function<void()> task, std::string_view client) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // A thread that sleeps takes a task at once: it does not wait in the queue.
    if (stopping_ || size_ >= maxQueued_ + sleeping_) {
      if (!stopping_) {
        refused_.fetch_add(1, std::memory_order_relaxed);
      }
      return false;
    }
    Lane& lane = lanes_.try_emplace(std::string(client)).first->second;
    lane.tasks.push_back(std::move(task));
    if (!lane.waiting) {
      lane.waiting = true;
      turns_.push_back(&lane);
    }
    queued_.store(++size_, std::memory_order_relaxed);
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
      while (!stopping_ && size_ == 0) {
        ++sleeping_;
        wake_.wait(lock);
        --sleeping_;
        waking_ = false;  // whichever thread woke, the next post may wake another
      }
      if (size_ == 0) {
        return;  // stopping, and nothing left to run
      }
      Lane* lane = turns_.front();
      turns_.pop_front();
      task = std::move(lane->tasks.front());
      lane->tasks.pop_front();
      if (lane->tasks.empty()) {
        lane->waiting = false;
        if (lanes_.size() > SweepAbove) {
          std::erase_if(lanes_, [](const auto& entry) { return !entry.second.waiting; });
        }
      } else {
        turns_.push_back(lane);
      }
      queued_.store(--size_, std::memory_order_relaxed);
      // More work than this thread takes: pass the wake-up on rather than leave it queued
      // behind this task.
      wakeNext = size_ > 0 && sleeping_ > 0 && !waking_;
      waking_ = waking_ || wakeNext;
    }
    if (wakeNext) {
      wake_.notify_one();
    }
    task();
  }
}

}  // namespace vornik::cloud
