#include <gtest/gtest.h>
#include <sodium.h>

#include "cloud/HashingGate.h"
#include "cloud/PasswordHasher.h"
#include "CloudPrinters.h"

#include <optional>
#include <string>
#include <vector>

namespace vornik::cloud {
namespace {

// The dummy hash must be a well-formed hash of the hasher's own cost: a malformed one
// would be refused at once, and an unknown address would answer faster than a wrong
// password.
TEST(PasswordHasher, DummyHashIsWellFormedAtTheHashersCostAndMatchesNothing) {
  for (PasswordHashLimits limits : {PasswordHashLimits::Minimum(), PasswordHashLimits::Interactive()}) {
    HashingGate gate(1, 1);
    PasswordHasher hasher(limits, gate);
    const std::string& dummy = hasher.DummyHash();
    // libsodium answers 0 only for a readable hash with exactly these parameters; it gives 1 for
    // another cost and -1 for a malformed string, so this one check covers both form and cost.
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(dummy.c_str(), limits.opsLimit, limits.memLimit), 0) << dummy;
    EXPECT_EQ(hasher.VerifyDummy("correct horse"), PasswordHasher::Verdict::Mismatch);
    PasswordHasher other(limits, gate);
    EXPECT_NE(other.DummyHash(), dummy);  // random per hasher
  }
}

TEST(PasswordHasher, RealHashesVerify) {
  HashingGate gate(1, 1);
  PasswordHasher hasher(PasswordHashLimits::Minimum(), gate);
  auto hash = hasher.Hash("secret-1");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hasher.Verify(*hash, "secret-1"), PasswordHasher::Verdict::Match);
  EXPECT_EQ(hasher.Verify(*hash, "secret-2"), PasswordHasher::Verdict::Mismatch);
}

TEST(PasswordHasher, ReadHashCostReadsTheParametersOfAnArgon2idHash) {
  struct Case {
    std::string label;
    std::string encoded;
    std::optional<HashCost> cost;
  };
  // The memory, passes and lanes must come in the order m, t, p, and the version part may be left
  // out. Other variants, missing parts and numbers that are negative, absent or too large give no
  // cost at all, instead of a partly filled one.
  const std::vector<Case> cases = {
      {"interactive", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$ZGlnZXN0", HashCost{65536, 2, 1}},
      {"minimum", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$ZGln", HashCost{8, 1, 1}},
      {"no version", "$argon2id$m=262144,t=3,p=4$c2FsdA$ZGln", HashCost{262144, 3, 4}},
      {"argon2i", "$argon2i$v=19$m=65536,t=2,p=1$c2FsdA$ZGln", std::nullopt},
      {"empty", "", std::nullopt},
      {"no salt part", "$argon2id$v=19$m=65536,t=2,p=1", std::nullopt},
      {"fields out of order", "$argon2id$v=19$t=2,m=65536,p=1$c2FsdA$ZGln", std::nullopt},
      {"negative memory", "$argon2id$v=19$m=-1,t=2,p=1$c2FsdA$ZGln", std::nullopt},
      {"number too large", "$argon2id$v=19$m=99999999999999999999999,t=2,p=1$c2FsdA$ZGln", std::nullopt},
      {"missing number", "$argon2id$v=19$m=,t=2,p=1$c2FsdA$ZGln", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadHashCost(c.encoded), c.cost) << c.label;
  }
  // What libsodium writes reads back as the limits it was made with.
  HashingGate gate(1, 1);
  for (PasswordHashLimits limits : {PasswordHashLimits::Minimum(), PasswordHashLimits::Interactive()}) {
    PasswordHasher hasher(limits, gate);
    const auto cost = ReadHashCost(*hasher.Hash("seven chars"));
    ASSERT_TRUE(cost);
    // The encoded hash gives memory in KiB but the limits are in bytes: 65536 KiB * 1024 =
    // 67,108,864 bytes at the interactive limits.
    EXPECT_EQ(cost->memKiB * 1024, limits.memLimit);
    EXPECT_EQ(cost->ops, limits.opsLimit);
  }
}

TEST(PasswordHasher, OnlyAHashBelowTheLimitsInMemoryOrPassesIsWeaker) {
  HashingGate gate(1, 1);
  PasswordHasher interactive(PasswordHashLimits::Interactive(), gate);
  struct Case {
    std::string label;
    std::string encoded;
    bool weaker;
  };
  // The interactive limits stand for m=65536 and t=2. Falling below either one is enough to be
  // weaker, and more of the other does not make up for it: m=262144 with t=1 still counts as
  // weaker. A hash whose cost cannot be read is not called weaker, even with m=8 in its text.
  const std::vector<Case> cases = {
      {"same cost", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$ZGln", false},
      {"less memory", "$argon2id$v=19$m=32768,t=2,p=1$c2FsdA$ZGln", true},
      {"fewer passes", "$argon2id$v=19$m=65536,t=1,p=1$c2FsdA$ZGln", true},
      {"both higher", "$argon2id$v=19$m=262144,t=3,p=1$c2FsdA$ZGln", false},
      {"more memory, fewer passes", "$argon2id$v=19$m=262144,t=1,p=1$c2FsdA$ZGln", true},
      {"unreadable", "$argon2i$v=19$m=8,t=1,p=1$c2FsdA$ZGln", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(interactive.WeakerThanLimits(c.encoded), c.weaker) << c.label;
  }
}

}  // namespace
}  // namespace vornik::cloud
