/*
 * Builds a request URL from a server setting and a path, and shortens a URL for the log. Building
 * settles scheme, host, port and path in turn, and the first check that fails returns false before
 * the caller's string is written.
 */
#include "platform/http/HttpUrl.h"

#include <cctype>

namespace {

bool HostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

}  // namespace

bool HttpStartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::string HttpUrlForLog(const std::string& url) {
  std::string out = url.substr(0, url.find_first_of("?#"));
  size_t authority = out.find("//");
  authority = authority == std::string::npos ? 0 : authority + 2;
  size_t end = out.find('/', authority);
  size_t at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
  return out;
}

bool HttpServerUrl(const std::string& server, const std::string& path, std::string& url) {
  std::string scheme = "http";
  std::string rest = server;
  if (HttpStartsWithNoCase(server, "https://")) {
    scheme = "https";
    rest = server.substr(8);
  } else if (HttpStartsWithNoCase(server, "http://")) {
    rest = server.substr(7);
  } else if (server.find("://") != std::string::npos) {
    return false;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();

  std::string host = rest;
  std::string port;
  size_t colon = rest.rfind(':');
  // An IPv6 address holds colons itself, so brackets decide where it ends: "[::1]:8080" gives host
  // "::1" and port "8080".
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      port = rest.substr(close + 2);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (char c : host) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    host = "[" + host + "]";
  } else {
    if (colon != std::string::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (char c : host) {
      if (!HostChar(c)) return false;
    }
  }
  if (!port.empty()) {
    // Five digits hold the value to 99999 at most, so it cannot overflow before the range check.
    if (port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
  }
  // Read as unsigned, so bytes from 0x80 up are not mistaken for control characters.
  for (unsigned char c : path) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  url = scheme + "://" + host + (port.empty() ? "" : ":" + port) + (!path.empty() && path[0] == '/' ? "" : "/") + path;
  return true;
}
