#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/HashingGate.h"

namespace vornik::cloud {

// Argon2id cost settings. The default is libsodium's interactive level; the minimum
// exists for tests that create many accounts.
struct PasswordHashLimits {
  unsigned long long opsLimit = 0;
  std::size_t memLimit = 0;

  static PasswordHashLimits Interactive();
  static PasswordHashLimits Moderate();
  static PasswordHashLimits Minimum();
};

// The cost written in an encoded Argon2id hash ("$argon2id$v=19$m=65536,t=2,p=1$...").
struct HashCost {
  std::size_t memKiB = 0;
  unsigned long long ops = 0;
  unsigned parallelism = 0;
  bool operator==(const HashCost&) const = default;
};
// Reads the cost of an encoded Argon2id hash; nothing for any other text.
std::optional<HashCost> ReadHashCost(std::string_view encoded);

// Hashes and verifies passwords with Argon2id (libsodium's crypto_pwhash_str), one
// bounded gate for all hashing. The password itself is never kept.
class PasswordHasher {
 public:
  enum class Verdict { Match, Mismatch, Busy };

  PasswordHasher(PasswordHashLimits limits, HashingGate& gate);

  // The encoded hash, or nothing when the gate is full.
  std::optional<std::string> Hash(std::string_view password);
  Verdict Verify(const std::string& encodedHash, std::string_view password);
  // Spends the time of one verification against a hash that matches no password, so that
  // an unknown address costs as much as a wrong password.
  Verdict VerifyDummy(std::string_view password);
  // True when `encodedHash` is an Argon2id hash made with less memory or fewer passes
  // than this hasher's limits: a sign-in that matched it hashes the password anew.
  bool WeakerThanLimits(std::string_view encodedHash) const;
  // The never-matching hash that VerifyDummy checks against, with this hasher's cost.
  const std::string& DummyHash() const;

 private:
  std::optional<std::string> HashNow(std::string_view password) const;

  PasswordHashLimits limits_;
  HashingGate& gate_;
  std::string dummyHash_;
};

// Process start-up of libsodium; safe to call more than once and from any thread.
void InitialiseSodium();

}  // namespace vornik::cloud
