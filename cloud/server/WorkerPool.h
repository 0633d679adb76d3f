#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vornik::cloud {

// A fixed set of threads that run blocking work (database calls, password hashing) for
// the server, so that no I/O thread ever waits on them. The queue is bounded: a task
// offered when `maxQueued` tasks already wait is refused at once, and the caller answers
// the request as busy instead of letting the backlog grow without end.
//
// Wake-ups are batched: a post wakes a sleeping thread only when no wake-up is on its way
// already, and a woken thread that leaves work in the queue wakes the next one. A burst of
// requests thus costs one wake-up instead of one per request, and threads that are busy
// take the next task without sleeping.
class WorkerPool {
 public:
  WorkerPool(std::string name, std::size_t threads, std::size_t maxQueued);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; false when the queue is full or the pool is stopping. Tasks of one
  // `client` run in the order posted, and clients take turns: a thread takes the next task
  // of the client after the one it served last, so that one client's many tasks do not
  // keep another's waiting behind all of them.
  bool TryPost(std::function<void()> task, std::string_view client = {});
  // Finishes the queued tasks and joins the threads; later posts are refused.
  void Stop();

  std::size_t Threads() const { return threads_.size(); }
  // For the metrics, read without the pool's lock: tasks waiting now, and tasks refused
  // so far because the queue was full.
  std::size_t Queued() const { return queued_.load(std::memory_order_relaxed); }
  std::uint64_t Refused() const { return refused_.load(std::memory_order_relaxed); }

 private:
  void Work();

  std::string name_;
  const std::size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // One client's tasks, and whether it waits for its turn.
  struct Lane {
    std::deque<std::function<void()>> tasks;
    bool waiting = false;
  };
  // Lanes stay while their clients come and go; idle ones are swept once there are many.
  static constexpr std::size_t SweepAbove = 4096;
  std::unordered_map<std::string, Lane> lanes_;
  std::deque<Lane*> turns_;  // the lanes with tasks, in the order of their turns
  std::size_t size_ = 0;     // tasks in all lanes
  bool stopping_ = false;
  std::size_t sleeping_ = 0;  // threads waiting for a task
  bool waking_ = false;       // a wake-up is sent and its thread has not taken the lock yet
  std::atomic<std::size_t> queued_{0};
  std::atomic<std::uint64_t> refused_{0};
  std::vector<std::thread> threads_;
};

}  // namespace vornik::cloud
