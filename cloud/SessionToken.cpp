/*
 * Makes random session tokens and entity ids, and turns a token into the SHA-256 hex used for
 * lookups. Random bytes and digests share one hex encoder, so a token and its hash have the same
 * shape.
 */
#include "cloud/SessionToken.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "cloud/PasswordHasher.h"

namespace vornik::cloud {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t length) {
  // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and pop_back leaves 64.
  std::string text(length * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, length);
  text.pop_back();
  return text;
}

template <std::size_t N>
std::string RandomHex() {
  InitialiseSodium();
  std::array<unsigned char, N> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes.data(), bytes.size());
}

}  // namespace

std::string NewSessionToken() { return RandomHex<32>(); }

std::string NewEntityId() { return RandomHex<16>(); }

std::string HashSessionToken(std::string_view token) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return Hex(digest.data(), digest.size());
}

bool LooksLikeSessionToken(std::string_view token) {
  // Upper-case digits are refused, as NewSessionToken never produces them.
  return token.size() == 64 && std::all_of(token.begin(), token.end(),
                                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace vornik::cloud
