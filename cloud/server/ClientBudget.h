#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vornik::cloud {

// An amount all clients share (bytes of request bodies being read, bytes of answers not
// yet taken, open connections), of which one client may hold only a share, so that one
// client cannot hold what every other client needs:
//
//   | charge would make             | verdict                  |
//   |-------------------------------|--------------------------|
//   | all clients hold > total      | refused, nothing charged |
//   | this client hold > perClient  | refused, nothing charged |
//   | otherwise                     | charged                  |
//
// A client is whatever key the caller names (an address). Safe from many threads.
class ClientBudget {
 public:
  // A `perClient` of 0 or above `total` gives each client the whole total.
  ClientBudget(std::size_t total, std::size_t perClient);
  ClientBudget(const ClientBudget&) = delete;
  ClientBudget& operator=(const ClientBudget&) = delete;

  bool Charge(std::string_view client, std::size_t amount);
  // Gives back what an earlier Charge of the same client took.
  void Release(std::string_view client, std::size_t amount);

  std::size_t Held() const;
  std::size_t HeldBy(std::string_view client) const;
  std::size_t Total() const { return total_; }

 private:
  bool FitsLocked(std::string_view client, std::size_t amount) const;

  const std::size_t total_;
  const std::size_t perClient_;
  mutable std::mutex mutex_;
  std::size_t held_ = 0;
  // Clients that hold something, and up to SweepAbove that held something lately.
  static constexpr std::size_t SweepAbove = 4096;
  std::unordered_map<std::string, std::size_t> byClient_;
};

}  // namespace vornik::cloud
