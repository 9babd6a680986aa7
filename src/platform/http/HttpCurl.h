#pragma once
// libcurl, opened the first time the program talks to a server rather than at every start:
// it and the libraries it stands on (TLS, Kerberos, LDAP, SSH...) are some thirty shared
// objects, whose loading and relocation cost a start a good part of its time before the first
// line of the log, for a transport most sessions never use.
#include <curl/curl.h>

// The libcurl functions the transport calls, named as libcurl names them without "curl_".
struct THttpCurl {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL* handle);
  void (*easy_reset)(CURL* handle);
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU* url);
  CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* text, unsigned flags);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** text, unsigned flags);
  void (*free)(void* text);
  time_t (*getdate)(const char* text, const time_t* unused);
};

// libcurl opened and initialised once, by whichever thread asks first; nullptr when it cannot
// be opened or lacks a function above (the transport then fails as if it could not connect).
const THttpCurl* HttpCurl();
