#include "cloud/server/ClientBudget.h"

#include <algorithm>

namespace vornik::cloud {

ClientBudget::ClientBudget(std::size_t total, std::size_t perClient)
    : total_(total), perClient_(perClient == 0 ? total : std::min(perClient, total)) {}

bool ClientBudget::FitsLocked(std::string_view client, std::size_t amount) const {
  if (amount > total_ - std::min(held_, total_)) {
    return false;
  }
  const auto found = byClient_.find(std::string(client));
  const std::size_t mine = found == byClient_.end() ? 0 : found->second;
  return amount <= perClient_ - std::min(mine, perClient_);
}

bool ClientBudget::Charge(std::string_view client, std::size_t amount) {
  if (amount == 0) {
    return true;
  }
  std::lock_guard lock(mutex_);
  if (!FitsLocked(client, amount)) {
    return false;
  }
  held_ += amount;
  byClient_[std::string(client)] += amount;
  return true;
}

void ClientBudget::Release(std::string_view client, std::size_t amount) {
  if (amount == 0) {
    return;
  }
  std::lock_guard lock(mutex_);
  held_ -= std::min(held_, amount);
  const auto found = byClient_.find(std::string(client));
  if (found == byClient_.end()) {
    return;
  }
  found->second -= std::min(found->second, amount);
  // A client's entry stays while it comes and goes (a request's charges would otherwise
  // make and free it each time); entries of clients that hold nothing are swept out once
  // there are many.
  if (found->second == 0 && byClient_.size() > SweepAbove) {
    std::erase_if(byClient_, [](const auto& entry) { return entry.second == 0; });
  }
}

std::size_t ClientBudget::Held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::size_t ClientBudget::HeldBy(std::string_view client) const {
  std::lock_guard lock(mutex_);
  const auto found = byClient_.find(std::string(client));
  return found == byClient_.end() ? 0 : found->second;
}

}  // namespace vornik::cloud
