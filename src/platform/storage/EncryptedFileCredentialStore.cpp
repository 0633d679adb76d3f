/*
 * Keeps the values as one JSON object sealed under a random key, so changing one value means
 * opening, editing and sealing the whole object again. Get and Remove read the sealed file first
 * and then the key; Set reads the key first and replaces both files when the old object cannot be
 * recovered. ReadKey and Unseal report failure through an error text, and the caller decides what
 * it means: Get passes it on, Set starts afresh, Remove deletes the sealed file. Keys and opened
 * values are held in types that wipe their bytes on destruction.
 */
#include "platform/storage/EncryptedFileCredentialStore.h"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/storage/PrivateFiles.h"
#include "platform/storage/SmallFile.h"

namespace vornik::storage {
namespace {

using Json = nlohmann::json;

constexpr std::string_view Magic = "VKC1";

// A string whose bytes are wiped when it goes.
struct WipedString {
  // Copying is forbidden, which also leaves the type without a move, so a secret is not duplicated
  // into a second object. Functions can still return one because the result is built directly in
  // the caller's variable.
  std::string bytes;
  WipedString() = default;
  explicit WipedString(std::string b) : bytes(std::move(b)) {}
  WipedString(const WipedString&) = delete;
  WipedString& operator=(const WipedString&) = delete;
  ~WipedString() { Wipe(); }
  void Wipe() {
    // A plain memset just before the memory is released may be optimised away; sodium_memzero is
    // not.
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

// The key as stored, or empty when it is missing or not a key.
WipedString ReadKey(const std::filesystem::path& file, std::string& error) {
  SmallFile read = ReadSmallFile(file, crypto_secretbox_KEYBYTES);
  if (read.outcome == SmallFile::Outcome::Missing) {
    error = "the key file " + file.string() + " is missing";
    return {};
  }
  if (read.outcome != SmallFile::Outcome::Read || read.bytes.size() != crypto_secretbox_KEYBYTES) {
    error = read.error.empty() ? "the key file " + file.string() + " does not hold a key" : read.error;
    // A file of the wrong length may still hold part of a key, so its bytes are wiped too.
    sodium_memzero(read.bytes.data(), read.bytes.size());
    return {};
  }
  return WipedString(std::move(read.bytes));
}

// Opens the sealed file into `values`. Answers false with `error` when it cannot.
bool Unseal(const std::string& sealed, const WipedString& key, Values& values, std::string& error) {
  const std::size_t header = Magic.size() + crypto_secretbox_NONCEBYTES;
  // The smallest acceptable file is 4 + 24 + 16 = 44 bytes. Checking this first keeps the pointers
  // below inside the text and the unsigned subtraction for the plain size from wrapping: a 60-byte
  // file gives a 32-byte box and 16 plain bytes.
  if (sealed.size() < header + crypto_secretbox_MACBYTES || sealed.compare(0, Magic.size(), Magic) != 0) {
    error = "the credential file is not one of ours";
    return false;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + Magic.size());
  const auto* box = reinterpret_cast<const unsigned char*>(sealed.data() + header);
  const std::size_t boxSize = sealed.size() - header;
  WipedString plain(std::string(boxSize - crypto_secretbox_MACBYTES, '\0'));
  // The authentication tag is checked before decrypting, so a wrong key and a changed byte fail
  // alike here.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.bytes.data()), box, boxSize, nonce,
                                 reinterpret_cast<const unsigned char*>(key.bytes.data())) != 0) {
    error = "the credential file does not open with its key (changed or damaged)";
    return false;
  }
  // With exceptions off, a syntax error comes back as a discarded value.
  Json parsed = Json::parse(plain.bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = "the credential file holds no object";
    return false;
  }
  values.object = std::move(parsed);
  return true;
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
    : folder_(std::move(folder)),
      keyFile_(folder_ / "credentials.key"),
      sealedFile_(folder_ / "credentials.sealed") {}

CredentialStore::Read EncryptedFileCredentialStore::Get(std::string_view key) {
  Read read;
  if (!SodiumReady()) {
    read.error = "libsodium cannot start";
    return read;
  }
  SmallFile sealed = ReadSmallFile(sealedFile_, MaxBytes);
  if (sealed.outcome == SmallFile::Outcome::Missing) return read;
  if (sealed.outcome != SmallFile::Outcome::Read) {
    read.error = sealed.error;
    return read;
  }
  WipedString secretKey = ReadKey(keyFile_, read.error);
  // An empty key is ReadKey's sign of failure; the error text is already set.
  if (secretKey.bytes.empty()) return read;
  Values values;
  if (!Unseal(sealed.bytes, secretKey, values, read.error)) return read;
  auto found = values.object.find(key);
  // A member that is not a text counts as absent, without an error.
  if (found != values.object.end() && found->is_string()) read.value = found->get<std::string>();
  return read;
}

std::string EncryptedFileCredentialStore::Set(std::string_view key, std::string_view value) {
  if (!SodiumReady()) return "libsodium cannot start";
  if (std::string problem = CreatePrivateFolders(folder_); !problem.empty()) return problem;
  // The reason is dropped because a bad key and a bad sealed file both lead to the fresh start
  // below.
  std::string ignored;
  WipedString secretKey = ReadKey(keyFile_, ignored);
  Values values;
  bool keepOld = false;
  if (!secretKey.bytes.empty()) {
    SmallFile sealed = ReadSmallFile(sealedFile_, MaxBytes);
    keepOld = sealed.outcome == SmallFile::Outcome::Read && Unseal(sealed.bytes, secretKey, values, ignored);
  }
  if (!keepOld) {
    // Nothing readable to keep: start afresh with a new key, so that a key that may
    // have leaked with a damaged file is not used again.
    values.object = Json::object();
    secretKey.bytes.assign(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(secretKey.bytes.data(), secretKey.bytes.size());
    // The key reaches the disk before the file sealed with it; if this write fails, the sealed
    // file is not touched.
    if (std::string problem = WritePrivateFileAtomically(keyFile_, secretKey.bytes); !problem.empty()) {
      return problem;
    }
  }
  values.object[std::string(key)] = std::string(value);
  return WritePrivateFileAtomically(sealedFile_, Seal(values, secretKey));
}

std::string EncryptedFileCredentialStore::Remove(std::string_view key) {
  if (!SodiumReady()) return "libsodium cannot start";
  SmallFile sealed = ReadSmallFile(sealedFile_, MaxBytes);
  if (sealed.outcome == SmallFile::Outcome::Missing) return {};
  std::string problem;
  WipedString secretKey = ReadKey(keyFile_, problem);
  Values values;
  // Unseal comes last because it needs a full-length key and bytes that were really read.
  if (secretKey.bytes.empty() || sealed.outcome != SmallFile::Outcome::Read ||
      !Unseal(sealed.bytes, secretKey, values, problem)) {
    // What cannot be opened cannot be kept either: removing the file removes the value.
    std::error_code error;
    // A file that has vanished meanwhile sets no error, so that counts as removed.
    std::filesystem::remove(sealedFile_, error);
    return error ? "cannot remove " + sealedFile_.string() + ": " + error.message() : std::string{};
  }
  // Nothing erased means nothing to rewrite. Erasing the last value still leaves a sealed file,
  // holding "{}".
  if (values.object.erase(std::string(key)) == 0) return {};
  return WritePrivateFileAtomically(sealedFile_, Seal(values, secretKey));
}

}  // namespace vornik::storage
