/*
 * Hashes and verifies passwords with libsodium's Argon2id. Hashing and verifying both take a slot
 * from the shared gate first and hold it until they return, so a full gate yields nothing or Busy
 * before any hashing memory is used. The constructor also builds a dummy hash at the configured
 * cost, which VerifyDummy runs through the same path as a real one. ReadHashCost parses the cost
 * out of an encoded hash, and WeakerThanLimits compares it with the configured limits.
 */
#include "cloud/PasswordHasher.h"

#include <sodium.h>

#include <charconv>
#include <stdexcept>

namespace vornik::cloud {

void InitialiseSodium() {
  // sodium_init returns 1 when the library is already initialised, so calling this again is
  // harmless.
  if (sodium_init() < 0) {
    throw std::runtime_error("libsodium could not be initialised");
  }
}

PasswordHashLimits PasswordHashLimits::Interactive() {
  return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

PasswordHashLimits PasswordHashLimits::Moderate() {
  return {crypto_pwhash_argon2id_OPSLIMIT_MODERATE, crypto_pwhash_argon2id_MEMLIMIT_MODERATE};
}

PasswordHashLimits PasswordHashLimits::Minimum() {
  return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

namespace {

// An encoded Argon2id hash with the given cost whose salt and digest are random bytes:
// verifying a password against it costs exactly what a real verification costs and never
// matches. Making it takes no hashing, so starting the service stays cheap.
std::string RandomEncodedHash(const PasswordHashLimits& limits) {
  unsigned char salt[crypto_pwhash_SALTBYTES];
  unsigned char digest[32];
  randombytes_buf(salt, sizeof salt);
  randombytes_buf(digest, sizeof digest);
  char saltText[sodium_base64_ENCODED_LEN(sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  char digestText[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  sodium_bin2base64(saltText, sizeof saltText, salt, sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  sodium_bin2base64(digestText, sizeof digestText, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  // The encoded form gives memory in KiB while the limit is in bytes: 67108864 bytes become
  // m=65536.
  return "$argon2id$v=19$m=" + std::to_string(limits.memLimit / 1024) + ",t=" + std::to_string(limits.opsLimit) +
         ",p=1$" + saltText + "$" + digestText;
}

// Reads "KEY=NUMBER" at the front of `text` and moves past it.
template <class Number>
bool ReadField(std::string_view& text, std::string_view key, Number& value) {
  if (text.substr(0, key.size()) != key) {
    return false;
  }
  const char* begin = text.data() + key.size();
  const auto [stop, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || stop == begin) {
    return false;
  }
  // The view moves only after a number was read, so a failed read leaves `text` as it was for the
  // next attempt.
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
  return true;
}

// Moves past `separator` at the front of `text`.
bool Skip(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<HashCost> ReadHashCost(std::string_view encoded) {
  constexpr std::string_view prefix = "$argon2id$";
  if (encoded.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  std::string_view rest = encoded.substr(prefix.size());
  unsigned version = 0;
  // The version is optional: without "v=" the view is unchanged and parsing goes on to "m=", but a
  // version that is present must end in '$'.
  if (ReadField(rest, "v=", version) && !Skip(rest, '$')) {
    return std::nullopt;
  }
  HashCost cost;
  // The order is fixed: "m=65536,t=2,p=1$" gives 65536 KiB, 2 passes and a parallelism of 1.
  if (ReadField(rest, "m=", cost.memKiB) && Skip(rest, ',') && ReadField(rest, "t=", cost.ops) && Skip(rest, ',') &&
      ReadField(rest, "p=", cost.parallelism) && Skip(rest, '$')) {
    return cost;
  }
  return std::nullopt;
}

// The comma operator initialises libsodium before RandomEncodedHash draws its random bytes.
PasswordHasher::PasswordHasher(PasswordHashLimits limits, HashingGate& gate)
    : limits_(limits), gate_(gate), dummyHash_((InitialiseSodium(), RandomEncodedHash(limits))) {}

const std::string& PasswordHasher::DummyHash() const { return dummyHash_; }

// Takes no slot itself, so Hash enters the gate before calling it.
std::optional<std::string> PasswordHasher::HashNow(std::string_view password) const {
  char encoded[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), limits_.opsLimit, limits_.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(encoded);
}

std::optional<std::string> PasswordHasher::Hash(std::string_view password) {
  auto slot = gate_.Enter();
  if (!slot) {
    return std::nullopt;
  }
  auto hash = HashNow(password);
  // Throwing here leaves an empty result with one meaning for callers: the gate was full.
  if (!hash) {
    throw std::runtime_error("password hashing failed (out of memory?)");
  }
  return hash;
}

PasswordHasher::Verdict PasswordHasher::Verify(const std::string& encodedHash, std::string_view password) {
  auto slot = gate_.Enter();
  if (!slot) {
    return Verdict::Busy;
  }
  // The cost and salt come from the encoded hash, not from `limits_`, so hashes made under other
  // limits still verify. A malformed hash counts as a mismatch.
  const bool match = crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
  return match ? Verdict::Match : Verdict::Mismatch;
}

bool PasswordHasher::WeakerThanLimits(std::string_view encodedHash) const {
  const auto cost = ReadHashCost(encodedHash);
  // Either cost being lower is enough; a hash whose cost cannot be read is not reported as weaker.
  return cost && (cost->memKiB * 1024 < limits_.memLimit || cost->ops < limits_.opsLimit);
}

PasswordHasher::Verdict PasswordHasher::VerifyDummy(std::string_view password) {
  // Even a match is turned into Mismatch, so no password can succeed against the dummy.
  const Verdict verdict = Verify(dummyHash_, password);
  return verdict == Verdict::Busy ? Verdict::Busy : Verdict::Mismatch;
}

}  // namespace vornik::cloud
