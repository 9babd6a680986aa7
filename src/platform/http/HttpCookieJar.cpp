/*
 * Parses Set-Cookie values into per-host lists and builds the Cookie header from them. Store does
 * its parsing before it takes the lock, then replaces or appends, drops expired cookies and trims
 * the list. HeaderFor reads through CookiesOf, which locks and returns a copy, so it must not hold
 * the non-recursive lock itself. Host names are lowered on each access, so their case does not
 * matter.
 */
#include "platform/http/HttpCookieJar.h"

#include "platform/http/HttpCurl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Characters that cannot be sent back in a "Cookie:" header without breaking it.
bool SafeCookieText(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == ';') return false;
  }
  return true;
}

void DropExpired(std::vector<HttpCookie>& jar, int64_t now) {
  std::erase_if(jar, [now](const HttpCookie& c) { return c.expires != 0 && c.expires <= now; });
}

}  // namespace

void CHttpCookieJar::Store(const std::string& host, const std::string& setCookie, int64_t now) {
  if (host.empty()) return;
  HttpCookie cookie;
  bool haveMaxAge = false;
  size_t start = 0;
  bool first = true;
  // The bound includes size() so that an empty value still gets one pass and is rejected for
  // lacking a name. A trailing ';' just yields an empty attribute, which matches nothing.
  while (start <= setCookie.size()) {
    size_t end = setCookie.find(';', start);
    if (end == std::string::npos) end = setCookie.size();
    std::string part = setCookie.substr(start, end - start);
    start = end + 1;
    size_t eq = part.find('=');
    std::string key = Trim(eq == std::string::npos ? part : part.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : Trim(part.substr(eq + 1));
    if (first) {
      first = false;
      // The first part must be name=value; an empty value is allowed, an empty name is not.
      if (eq == std::string::npos || key.empty()) return;
      cookie.name = key;
      cookie.value = value;
      continue;
    }
    std::string attribute = Lower(key);
    if (attribute == "max-age") {
      errno = 0;
      char* stop = nullptr;
      long long seconds = std::strtoll(value.c_str(), &stop, 10);
      // The whole value must be a number that fits: "60x" or an overflow is skipped, leaving a
      // valid Expires to decide.
      if (value.empty() || *stop != '\0' || errno != 0) continue;
      // Max-Age wins over Expires in either order: this flag blocks a later one, and the
      // assignment below overwrites an earlier one. Since 0 means a session cookie, 1 stands for
      // already expired, and a sum that would overflow becomes 0.
      haveMaxAge = true;
      // Max-Age of zero or less removes the cookie at once.
      cookie.expires = seconds <= 0 ? 1 : (seconds > INT64_MAX - now ? 0 : now + seconds);
    } else if (attribute == "expires" && !haveMaxAge) {
      const THttpCurl* curl = HttpCurl();
      time_t when = curl ? curl->getdate(value.c_str(), nullptr) : -1;
      if (when != -1) cookie.expires = when <= 0 ? 1 : static_cast<int64_t>(when);
    } else if (attribute == "secure") {
      cookie.secure = true;
    }
  }
  if (!SafeCookieText(cookie.name) || !SafeCookieText(cookie.value)) return;
  if (cookie.name.size() + cookie.value.size() > HTTP_COOKIE_MAX_BYTES) return;

  std::lock_guard<std::mutex> guard(lock_);
  std::vector<HttpCookie>& jar = jars_[Lower(host)];
  // Replacing in place keeps the cookie's position, and so its turn for removal.
  auto same = std::find_if(jar.begin(), jar.end(), [&](const HttpCookie& c) { return c.name == cookie.name; });
  if (same != jar.end()) {
    *same = cookie;
  } else {
    jar.push_back(cookie);
  }
  // Runs after the replacement, so a server can delete a cookie by sending it again already
  // expired. It also runs before the limit, so dead cookies do not push out live ones.
  DropExpired(jar, now);
  if (jar.size() > HTTP_COOKIES_PER_HOST) jar.erase(jar.begin(), jar.end() - static_cast<std::ptrdiff_t>(HTTP_COOKIES_PER_HOST));
}

std::vector<HttpCookie> CHttpCookieJar::CookiesOf(const std::string& host, int64_t now) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = jars_.find(Lower(host));
  if (it == jars_.end()) return {};
  DropExpired(it->second, now);
  return it->second;
}

void CHttpCookieJar::Forget(const std::string& host) {
  std::lock_guard<std::mutex> guard(lock_);
  jars_.erase(Lower(host));
}

std::string CHttpCookieJar::HeaderFor(const std::string& host, bool https, int64_t now) {
  std::string header;
  for (const HttpCookie& c : CookiesOf(host, now)) {
    if (c.secure && !https) continue;
    if (!header.empty()) header += "; ";
    header += c.name;
    header += '=';
    header += c.value;
  }
  return header;
}
