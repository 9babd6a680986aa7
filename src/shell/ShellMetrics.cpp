/*
 * Builds metric addresses and the body of the error log upload, then hands them to the HTTP queue.
 * Both routes check the player's consent and an https address first, and end silently without
 * them. A metric is sent only if MetricUrl returns a non-empty address, while the log is read
 * whole and goes through PrepareErrorLog before it is posted.
 */
#include "shell/ShellMetrics.h"

#include "data/Options.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelReport.h"
#include "shell/core/ProductConfig.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Something must follow the scheme. The comparison comes first, so address[8] is not read in a
// shorter string.
bool IsHttps(const char* address) { return std::strncmp(address, "https://", 8) == 0 && address[8] != 0; }

// Query values travel percent-encoded: a metric name never changes the address's shape.
std::string Encode(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are read unsigned so that those above 127 still give table indexes from 0 to 15.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: a space, 0x20, becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool ShellMayShareUsage() { return gOptions && gOptions->mValues[OPTION_SHARE_USAGE] != 0; }

std::string CShellMetrics::MetricUrl(const char* name, int32_t value, int32_t set) {
  const CProductConfig& config = ProductConfig();
  const char* setName = MetricSetName(set);
  if (!name || !setName || !ShellMayShareUsage() || !IsHttps(config.mMetricsUrl)) return {};
  std::string url = config.mMetricsUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += '/';
  url += Encode(config.mProductTag);
  url += "/metrics.php?stringName=";
  url += Encode(name);
  url += "&stringValue=";
  url += std::to_string(value);
  url += "&set=";
  url += setName;
  // The field also needs room for the closing zero; an address too long is dropped whole, since a
  // cut one would carry wrong values.
  if (url.size() >= HTTP_URL_FIELD) return {};
  return url;
}

void CShellMetrics::SendMetric(const char* name, int32_t value, int32_t set) {
  const std::string url = MetricUrl(name, value, set);
  if (!url.empty()) HTTPSendURLWithCommand(HTTP_NO_REQUESTER, url.c_str(), 0, 0, 0);
}

std::string CShellMetrics::PrepareErrorLog(const std::string& log, const std::string& home) {
  std::string out;
  // An empty home or a bare "/" would match all over the log, so the text is then left as it is.
  if (home.size() > 1) {
    std::size_t from = 0;
    for (std::size_t at = log.find(home); at != std::string::npos; at = log.find(home, at + 1)) {
      // Only the folder itself: "/home/ann" is not the start of "/home/anna".
      if (at < from) continue;
      const std::size_t end = at + home.size();
      // A match at the very end of the log counts as the whole folder, as if a slash followed.
      const char next = end < log.size() ? log[end] : '/';
      if (std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '-' || next == '.') continue;
      out.append(log, from, at - from);
      out += '~';
      from = end;
    }
    out.append(log, from, std::string::npos);
  } else {
    out = log;
  }
  // The cut comes after the replacement, so no home path is split before it can be found. A text
  // of 70000 bytes loses its first 4464.
  if (out.size() > ERROR_LOG_UPLOAD_LIMIT) out.erase(0, out.size() - ERROR_LOG_UPLOAD_LIMIT);
  return out;
}

void CShellMetrics::UploadErrorLog() {
  KernelDebugPrint("PLATFORM: LINUX");
  const CProductConfig& config = ProductConfig();
  if (!ShellMayShareUsage() || !IsHttps(config.mFeedHost)) return;
  std::ifstream file(KernelGetLogPath(), std::ios::binary);
  if (!file) return;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const char* home = std::getenv("HOME");
  const std::string body = PrepareErrorLog(bytes.str(), home ? home : "");
  char path[HTTP_URL_FIELD];
  std::snprintf(path, sizeof path, "/dev_feed/%s/feed.php", Encode(config.mProductTag).c_str());
  HTTPPostData(body.data(), static_cast<uint32_t>(body.size()), ERROR_LOG_REQUESTER, config.mFeedHost, path,
               0xFFFFFFFFu, 0);
}
