#pragma once

#include <libsecret/secret.h>

#include <string>

#include "common/Expected.h"

namespace vornik::storage {

// libsecret, opened when a session bus is there to ask for the Secret Service instead of
// when the program starts: without one (a headless run, a test, the sealed file chosen)
// it and the two crypto libraries it brings are never mapped.
struct SecretLibrary {
  decltype(&::secret_password_lookup_sync) passwordLookup = nullptr;
  decltype(&::secret_password_lookup_binary_sync) passwordLookupBinary = nullptr;
  decltype(&::secret_password_store_binary_sync) passwordStoreBinary = nullptr;
  decltype(&::secret_password_clear_sync) passwordClear = nullptr;
  decltype(&::secret_password_free) passwordFree = nullptr;
  decltype(&::secret_value_new) valueNew = nullptr;
  decltype(&::secret_value_get) valueGet = nullptr;
  decltype(&::secret_value_unref) valueUnref = nullptr;

  // The library, loaded once per process on the first call and kept; fails when it cannot
  // be loaded, with the same reason on every call.
  static Expected<const SecretLibrary*> Get();
};

}  // namespace vornik::storage
