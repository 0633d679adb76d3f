#include "cloud/PasswordHasher.h"

#include <sodium.h>

#include <stdexcept>

namespace vornik::cloud {

void InitialiseSodium() {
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

PasswordHasher::PasswordHasher(PasswordHashLimits limits, HashingGate& gate) : limits_(limits), gate_(gate) {
  InitialiseSodium();
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  auto dummy = HashNow(std::string_view(reinterpret_cast<const char*>(secret), sizeof secret));
  sodium_memzero(secret, sizeof secret);
  if (!dummy) {
    throw std::runtime_error("password hashing failed (out of memory?)");
  }
  dummyHash_ = *dummy;
}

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
  const bool match = crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
  return match ? Verdict::Match : Verdict::Mismatch;
}

PasswordHasher::Verdict PasswordHasher::VerifyDummy(std::string_view password) {
  const Verdict verdict = Verify(dummyHash_, password);
  return verdict == Verdict::Busy ? Verdict::Busy : Verdict::Mismatch;
}

}  // namespace vornik::cloud
