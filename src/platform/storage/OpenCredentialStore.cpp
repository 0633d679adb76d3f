#include "platform/storage/OpenCredentialStore.h"

#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/PrivateFiles.h"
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
  // A data folder that cannot be made (a read-only home) keeps nothing: no store, so the
  // sign-in screen can say so instead of failing at the first password.
  if (std::string problem = CreatePrivateFolders(dataFolder); !problem.empty()) {
    opened.error = "the encrypted file's folder cannot be made: " + problem;
    Log::Write("Credentials cannot be kept: " + opened.error);
    return opened;
  }
  opened.store = std::make_unique<EncryptedFileCredentialStore>(dataFolder);
  Log::Write("Credentials are kept in " + opened.store->Description() +
             (why.empty() ? std::string{} : " (no Secret Service: " + why + ")"));
  return opened;
}

}  // namespace vornik::storage
