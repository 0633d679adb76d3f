#include "platform/storage/EncryptedFileCredentialStore.h"

#include <sodium.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/files/PrivateFiles.h"
#include "platform/files/SmallFile.h"

namespace vornik::storage {
namespace {

using Json = nlohmann::json;

constexpr std::string_view Magic = "VKC1";

// A string whose bytes are wiped when it goes.
struct WipedString {
  std::string bytes;
  WipedString() = default;
  explicit WipedString(std::string b) : bytes(std::move(b)) {}
  WipedString(WipedString&& other) noexcept : bytes(std::move(other.bytes)) { other.Wipe(); }
  WipedString& operator=(WipedString&& other) noexcept {
    Wipe();
    bytes = std::move(other.bytes);
    other.Wipe();
    return *this;
  }
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  ~WipedString() { Wipe(); }
  void Wipe() {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    bytes.clear();
  }
};

// The stored values, wiped when they go.
struct Values {
  Json object = Json::object();
  Values() = default;
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  ~Values() {
    for (auto& [key, value] : object.items()) {
      if (value.is_string()) {
        // The reference reaches the text inside the JSON object; with a copy, the stored bytes
        // would stay.
        auto& text = value.get_ref<std::string&>();
        sodium_memzero(text.data(), text.size());
      }
    }
  }
};

bool SodiumReady() {
  // sodium_init answers 0 the first time, 1 when already done and -1 on failure. The static keeps
  // the first answer for the rest of the run.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The key as stored; fails when it is missing or not a key.
Expected<WipedString> ReadKey(const std::filesystem::path& file) {
  auto read = TRY(files::ReadSmallFile(file, crypto_secretbox_KEYBYTES));
  if (!read) {
    return Fail("the key file " + file.string() + " is missing");
  }
  WipedString key(std::move(*read));
  if (key.bytes.size() != crypto_secretbox_KEYBYTES) {
    return Fail("the key file " + file.string() + " does not hold a key");
  }
  return key;
}

// Opens the sealed file into `values`; fails when it cannot.
Expected<void> Unseal(const std::string& sealed, const WipedString& key, Values& values) {
  const std::size_t header = Magic.size() + crypto_secretbox_NONCEBYTES;
  if (sealed.size() < header + crypto_secretbox_MACBYTES || sealed.compare(0, Magic.size(), Magic) != 0) {
    return Fail("the credential file is not one of ours");
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + Magic.size());
  const auto* box = reinterpret_cast<const unsigned char*>(sealed.data() + header);
  const std::size_t boxSize = sealed.size() - header;
  WipedString plain(std::string(boxSize - crypto_secretbox_MACBYTES, '\0'));
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.bytes.data()), box, boxSize, nonce,
                                 reinterpret_cast<const unsigned char*>(key.bytes.data())) != 0) {
    return Fail("the credential file does not open with its key (changed or damaged)");
  }
  Json parsed = Json::parse(plain.bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return Fail("the credential file holds no object");
  }
  values.object = std::move(parsed);
  return {};
}

// The values of the sealed file with their key: nothing when there is no sealed file;
// fails when it cannot be read or opened.
struct Opened {
  WipedString key;
  Values values;
};
Expected<std::unique_ptr<Opened>> OpenSealed(const std::filesystem::path& sealedFile,
                                             const std::filesystem::path& keyFile, std::size_t maxBytes) {
  const auto sealed = TRY(files::ReadSmallFile(sealedFile, maxBytes));
  if (!sealed) return std::unique_ptr<Opened>();
  auto opened = std::make_unique<Opened>();
  opened->key = TRY(ReadKey(keyFile));
  TRY(Unseal(*sealed, opened->key, opened->values));
  return opened;
}

std::string Seal(const Values& values, const WipedString& key) {
  WipedString plain(values.object.dump(-1, ' ', false, Json::error_handler_t::replace));
  std::string sealed(Magic);
  // Sized in full before any pointer is taken, since a later resize could move the buffer. An
  // empty object "{}" gives 4 + 24 + 16 + 2 = 46 bytes.
  sealed.resize(Magic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.bytes.size());
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + Magic.size());
  // The key serves many rewrites, so each needs a new nonce: secretbox loses its protection when a
  // nonce repeats under one key.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.bytes.data()),
                        plain.bytes.size(), nonce, reinterpret_cast<const unsigned char*>(key.bytes.data()));
  return sealed;
}

}  // namespace

EncryptedFileCredentialStore::EncryptedFileCredentialStore(std::filesystem::path folder)
    : folder_(std::move(folder)), keyFile_(folder_ / "credentials.key"), sealedFile_(folder_ / "credentials.sealed") {}

Expected<std::optional<std::string>> EncryptedFileCredentialStore::Get(std::string_view key) {
  if (!SodiumReady()) return Fail("libsodium cannot start");
  const auto opened = TRY(OpenSealed(sealedFile_, keyFile_, MaxBytes));
  if (!opened) return std::optional<std::string>();
  auto found = opened->values.object.find(key);
  if (found == opened->values.object.end() || !found->is_string()) return std::optional<std::string>();
  return std::optional<std::string>(found->get<std::string>());
}

Expected<void> EncryptedFileCredentialStore::Set(std::string_view key, std::string_view value) {
  if (!SodiumReady()) return Fail("libsodium cannot start");
  TRY(files::CreatePrivateFolders(folder_));
  // The values kept so far with their key; nothing readable to keep (no file, a key
  // that is gone, a damaged file) starts afresh with a new key, so that a key that may
  // have leaked with a damaged file is not used again.
  auto opened = OpenSealed(sealedFile_, keyFile_, MaxBytes);
  std::unique_ptr<Opened> kept = opened ? std::move(opened).Value() : nullptr;
  if (kept == nullptr) {
    kept = std::make_unique<Opened>();
    kept->key.bytes.assign(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(kept->key.bytes.data(), kept->key.bytes.size());
    TRY(files::WritePrivateFileAtomically(keyFile_, kept->key.bytes));
  }
  kept->values.object[std::string(key)] = std::string(value);
  return files::WritePrivateFileAtomically(sealedFile_, Seal(kept->values, kept->key));
}

Expected<void> EncryptedFileCredentialStore::Remove(std::string_view key) {
  if (!SodiumReady()) return Fail("libsodium cannot start");
  auto opened = OpenSealed(sealedFile_, keyFile_, MaxBytes);
  if (!opened) {
    // What cannot be opened cannot be kept either: removing the file removes the value.
    std::error_code error;
    std::filesystem::remove(sealedFile_, error);
    if (error) return Fail("cannot remove " + sealedFile_.string() + ": " + error.message(), error.value());
    return {};
  }
  const std::unique_ptr<Opened>& kept = opened.Value();
  if (kept == nullptr || kept->values.object.erase(std::string(key)) == 0) return {};
  return files::WritePrivateFileAtomically(sealedFile_, Seal(kept->values, kept->key));
}

}  // namespace vornik::storage
