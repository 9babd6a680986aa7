#pragma once
// The downloads screen's list, its progress text and the addresses it may ask, as plain
// functions over the content catalogue (game/downloads/ContentCatalogue.h).
#include "game/downloads/ContentCatalogue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// New rows stand out in this colour (ARGB).
inline constexpr uint32_t DOWNLOAD_NEW_ROW_COLOUR = 0xFFAA9922u;
// The custom list's address is shorter than this.
inline constexpr size_t DOWNLOAD_MAX_CUSTOM_ADDRESS = 512;

// One row of "DownloadList": the catalogue entry's title, its index, its colour (0 the list's
// own) and the second text "<description> (<size><mb>)".
struct TDownloadRow {
  std::string title;
  int32_t entry = 0;
  uint32_t colour = 0;
  std::string detail;
};

// The rows of the entries of type 0 (unless `hideSingle`) and type 1 (unless `hideMulti`),
// in catalogue order; an entry whose folder `folderExists` already, or whose file name names
// no folder, is left out. `mb` is the unit shown after the size.
std::vector<TDownloadRow> DownloadRows(const std::vector<TContentEntry>& entries, bool hideSingle, bool hideMulti,
                                       const std::function<bool(const std::string& folder)>& folderExists,
                                       const std::string& mb);

// The progress bar's text for `received` of `total` bytes: "%d%% (%dK / %dK)" in whole
// kilobytes, or "%dK" alone when the total is below a kilobyte (or unknown). `percent` is what
// the bar shows.
std::string DownloadProgressText(uint32_t received, uint32_t total, int32_t& percent);

// A typed custom list address: shorter than 512 characters, every character above 33 and
// below 128 (so no blank and no "!"), and an http or https address.
bool IsAcceptedCustomAddress(const std::u16string& text);
// An address the downloads may ask: "http://" or "https://" and a host.
bool IsDownloadAddress(const std::string& url);
// A package's address: its own URL when the entry has one, else "<host>/<name>/<file name>"
// with the file name's blanks and other unsafe bytes percent-encoded; "" when neither makes
// an address that may be asked.
std::string DownloadPackageUrl(const TContentEntry& entry, const std::string& contentHost,
                               const std::string& contentName);
