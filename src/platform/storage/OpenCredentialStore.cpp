/*
 * Picks and opens one credential store, asking the Secret Service first unless the file was
 * chosen, and going on to the encrypted file only for Automatic or File. The outcome is logged
 * just before returning, and a failure hands the caller the same reason that the log line gives.
 * The file store's folder has to exist before the store object is built on it.
 */
#include "platform/storage/OpenCredentialStore.h"

#include "platform/files/PrivateFiles.h"
#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/SecretServiceCredentialStore.h"

namespace vornik::storage {

Expected<std::unique_ptr<CredentialStore>> OpenCredentialStore(CredentialStoreChoice choice,
                                                               const std::filesystem::path& dataFolder) {
  std::string why;
  if (choice != CredentialStoreChoice::File) {
    auto connected = SecretServiceCredentialStore::Connect();
    if (connected) {
      Log::Write("Credentials are kept in " + (*connected)->Description());
      return std::unique_ptr<CredentialStore>(std::move(connected).Value());
    }
    // Kept beyond this block: under Automatic the log line of the file store repeats it. It stays
    // empty when File was chosen, and the line then has no reason to add.
    why = connected.Error().message;
    if (choice == CredentialStoreChoice::SecretService) {
      const std::string error = "the Secret Service is not available: " + why;
      Log::Write("Credentials cannot be kept: " + error);
      return Fail(error);
    }
  }
  // A data folder that cannot be made (a read-only home) keeps nothing: no store, so the
  // sign-in screen can say so instead of failing at the first password.
  if (auto made = files::CreatePrivateFolders(dataFolder); !made) {
    const std::string error = "the encrypted file's folder cannot be made: " + made.Error().message;
    Log::Write("Credentials cannot be kept: " + error);
    return Fail(error, made.Error().code);
  }
  auto store = std::make_unique<EncryptedFileCredentialStore>(dataFolder);
  Log::Write("Credentials are kept in " + store->Description() +
             (why.empty() ? std::string{} : " (no Secret Service: " + why + ")"));
  return std::unique_ptr<CredentialStore>(std::move(store));
}

}  // namespace vornik::storage
