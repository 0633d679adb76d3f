/*
 * Chooses the credential store by trying the Secret Service first, unless the file is forced, and
 * falling back to the encrypted file only for the automatic choice. The text in `why` carries the
 * reason for a failed connection into the log line or the error.
 */
#include "platform/storage/OpenCredentialStore.h"

#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/SecretServiceCredentialStore.h"

namespace vornik::storage {

OpenedCredentialStore OpenCredentialStore(CredentialStoreChoice choice, const std::filesystem::path& dataFolder) {
  OpenedCredentialStore opened;
  std::string why;
  if (choice != CredentialStoreChoice::File) {
    opened.store = SecretServiceCredentialStore::Connect(why);
    if (opened.store != nullptr) {
      Log::Write("Credentials are kept in " + opened.store->Description());
      return opened;
    }
    if (choice == CredentialStoreChoice::SecretService) {
      opened.error = "the Secret Service is not available: " + why;
      Log::Write("Credentials cannot be kept: " + opened.error);
      return opened;
    }
  }
  // Reached for File, where `why` is still empty, or for Automatic after a failed connection.
  opened.store = std::make_unique<EncryptedFileCredentialStore>(dataFolder);
  Log::Write("Credentials are kept in " + opened.store->Description() +
             (why.empty() ? std::string{} : " (no Secret Service: " + why + ")"));
  return opened;
}

}  // namespace vornik::storage
