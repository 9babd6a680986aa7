/*
 * Walks one pointer through the variable's scheme, host, port and end, and gives up with "" at the
 * first piece that does not match.
 */
#include "kernel/net/TestServerOverride.h"

#include <cstdlib>
#include <cstring>

namespace {

bool TakePrefix(const char*& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return false;
  text += n;
  return true;
}

}  // namespace

std::string TestServerOverride() {
  const char* value = std::getenv("SALIENT_TEST_SERVER");
  if (!value) return "";
  const char* rest = value;
  if (!TakePrefix(rest, "http://") && !TakePrefix(rest, "https://")) return "";
  if (!TakePrefix(rest, "127.0.0.1") && !TakePrefix(rest, "localhost")) return "";
  if (*rest == ':') {
    ++rest;
    unsigned long port = 0;
    int digits = 0;
    // Stopping after six digits keeps port small, and the sixth is already enough to refuse the
    // value: "123456" leaves digits at 6.
    while (*rest >= '0' && *rest <= '9' && digits < 6) {
      port = port * 10 + static_cast<unsigned long>(*rest++ - '0');
      ++digits;
    }
    if (digits == 0 || digits > 5 || port == 0 || port > 65535) return "";
  }
  std::string address(value, static_cast<size_t>(rest - value));
  if (*rest == '/') ++rest;
  return *rest == 0 ? address : "";
}
