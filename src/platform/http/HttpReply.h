#pragma once
// HttpExchange: what one request/reply exchange (one hop of a redirect chain) has seen so
// far. The transfer hands it the reply's header lines and body bytes as they arrive; it
// reads the status, Content-Length, Location and Set-Cookie lines, keeps the header lines
// when asked, passes the final reply's body to the sink and stops a body past its limit.
// Everything here comes from a server, so nothing in a line is trusted.
#include "platform/http/HttpCookieJar.h"
#include "platform/http/HttpSession.h"

#include <cstddef>
#include <cstdint>
#include <string>

// 301, 302, 303, 307 and 308.
bool HttpIsRedirectStatus(int32_t status);

struct HttpExchange {
  CHttpCookieJar* cookies = nullptr;
  IHttpTransferSink* sink = nullptr;
  std::string host;
  bool keepHeaders = false;
  int32_t status = 0;
  bool haveLocation = false;
  bool redirect = false;  // a redirect reply: its body is not the caller's
  uint64_t contentLength = 0;
  std::string headers;
  bool sinkStopped = false;
  bool aborted = false;
  uint64_t maxBody = HTTP_DEFAULT_MAX_BODY;
  uint64_t bodyBytes = 0;
  bool tooLarge = false;

  // One header line with or without its line end; returns the bytes taken (all of them).
  size_t HeaderLine(const char* data, size_t size);
  // Body bytes; returns the bytes taken, 0 to stop the transfer (the sink stopped it, or the
  // body went past its limit).
  size_t BodyData(const char* data, size_t size);
};
