/*
 * Names and describes listed games without a catalogue, from the string store and the campaign
 * folders. FindScenario files each map name under mKnown or mLacking, so that later calls for it
 * skip the file check and the checksum.
 */
#include "lobby/screens/LobbyChallengeHooks.h"

#include "data/StringStore.h"
#include "game/campaign/CampaignEntry.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelPath.h"
#include "lobby/LobbyScenario.h"
#include "lobby/SkirmishDescription.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Empty for a tag the store lacks, which FindScenario uses to fall back on the scenario's own
// name.
std::u16string Text(const char* tag) {
  return gStringStore && gStringStore->HasString(tag) ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}

}  // namespace

const TLobbyScenarioInfo* CLobbyChallengeHooks::FindScenario(const TLobbyGame& game) {
  if (const auto known = mKnown.find(game.mapName); known != mKnown.end()) return &known->second;
  if (mLacking.count(game.mapName)) return nullptr;
  TCampaignEntry entry;
  // A name from the server is only ever one plain folder or file name.
  const bool plain = ParseCampaignEntry(game.mapName.c_str(), entry) && entry.kind <= 3 &&
                     KernelIsPlainFileName(entry.campaign.c_str()) && KernelIsPlainFileName(entry.scenario.c_str());
  // Built only after both names have passed as plain, so that a name from the server cannot lead
  // the path elsewhere.
  const std::string folder = plain ? CampaignEntryFolder(entry) : std::string();
  // A skirmish needs no map file, so a valid name is enough; a scenario counts as held only if its
  // map is on disk.
  const bool held = plain && (game.IsSkirmish() ? true : FileExists((folder + "/SCENARIOS/" + entry.scenario + ".RKM").c_str()));
  if (!held) {
    mLacking[game.mapName] = true;
    return nullptr;
  }
  TLobbyScenarioInfo info;
  if (game.IsSkirmish()) {
    info.name = Text("IDS_SCENARIO_SKIRMISH");
  } else {
    const std::string tag = "IDS_SCENARIO_" + entry.scenario;
    info.name = Text(tag.c_str());
    if (info.name.empty()) info.name = LobbyShownText(entry.scenario);
    info.description = Text(("IDS_SCENARIO_DESC_" + entry.scenario).c_str());
    // Reads the hex text back as a number: "0000ABCD" gives 43981, and an unreadable map gives 0.
    info.checksum = static_cast<uint32_t>(std::strtoul(GetScenarioMapCRC(entry).c_str(), nullptr, 16));
  }
  return &(mKnown[game.mapName] = std::move(info));
}

std::u16string CLobbyChallengeHooks::DescribeSkirmish(const TLobbyGame& game, std::u16string& detail) {
  // With no campaign record, the armies get no campaign names and the closing campaign line is
  // left out.
  TSkirmishDescription description = DescribeSkirmishSettings(game.skirmish, game.coop, nullptr);
  detail = std::move(description.detail);
  return description.title;
}
