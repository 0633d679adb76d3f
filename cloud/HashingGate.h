#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace vornik::cloud {

// Bounds the password hashing that runs at once. Every Argon2id hash takes its memory
// limit in RAM, so at most `maxRunning` hashes run and at most `maxWaiting` callers wait
// for a turn; anyone past that bound is turned away at once (the server answers 503).
class HashingGate {
 public:
  HashingGate(std::size_t maxRunning, std::size_t maxWaiting);
  HashingGate(const HashingGate&) = delete;
  HashingGate& operator=(const HashingGate&) = delete;

  // A turn to hash; the turn ends when the slot is destroyed.
  class Slot {
   public:
    explicit Slot(HashingGate* gate) : gate_(gate) {}
    Slot(Slot&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    ~Slot();

   private:
    HashingGate* gate_;
  };

  // Waits for a turn if the queue has room; nothing when the gate is full.
  std::optional<Slot> Enter();

  std::size_t Running() const;

 private:
  void Leave();

  const std::size_t maxRunning_;
  const std::size_t maxWaiting_;
  mutable std::mutex mutex_;
  std::condition_variable turnFree_;
  std::size_t running_ = 0;
  std::size_t waiting_ = 0;
};

}  // namespace vornik::cloud
