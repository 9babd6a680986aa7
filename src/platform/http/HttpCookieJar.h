#pragma once
// The server's cookies, kept in memory only and never written to disk. Each host has its own
// jar: a cookie is only ever sent back to the host that set it (a Domain attribute cannot
// widen that), a cookie of the same name replaces the old one, and expired cookies are
// dropped. A host keeps at most HTTP_COOKIES_PER_HOST cookies (the oldest goes to make room,
// as browsers do) of at most HTTP_COOKIE_MAX_BYTES each (name and value; a longer one is
// ignored), so a server cannot fill the memory. Safe to share between threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

inline constexpr size_t HTTP_COOKIES_PER_HOST = 50;
inline constexpr size_t HTTP_COOKIE_MAX_BYTES = 4096;

struct HttpCookie {
  std::string name;
  std::string value;
  int64_t expires = 0;  // seconds since the epoch; 0 for a cookie that lasts the session
  bool secure = false;  // only sent over HTTPS
};

class CHttpCookieJar {
 public:
  // Takes the value of one "Set-Cookie:" header received from `host` at time `now`.
  // A malformed value is ignored.
  void Store(const std::string& host, const std::string& setCookie, int64_t now);

  // The value of the "Cookie:" header for a request to `host` ("name=value; name2=value2"),
  // cookies in the order they were first set; "" when there is none.
  std::string HeaderFor(const std::string& host, bool https, int64_t now);

  // The cookies kept for `host`, expired ones left out.
  std::vector<HttpCookie> CookiesOf(const std::string& host, int64_t now);

  // Drops every cookie of `host` (a session that ends leaves nothing to send back).
  void Forget(const std::string& host);

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<HttpCookie>> jars_;  // by lower-case host
};
