#include "platform/http/CurlLibrary.h"

#include <dlfcn.h>

namespace vornik::http {
namespace {

// Looks up one symbol into `slot`; the first one missing is the problem.
template <class Function>
void BindSymbol(void* handle, const char* sharedObject, const char* name, Function& slot, std::string& problem) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (slot == nullptr && problem.empty()) problem = std::string(sharedObject) + " has no " + name;
}

}  // namespace

CurlLoad LoadCurlLibrary(const char* sharedObject) {
  CurlLoad loaded;
  void* handle = dlopen(sharedObject, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    loaded.problem = std::string("cannot load ") + sharedObject + ": " + (why != nullptr ? why : "unknown error");
    return loaded;
  }
  CurlLibrary& c = loaded.library;
  std::string& p = loaded.problem;
  const auto bind = [&](const char* name, auto& slot) { BindSymbol(handle, sharedObject, name, slot, p); };
  bind("curl_global_init", c.globalInit);
  bind("curl_easy_init", c.easyInit);
  bind("curl_easy_cleanup", c.easyCleanup);
  bind("curl_easy_setopt", c.easySetopt);
  bind("curl_easy_getinfo", c.easyGetinfo);
  bind("curl_easy_strerror", c.easyStrerror);
  bind("curl_slist_append", c.slistAppend);
  bind("curl_slist_free_all", c.slistFreeAll);
  bind("curl_multi_init", c.multiInit);
  bind("curl_multi_cleanup", c.multiCleanup);
  bind("curl_multi_setopt", c.multiSetopt);
  bind("curl_multi_add_handle", c.multiAddHandle);
  bind("curl_multi_remove_handle", c.multiRemoveHandle);
  bind("curl_multi_perform", c.multiPerform);
  bind("curl_multi_info_read", c.multiInfoRead);
  // Its global set-up once, before the first handle; never torn down, because handles may
  // live until the process ends. The library stays loaded for the same reason.
  if (p.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) p = "libcurl's global set-up failed";
  return loaded;
}

const CurlLibrary* CurlLibrary::Get(std::string& problem) {
  static const CurlLoad loaded = LoadCurlLibrary("libcurl.so.4");
  problem = loaded.problem;
  return loaded.problem.empty() ? &loaded.library : nullptr;
}

}  // namespace vornik::http
