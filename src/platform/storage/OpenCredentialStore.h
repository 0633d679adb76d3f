#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/CredentialStore.h"

namespace vornik::storage {

// Which store the app uses: the desktop's Secret Service when the session bus offers one
// (Automatic), or the one named by the setting.
enum class CredentialStoreChoice { Automatic, SecretService, File };

// Opens the store of the choice; the file store lives in `dataFolder`. Writes one line
// to the debug log that tells which store is used (or why none is).
//
//   choice        | Secret Service reachable | result
//   --------------|--------------------------|-------------------------------------
//   Automatic     | yes                      | Secret Service
//   Automatic     | no                       | encrypted file (the line says why)
//   SecretService | yes                      | Secret Service
//   SecretService | no                       | none: fails saying why
//   File          | (not asked)              | encrypted file
// The encrypted file needs its folder: when that cannot be made, there is no store either.
Expected<std::unique_ptr<CredentialStore>> OpenCredentialStore(CredentialStoreChoice choice,
                                                               const std::filesystem::path& dataFolder);

}  // namespace vornik::storage
