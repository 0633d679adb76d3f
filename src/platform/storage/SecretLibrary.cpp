#include "platform/storage/SecretLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace vornik::storage {
namespace {

constexpr const char* SharedObject = "libsecret-1.so.0";

struct Loaded {
  SecretLibrary library;
  std::string problem;  // empty when every function is bound
};

Loaded Load() {
  Loaded loaded;
  void* handle = dlopen(SharedObject, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.problem = std::string("cannot load ") + SharedObject + ": " + (why != nullptr ? why : "unknown error");
    return loaded;
  }
  SecretLibrary& s = loaded.library;
  const auto bind = [&](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
    if (slot == nullptr && loaded.problem.empty()) loaded.problem = std::string(SharedObject) + " has no " + name;
  };
  bind("secret_password_lookup_sync", s.passwordLookup);
  bind("secret_password_lookup_binary_sync", s.passwordLookupBinary);
  bind("secret_password_store_binary_sync", s.passwordStoreBinary);
  bind("secret_password_clear_sync", s.passwordClear);
  bind("secret_password_free", s.passwordFree);
  bind("secret_value_new", s.valueNew);
  bind("secret_value_get", s.valueGet);
  bind("secret_value_unref", s.valueUnref);
  return loaded;
}

}  // namespace

const SecretLibrary* SecretLibrary::Get(std::string& problem) {
  static const Loaded loaded = Load();
  problem = loaded.problem;
  return loaded.problem.empty() ? &loaded.library : nullptr;
}

}  // namespace vornik::storage
