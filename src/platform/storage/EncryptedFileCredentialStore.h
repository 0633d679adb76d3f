#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/storage/CredentialStore.h"

namespace vornik::storage {

// Credentials in a file sealed with libsodium's secretbox (XSalsa20-Poly1305), for
// desktops without a Secret Service. Two files of mode 0600 in a folder of mode 0700:
//
//   file                | content
//   --------------------|-------------------------------------------------------------
//   credentials.key     | the 32-byte secret key, random, made with the first value
//   credentials.sealed  | "VKC1", a fresh 24-byte nonce, then the sealed JSON object of
//                       | all keys and values (authenticated: a changed byte is refused)
//
// Both are replaced atomically. The key file protects the values from a copy of the
// sealed file alone (a backup, a synced folder), not from someone who can read both;
// the file modes keep other users out. Plain texts exist only in memory, wiped after use.
//
//   files at a read                     | Get answers
//   ------------------------------------|---------------------------------------------
//   no sealed file                      | nothing, no error
//   sealed file, key missing or refused | nothing, with an error; the next Set starts
//   (changed, cut, another key)         | a new key and file with only the new value
class EncryptedFileCredentialStore final : public CredentialStore {
 public:
  static constexpr std::size_t MaxBytes = 64 * 1024;

  explicit EncryptedFileCredentialStore(std::filesystem::path folder);

  const std::filesystem::path& KeyFile() const { return keyFile_; }
  const std::filesystem::path& SealedFile() const { return sealedFile_; }

  Expected<std::optional<std::string>> Get(std::string_view key) override;
  Expected<void> Set(std::string_view key, std::string_view value) override;
  Expected<void> Remove(std::string_view key) override;
  std::string Description() const override { return "the encrypted file " + sealedFile_.string(); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path keyFile_;
  std::filesystem::path sealedFile_;
};

}  // namespace vornik::storage
