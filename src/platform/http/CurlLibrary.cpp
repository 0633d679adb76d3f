#include "platform/http/CurlLibrary.h"

#include "platform/dynamic/SharedLibrary.h"

namespace vornik::http {

Expected<CurlLibrary> LoadCurlLibrary(const char* sharedObject) {
  CurlLibrary c;
  SharedLibrary library(sharedObject);
  library.Bind("curl_global_init", c.globalInit);
  library.Bind("curl_easy_init", c.easyInit);
  library.Bind("curl_easy_cleanup", c.easyCleanup);
  library.Bind("curl_easy_setopt", c.easySetopt);
  library.Bind("curl_easy_getinfo", c.easyGetinfo);
  library.Bind("curl_easy_strerror", c.easyStrerror);
  library.Bind("curl_slist_append", c.slistAppend);
  library.Bind("curl_slist_free_all", c.slistFreeAll);
  library.Bind("curl_multi_init", c.multiInit);
  library.Bind("curl_multi_cleanup", c.multiCleanup);
  library.Bind("curl_multi_setopt", c.multiSetopt);
  library.Bind("curl_multi_add_handle", c.multiAddHandle);
  library.Bind("curl_multi_remove_handle", c.multiRemoveHandle);
  library.Bind("curl_multi_perform", c.multiPerform);
  library.Bind("curl_multi_info_read", c.multiInfoRead);
  if (!library.Problem().empty()) return Fail(library.Problem());
  // Its global set-up once, before the first handle; never torn down, because handles may
  // live until the process ends. The library stays loaded for the same reason.
  if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Fail("libcurl's global set-up failed");
  return c;
}

Expected<const CurlLibrary*> CurlLibrary::Get() {
  static const Expected<CurlLibrary> loaded = LoadCurlLibrary("libcurl.so.4");
  if (!loaded) return Unexpected(loaded.Error());
  return &loaded.Value();
}

}  // namespace vornik::http
