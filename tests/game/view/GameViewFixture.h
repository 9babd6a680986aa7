#pragma once
// What the campaign view's tests share: campaign folders written by the test, string tables
// as the game reads them, and what the list shows.
#include "support/TestPaths.h"

#include "data/Tweak.h"
#include "game/view/UIGameView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gameviewtest {

// A string table file as the game reads it: UTF-16 little-endian with its byte-order mark,
// one "TAG,"text"," a line.
inline std::string StringTable(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string text;
  for (const auto& [tag, value] : rows) text += tag + ",\"" + value + "\",\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testsupport::WriteFileBytes(path, bytes);
}

// The settings as the program starts with them (the defaults and CONFIG/SYSTEM.TXT of the
// working folder), and as they were again afterwards.
class CScopedTweaks {
 public:
  CScopedTweaks() : mBefore(gTweak) { gTweak.InitInstalled(); }
  ~CScopedTweaks() { gTweak = mBefore; }
  CScopedTweaks(const CScopedTweaks&) = delete;
  CScopedTweaks& operator=(const CScopedTweaks&) = delete;

 private:
  CTweak mBefore;
};

// The names of the listed campaigns' folders, in list order.
inline std::vector<std::string> ListedNames(const CUIGameView& view) {
  std::vector<std::string> names;
  for (const TCampaignListEntry& entry : view.GetCampaigns()) names.push_back(entry.name);
  return names;
}

}  // namespace gameviewtest
