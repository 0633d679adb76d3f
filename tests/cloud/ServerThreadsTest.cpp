// The server's own threads: the worker pool's batched wake-ups must never leave a task
// queued while its threads sleep, and the log writer must write every line it took,
// whole and in order, and say how many it had to drop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cloud/server/LogWriter.h"
#include "cloud/server/WorkerPool.h"
#include "TestSupport.h"

namespace vornik::cloud {
namespace {

using namespace std::chrono_literals;

// Waits, bounded, until `done` holds.
template <class Done>
bool WaitFor(Done&& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(100us);
  }
  return true;
}

// A task that keeps the pool thread it runs on busy until Release, so that what is
// posted meanwhile has to wait (or is refused).
class ThreadHolder {
 public:
  std::function<void()> Task() {
    return [this] {
      started_ = true;
      release_.wait();
    };
  }
  // Waits, bounded, until a pool thread runs the task.
  bool Started() const {
    return WaitFor([&] { return started_.load(); });
  }
  void Release() { release_.count_down(); }

 private:
  std::latch release_{1};
  std::atomic<bool> started_{false};
};

TEST(WorkerPool, BurstsFromSeveralThreadsAllRunWhileThePoolIsUp) {
  WorkerPool pool("test-pool", 4, 100'000);
  std::atomic<int> ran{0};
  int posted = 0;
  // Small bursts with pauses let the threads fall asleep between them, so every burst
  // has to wake them again; a lost wake-up leaves tasks queued and the wait runs out.
  for (int round = 0; round < 300; ++round) {
    const int burst = 1 + round % 7;
    std::vector<std::thread> posters;
    for (int p = 0; p < 3; ++p) {
      posters.emplace_back([&] {
        for (int k = 0; k < burst; ++k) {
          ASSERT_TRUE(pool.TryPost([&ran] { ++ran; }));
        }
      });
    }
    for (auto& poster : posters) {
      poster.join();
    }
    posted += 3 * burst;
    ASSERT_TRUE(WaitFor([&] { return ran.load() == posted; })) << "round " << round << ": " << ran << " of " << posted;
    if (round % 10 == 0) {
      std::this_thread::sleep_for(2ms);
    }
  }
}

TEST(WorkerPool, RefusesPastItsQueueAndAfterStop) {
  WorkerPool pool("test-pool", 1, 2);
  ThreadHolder holder;
  ASSERT_TRUE(pool.TryPost(holder.Task()));
  ASSERT_TRUE(holder.Started());
  std::atomic<int> ran{0};
  EXPECT_TRUE(pool.TryPost([&] { ++ran; }));
  EXPECT_TRUE(pool.TryPost([&] { ++ran; }));
  EXPECT_FALSE(pool.TryPost([&] { ++ran; }));  // two wait already
  holder.Release();
  pool.Stop();
  EXPECT_EQ(ran.load(), 2);  // what was queued still ran
  EXPECT_FALSE(pool.TryPost([&] { ++ran; }));
}

// With no room to wait, a task is still taken while a thread sleeps, and refused only
// while every thread is busy.
TEST(WorkerPool, WithoutAQueueATaskRunsWhenAThreadIsFree) {
  WorkerPool pool("test-pool", 1, 0);
  ASSERT_TRUE(WaitFor([&] {
    std::atomic<bool> ran{false};
    return pool.TryPost([&] { ran = true; }) && WaitFor([&] { return ran.load(); });
  })) << "an idle thread took no task";
  ThreadHolder holder;
  ASSERT_TRUE(WaitFor([&] { return pool.TryPost(holder.Task()); }));
  ASSERT_TRUE(holder.Started());
  EXPECT_FALSE(pool.TryPost([] {})) << "the one thread is busy and nothing may wait";
  holder.Release();
  pool.Stop();
}

// Clients take turns: a client that posts after another's many tasks is served after
// one of them, not after all; each client's own tasks keep their order.
TEST(WorkerPool, ClientsTakeTurns) {
  WorkerPool pool("test-pool", 1, 100);
  ThreadHolder holder;
  ASSERT_TRUE(pool.TryPost(holder.Task()));
  ASSERT_TRUE(holder.Started());
  std::mutex mutex;
  std::string order;
  const auto record = [&](char c) {
    return [&, c] {
      std::lock_guard lock(mutex);
      order += c;
    };
  };
  for (const char c : std::string("abcd")) {
    ASSERT_TRUE(pool.TryPost(record(c), "many"));
  }
  ASSERT_TRUE(pool.TryPost(record('X'), "other"));
  ASSERT_TRUE(pool.TryPost(record('Y'), "other"));
  ASSERT_TRUE(pool.TryPost(record('Z'), "third"));
  holder.Release();
  pool.Stop();
  EXPECT_EQ(order, "aXZbYcd");
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(LogWriter, WritesEveryLineWholeAndInTheOrderOfEachThread) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "log").string();
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  constexpr int threadCount = 4;
  constexpr int linesPerThread = 2000;
  {
    LogWriter writer(file, 1ms);
    const ServiceLog log = writer.Log();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
      threads.emplace_back([&log, t] {
        for (int k = 0; k < linesPerThread; ++k) {
          log("thread " + std::to_string(t) + " line " + std::to_string(k) + " " + std::string(40, 'x'));
        }
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
  }  // the destructor writes what is still buffered
  std::fclose(file);
  const auto lines = LinesOf(path);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(threadCount * linesPerThread));
  std::vector<int> next(threadCount, 0);
  for (const auto& line : lines) {
    int thread = -1;
    int number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &thread, &number), 2) << line;
    ASSERT_TRUE(thread >= 0 && thread < threadCount) << line;
    EXPECT_EQ(number, next[static_cast<std::size_t>(thread)]++) << line;
    EXPECT_EQ(line.substr(line.size() - 41), " " + std::string(40, 'x')) << line;
  }
}

TEST(LogWriter, DropsLinesPastItsBufferAndSaysHowMany) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "log").string();
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  {
    // The writer collects for far longer than the writes take, so they all meet the
    // bound of 64 bytes: three lines of 20 fit, seven do not.
    LogWriter writer(file, std::chrono::milliseconds(30'000), 64);
    for (int k = 0; k < 10; ++k) {
      writer.Write("line " + std::to_string(k) + std::string(13, '.'));
    }
  }
  std::fclose(file);
  const auto lines = LinesOf(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "line 0" + std::string(13, '.'));
  EXPECT_EQ(lines[2], "line 2" + std::string(13, '.'));
  EXPECT_EQ(lines[3], "7 log lines dropped: the log could not take them in time");
}

}  // namespace
}  // namespace vornik::cloud
