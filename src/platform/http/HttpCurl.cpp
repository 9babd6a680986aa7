/*
 * Loads libcurl at run time and fills a table of function pointers. HttpCurl runs Open under a
 * once flag, so threads that arrive together wait for the same attempt and then share its result.
 * A failure is remembered too: later calls return nullptr without trying again.
 */
#include "platform/http/HttpCurl.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// Fills `slot` from the library; false when it lacks the function.
template <typename F>
bool Find(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

// Gives the table only when every function was found and global_init succeeded. The && chain stops
// at the first missing name, so a partly filled table is never handed out. The table is static, so
// the returned pointer stays valid after the function ends.
const THttpCurl* Open() {
  // Never closed: handles and TLS state made by it may live until the process ends.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static THttpCurl curl;
  const bool found = Find(library, "curl_global_init", curl.global_init) &&
                     Find(library, "curl_easy_init", curl.easy_init) &&
                     Find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                     Find(library, "curl_easy_reset", curl.easy_reset) &&
                     Find(library, "curl_easy_setopt", curl.easy_setopt) &&
                     Find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                     Find(library, "curl_multi_init", curl.multi_init) &&
                     Find(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                     Find(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                     Find(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                     Find(library, "curl_multi_perform", curl.multi_perform) &&
                     Find(library, "curl_multi_info_read", curl.multi_info_read) &&
                     Find(library, "curl_multi_poll", curl.multi_poll) &&
                     Find(library, "curl_slist_append", curl.slist_append) &&
                     Find(library, "curl_slist_free_all", curl.slist_free_all) &&
                     Find(library, "curl_url", curl.url) && Find(library, "curl_url_cleanup", curl.url_cleanup) &&
                     Find(library, "curl_url_set", curl.url_set) && Find(library, "curl_url_get", curl.url_get) &&
                     Find(library, "curl_free", curl.free) && Find(library, "curl_getdate", curl.getdate);
  // global_init has to succeed before other libcurl calls are made; the test order also keeps a
  // missing function from being called.
  if (!found || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;
}

}  // namespace

const THttpCurl* HttpCurl() {
  static const THttpCurl* opened = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { opened = Open(); });
  return opened;
}
