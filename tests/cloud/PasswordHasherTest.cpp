#include <gtest/gtest.h>
#include <sodium.h>

#include "cloud/HashingGate.h"
#include "cloud/PasswordHasher.h"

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

}  // namespace
}  // namespace vornik::cloud
