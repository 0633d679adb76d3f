/*
 * Keeps credentials as Secret Service items by blocking libsecret calls made through the table of
 * loaded functions. Connect must succeed first: it checks for a session bus, loads the library and
 * probes the service, and only then builds the store. Get, Set and Remove all match items by the
 * same schema and "key" attribute, so changing either would leave stored items unfound. Errors
 * arrive as a GError, which is turned into text and freed once.
 */
#include "platform/storage/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/storage/SecretLibrary.h"

namespace vornik::storage {
namespace {

// The entry with a null name ends the attribute list. The schema is static because libsecret is
// handed its address on every call.
const SecretSchema& Schema() {
  static const SecretSchema schema = {
      "org.vornik.Dashboard.Credential",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return schema;
}

// The GError's message, freed here.
std::string TakeMessage(GError* error) {
  std::string message = error->message != nullptr ? error->message : "unknown error";
  g_error_free(error);
  return message;
}

// GLib connects to DBUS_SESSION_BUS_ADDRESS, or to $XDG_RUNTIME_DIR/bus when that is
// unset. Without either it would try X11 auto-launching, which must never happen here.
bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute path is accepted; the socket is then looked for at, say,
  // "/run/user/1000/bus", and must really be a socket.
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

Expected<std::unique_ptr<SecretServiceCredentialStore>> SecretServiceCredentialStore::Connect() {
  if (!SessionBusConfigured()) {
    return Fail("no session bus");
  }
  const SecretLibrary* secret = TRY(SecretLibrary::Get());
  GError* failure = nullptr;
  // Only `failure` matters here: a null result without an error means that the service answered
  // and found nothing. secret_password_free accepts that null.
  gchar* probe = secret->passwordLookup(&Schema(), nullptr, &failure, "key", "", nullptr);
  if (failure != nullptr) {
    return Fail(TakeMessage(failure));
  }
  secret->passwordFree(probe);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<SecretServiceCredentialStore>(new SecretServiceCredentialStore(*secret));
}

Expected<std::optional<std::string>> SecretServiceCredentialStore::Get(std::string_view key) {
  // A string_view need not end in a zero byte, which the C call requires. The null after the name
  // ends the variadic attribute list.
  const std::string name(key);
  GError* failure = nullptr;
  SecretValue* value = secret_.passwordLookupBinary(&Schema(), nullptr, &failure, "key", name.c_str(), nullptr);
  if (failure != nullptr) {
    return Fail("cannot read \"" + name + "\" from the Secret Service: " + TakeMessage(failure));
  }
  // Stays empty when the service has no such item, which is not an error.
  std::optional<std::string> read;
  if (value != nullptr) {
    gsize length = 0;
    const gchar* bytes = secret_.valueGet(value, &length);
    // Copies by length, so zero bytes inside a credential survive, and does so before the unref
    // that may free them.
    read.emplace(bytes, length);
    secret_.valueUnref(value);
  }
  return read;
}

Expected<void> SecretServiceCredentialStore::Set(std::string_view key, std::string_view value) {
  const std::string name(key);
  const std::string label = "Vornik Dashboard: " + name;
  SecretValue* secret = secret_.valueNew(value.data(), static_cast<gssize>(value.size()), "text/plain");
  GError* failure = nullptr;
  secret_.passwordStoreBinary(&Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &failure, "key",
                              name.c_str(), nullptr);
  // Released before the error check, so that both ways out drop the reference.
  secret_.valueUnref(secret);
  if (failure != nullptr) {
    return Fail("cannot keep \"" + name + "\" in the Secret Service: " + TakeMessage(failure));
  }
  return {};
}

Expected<void> SecretServiceCredentialStore::Remove(std::string_view key) {
  const std::string name(key);
  GError* failure = nullptr;
  // The call's own result is also false when nothing matched, so only the GError tells a failure;
  // removing an absent key succeeds.
  secret_.passwordClear(&Schema(), nullptr, &failure, "key", name.c_str(), nullptr);
  if (failure != nullptr) {
    return Fail("cannot remove \"" + name + "\" from the Secret Service: " + TakeMessage(failure));
  }
  return {};
}

}  // namespace vornik::storage
