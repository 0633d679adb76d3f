#include "platform/http/CurlLibrary.h"

#include <dlfcn.h>

namespace vornik::http {
namespace {

constexpr const char* SharedObject = "libcurl.so.4";

struct Loaded {
  CurlLibrary library;
  std::string problem;  // empty when the library is usable
};

// Looks up one symbol into `slot`; the first one missing is the problem.
template <class Function>
void Bind(void* handle, const char* name, Function& slot, std::string& problem) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (slot == nullptr && problem.empty()) problem = std::string(SharedObject) + " has no " + name;
}

Loaded Load() {
  Loaded loaded;
  void* handle = dlopen(SharedObject, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.problem = std::string("cannot load ") + SharedObject + ": " + (why != nullptr ? why : "unknown error");
    return loaded;
  }
  CurlLibrary& c = loaded.library;
  std::string& p = loaded.problem;
  Bind(handle, "curl_global_init", c.globalInit, p);
  Bind(handle, "curl_easy_init", c.easyInit, p);
  Bind(handle, "curl_easy_cleanup", c.easyCleanup, p);
  Bind(handle, "curl_easy_setopt", c.easySetopt, p);
  Bind(handle, "curl_easy_getinfo", c.easyGetinfo, p);
  Bind(handle, "curl_easy_strerror", c.easyStrerror, p);
  Bind(handle, "curl_slist_append", c.slistAppend, p);
  Bind(handle, "curl_slist_free_all", c.slistFreeAll, p);
  Bind(handle, "curl_multi_init", c.multiInit, p);
  Bind(handle, "curl_multi_cleanup", c.multiCleanup, p);
  Bind(handle, "curl_multi_setopt", c.multiSetopt, p);
  Bind(handle, "curl_multi_add_handle", c.multiAddHandle, p);
  Bind(handle, "curl_multi_remove_handle", c.multiRemoveHandle, p);
  Bind(handle, "curl_multi_perform", c.multiPerform, p);
  Bind(handle, "curl_multi_info_read", c.multiInfoRead, p);
  // Its global set-up once, before the first handle; never torn down, because handles may
  // live until the process ends. The library stays loaded for the same reason.
  if (p.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) p = "libcurl's global set-up failed";
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& problem) {
  static const Loaded loaded = Load();
  problem = loaded.problem;
  return loaded.problem.empty() ? &loaded.library : nullptr;
}

}  // namespace vornik::http
