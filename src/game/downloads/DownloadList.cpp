/*
 * Turns catalogue entries into list rows, byte counts into progress text, and entries or typed
 * text into addresses, keeping no state between calls. An entry's own link and an address built
 * from the host both pass IsDownloadAddress before they are returned, and a refusal comes back as
 * an empty string. A row carries its catalogue index, since left-out entries make row numbers and
 * catalogue indexes differ.
 */
#include "game/downloads/DownloadList.h"

#include "game/downloads/DownloadInstall.h"
#include "kernel/net/HTTPQueue.h"

#include <algorithm>
#include <cstdio>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

}  // namespace

std::vector<TDownloadRow> DownloadRows(const std::vector<TContentEntry>& entries, bool hideSingle, bool hideMulti,
                                       const std::function<bool(const std::string& folder)>& folderExists,
                                       const std::string& mb) {
  std::vector<TDownloadRow> rows;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TContentEntry& entry = entries[i];
    const bool shown = (entry.type == 0 && !hideSingle) || (entry.type == 1 && !hideMulti);
    if (!shown) continue;
    const std::string folder = DownloadFolderName(entry.name);
    // The empty name is tested first, because it would otherwise ask about the parent "CAMPAIGNS/"
    // itself.
    if (folder.empty() || folderExists((entry.type == 1 ? "MULTIPLAYER/" : "CAMPAIGNS/") + folder)) continue;
    TDownloadRow row;
    row.title = entry.shownName;
    row.entry = static_cast<int32_t>(i);
    row.colour = entry.isNew ? DOWNLOAD_NEW_ROW_COLOUR : 0;
    char size[64];
    std::snprintf(size, sizeof size, " (%0.2f%s)", static_cast<double>(entry.size), mb.c_str());
    row.detail = entry.description + size;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string DownloadProgressText(uint32_t received, uint32_t total, int32_t& percent) {
  const uint32_t r = received / 1024;
  const uint32_t t = total / 1024;
  char text[64];
  if (t == 0) {
    percent = 0;
    std::snprintf(text, sizeof text, "%uK", r);
  } else {
    // 2560 of 10240 bytes become 2 and 10 whole kilobytes, so the result is 20; more received than
    // announced stays at 100.
    percent = static_cast<int32_t>(std::min<uint64_t>(uint64_t{r} * 100 / t, 100));
    std::snprintf(text, sizeof text, "%d%% (%uK / %uK)", percent, r, t);
  }
  return text;
}

bool IsDownloadAddress(const std::string& url) {
  size_t host = 0;
  if (StartsWith(url, "https://")) {
    host = 8;
  } else if (StartsWith(url, "http://")) {
    host = 7;
  } else {
    return false;
  }
  // A slash or colon right after the scheme means there is no host, and HTTP_URL_FIELD characters
  // would leave no room for a terminator.
  if (url.size() <= host || url[host] == '/' || url[host] == ':' || url.size() >= HTTP_URL_FIELD) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7F) return false;
  }
  return true;
}

bool IsAcceptedCustomAddress(const std::u16string& text) {
  if (text.size() >= DOWNLOAD_MAX_CUSTOM_ADDRESS) return false;
  std::string narrow;
  for (char16_t c : text) {
    if (c <= 33 || c >= 128) return false;
    narrow += static_cast<char>(c);
  }
  return IsDownloadAddress(narrow);
}

std::string DownloadPackageUrl(const TContentEntry& entry, const std::string& contentHost,
                               const std::string& contentName) {
  // An entry with its own link never falls back to the content host, even when that link is
  // refused.
  if (!entry.link.empty()) return IsDownloadAddress(entry.link) ? entry.link : "";
  if (contentHost.empty() || DownloadFolderName(entry.name).empty()) return "";
  std::string url = contentHost + "/" + contentName + "/";
  for (char c : entry.name) {
    if (IsUnreserved(c)) {
      url += c;
    } else {
      char escaped[4];
      // A blank becomes "%20" and a slash "%2F"; without the unsigned cast a byte above 0x7F could
      // be negative and print more than two digits.
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      url += escaped;
    }
  }
  return IsDownloadAddress(url) ? url : "";
}
