/*
 * Binds the libsecret functions the program calls to typed pointers at run time. Load fills the
 * whole table or fails, so whoever gets a table can call its members without null checks.
 */
#include "platform/storage/SecretLibrary.h"

#include "platform/dynamic/SharedLibrary.h"

namespace vornik::storage {
namespace {

constexpr const char* SharedObject = "libsecret-1.so.0";

Expected<SecretLibrary> Load() {
  SecretLibrary s;
  SharedLibrary library(SharedObject);
  library.Bind("secret_password_lookup_sync", s.passwordLookup);
  library.Bind("secret_password_lookup_binary_sync", s.passwordLookupBinary);
  library.Bind("secret_password_store_binary_sync", s.passwordStoreBinary);
  library.Bind("secret_password_clear_sync", s.passwordClear);
  library.Bind("secret_password_free", s.passwordFree);
  library.Bind("secret_value_new", s.valueNew);
  library.Bind("secret_value_get", s.valueGet);
  library.Bind("secret_value_unref", s.valueUnref);
  if (!library.Problem().empty()) return Fail(library.Problem());
  return s;
}

}  // namespace

Expected<const SecretLibrary*> SecretLibrary::Get() {
  // A local static is initialised once even when threads race for it, and a failure is kept like a
  // success. The pointer returned below stays valid until the program's static objects are
  // destroyed.
  static const Expected<SecretLibrary> loaded = Load();
  if (!loaded) return Unexpected(loaded.Error());
  return &loaded.Value();
}

}  // namespace vornik::storage
