/*
 * Follows one reply as its header lines and body bytes arrive. A status line resets what earlier
 * lines set, the blank line decides between redirect and final reply, and BodyData relies on that
 * decision to pass bytes on or drop them. OnResponse is therefore called before any OnBody.
 */
#include "platform/http/HttpReply.h"

#include "platform/http/HttpUrl.h"

#include <cctype>
#include <ctime>

namespace {

std::string HeaderValue(const std::string& line, size_t nameLength) {
  size_t b = nameLength;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  return line.substr(b);
}

}  // namespace

bool HttpIsRedirectStatus(int32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t HttpExchange::HeaderLine(const char* data, size_t n) {
  HttpExchange& x = *this;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();

  if (HttpStartsWithNoCase(line, "HTTP/")) {
    // A new reply (after an interim 1xx one): start over.
    x.status = 0;
    x.headers.clear();
    x.haveLocation = false;
    x.redirect = false;
    x.contentLength = 0;
    size_t space = line.find(' ');
    if (space != std::string::npos) {
      int32_t status = 0;
      // Reads at most three digits: "HTTP/1.1 404 Not Found" has its space at 8, so positions 9 to
      // 11 give 404.
      for (size_t i = space + 1; i < line.size() && i < space + 4 && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        status = status * 10 + (line[i] - '0');
      }
      x.status = status;
    }
  } else if (line.empty()) {
    if (x.status >= 200) {
      // A redirect status without a Location cannot be followed, so it goes to the sink as an
      // ordinary reply.
      x.redirect = HttpIsRedirectStatus(x.status) && x.haveLocation;
      if (!x.redirect) x.sink->OnResponse(x.contentLength);
    }
  } else if (HttpStartsWithNoCase(line, "Set-Cookie:")) {
    x.cookies->Store(x.host, HeaderValue(line, 11), static_cast<int64_t>(std::time(nullptr)));
  } else if (HttpStartsWithNoCase(line, "Location:")) {
    x.haveLocation = true;
  } else if (HttpStartsWithNoCase(line, "Content-Length:")) {
    std::string v = HeaderValue(line, 15);
    uint64_t length = 0;
    bool valid = !v.empty();
    for (char c : v) {
      // Tested before multiplying, so that length * 10 + 9 still fits in 64 bits. A bad or
      // overflowing value is reported as 0.
      if (!std::isdigit(static_cast<unsigned char>(c)) || length > (UINT64_MAX - 9) / 10) {
        valid = false;
        break;
      }
      length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    x.contentLength = valid ? length : 0;
  }
  if (x.keepHeaders) {
    x.headers += line;
    // Each line ends in a NUL; the blank line adds one more, which closes the block.
    x.headers += '\0';
  }
  return n;
}

size_t HttpExchange::BodyData(const char* data, size_t n) {
  HttpExchange& x = *this;
  // The bytes are claimed as taken, because a smaller count would make libcurl fail the transfer.
  if (x.redirect || x.status < 200) return n;
  // The announced length is checked by libcurl; this catches a body that never announced one.
  if (n > x.maxBody - x.bodyBytes) {
    x.tooLarge = true;
    return 0;
  }
  x.bodyBytes += n;
  if (!x.sink->OnBody(data, n)) {
    x.sinkStopped = true;
    return 0;
  }
  return n;
}

