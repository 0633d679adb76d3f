#pragma once

#include <curl/curl.h>

#include <string>

#include "common/Expected.h"

namespace vornik::http {

// libcurl, opened when the first transfer needs it instead of when the program starts.
// libcurl brings two dozen libraries of its own (TLS twice, Kerberos, LDAP, SSH, RTMP, IDN,
// ...): loading and relocating them took about 6 ms of every start, and a start that
// shows the sign-in sends no request at all.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&::curl_multi_init) multiInit = nullptr;
  decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
  CURLMcode (*multiSetopt)(CURLM*, CURLMoption, ...) = nullptr;
  decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&::curl_multi_perform) multiPerform = nullptr;
  decltype(&::curl_multi_info_read) multiInfoRead = nullptr;

  // The library, loaded and globally initialised once per process on the first call (from
  // any thread) and kept until the process ends; fails when it cannot be loaded, with the
  // same reason on every call.
  static Expected<const CurlLibrary*> Get();
};

// What loading a libcurl shared object gave: every function bound and its global set-up
// done, or the reason why not. Get() loads "libcurl.so.4" once; a failed load leaves the
// object loaded, as a successful one.
Expected<CurlLibrary> LoadCurlLibrary(const char* sharedObject);

}  // namespace vornik::http
