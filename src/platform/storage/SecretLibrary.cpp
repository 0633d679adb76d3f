/*
 * Binds the libsecret functions at run time by name and hands them out as one table. The first Get
 * loads them; later calls reuse that result, a failure included.
 */
#include "platform/storage/SecretLibrary.h"

#include "platform/dynamic/SharedLibrary.h"

namespace vornik::storage {
namespace {

constexpr const char* SharedObject = "libsecret-1.so.0";

struct Loaded {
  SecretLibrary library;
  std::string problem;  // empty when every function is bound
};

Loaded Load() {
  Loaded loaded;
  SharedLibrary library(SharedObject);
  SecretLibrary& s = loaded.library;
  library.Bind("secret_password_lookup_sync", s.passwordLookup);
  library.Bind("secret_password_lookup_binary_sync", s.passwordLookupBinary);
  library.Bind("secret_password_store_binary_sync", s.passwordStoreBinary);
  library.Bind("secret_password_clear_sync", s.passwordClear);
  library.Bind("secret_password_free", s.passwordFree);
  library.Bind("secret_value_new", s.valueNew);
  library.Bind("secret_value_get", s.valueGet);
  library.Bind("secret_value_unref", s.valueUnref);
  // Asked after the last Bind, so that one text covers opening the library and binding its
  // functions.
  loaded.problem = library.Problem();
  return loaded;
}

}  // namespace

const SecretLibrary* SecretLibrary::Get(std::string& problem) {
  static const Loaded loaded = Load();
  problem = loaded.problem;
  // A partly bound table is never handed out. The pointer refers to the static, so callers must
  // not free it.
  return loaded.problem.empty() ? &loaded.library : nullptr;
}

}  // namespace vornik::storage
