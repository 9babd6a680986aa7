/*
 * Turns a scenario's text form into an entry and back, and works out its campaign folder. The kind
 * drives all three: its low bit means the user folder, and 2 or more means CAMPAIGNS.
 */
#include "game/campaign/CampaignEntry.h"

#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFolders.h"

#include <cstring>

namespace {

constexpr const char* kPrefixes[4] = {"", "*", "<", ">"};

// Changes only ASCII letters; other bytes stay as they are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool ParseCampaignEntry(const char* text, TCampaignEntry& entry) {
  entry = TCampaignEntry{};
  if (!text) text = "";
  if (*text == '*' || *text == '<' || *text == '>') {
    entry.kind = *text == '*' ? 1u : *text == '<' ? 2u : 3u;
    ++text;
  }
  // The first "*" after the prefix splits the names: "<isle*bay" gives kind 2, "ISLE" and "BAY".
  const char* star = std::strchr(text, '*');
  if (!star) {
    KernelWarning("Invalid campaign entry, cannot find *");
    return false;
  }
  entry.campaign = Upper(std::string(text, star));
  entry.scenario = Upper(star + 1);
  return true;
}

std::string FormatCampaignEntry(const TCampaignEntry& entry) {
  if (entry.kind > 3) return {};
  return std::string(kPrefixes[entry.kind]) + entry.campaign + "*" + entry.scenario;
}

std::string CampaignEntryFolder(const TCampaignEntry& entry) {
  std::string folder = std::string(entry.kind < 2 ? "MULTIPLAYER/" : "CAMPAIGNS/") + entry.campaign;
  if (entry.kind & 1) folder = OsDocumentsFolder() + "/" + UserFilesFolder() + "/" + folder;
  return folder;
}
