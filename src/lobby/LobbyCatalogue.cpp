/*
 * Reads the installed campaigns into one flat list of records that can be shown or searched by
 * entry text. Refresh empties the list, LoadCampaigns walks the folder of each kind, and
 * LoadCampaign turns one CAMPAIGN.TXT into a campaign record directly followed by its scenarios.
 * Bit 0 of a kind marks the player's folder, and kinds 2 and 3 are co-operative. Texts come from
 * the shared string store, which holds a campaign's tables only while its records are made. Order
 * matters: Find returns the first match, and a scenario belongs to the last campaign record before
 * it.
 */
#include "lobby/LobbyCatalogue.h"

#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "lobby/LobbyScenario.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kManifest = "CORE/MANIFEST.TXT";

bool IsUserKind(uint32_t kind) { return (kind & 1) != 0; }
bool IsCoopKind(uint32_t kind) { return kind == 2 || kind == 3; }

// Without a string store every text is empty, which lets the catalogue be read all the same.
std::u16string Text(const char* tag) {
  return gStringStore ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}
bool HasText(const char* tag) { return gStringStore && gStringStore->HasString(tag); }

std::u16string Widen(const char* text) {
  std::u16string out;
  // The cast through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9 and not
  // U+FFE9.
  for (const char* c = text; *c; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return out;
}

std::u16string Limited(std::u16string text) {
  if (text.size() > LOBBY_RECORD_TEXT_LIMIT) text.resize(LOBBY_RECORD_TEXT_LIMIT);
  return text;
}

// The tags of a file's first chunk, or of the lines before any chunk in a file that has none.
CParserChunk* FirstChunk(CParserFile& file) {
  return file.GetChunkCount() > 0 ? file.GetChunk(0) : file.GetDefaultChunk();
}

// A campaign's CAMPAIGN.TXT: the program's through its archive (trusted); the player's from
// its archive or disk in the mode that refuses a broken file (null then).
std::unique_ptr<CParserFile> ReadCampaignFile(const std::string& folder, bool user, CCampaignAccess& access) {
  const std::string path = folder + "/CAMPAIGN.TXT";
  if (!user) return access.OpenParserFile(path.c_str(), false, false);
  std::unique_ptr<char[]> image;
  uint32_t size = 0;
  access.LoadFileData(path.c_str(), &image, &size, 0);
  std::vector<char> disk;
  const char* bytes = image.get();
  // The disk is tried only when LoadFileData hands back no bytes, so the campaign's archive goes
  // before a loose file.
  if (!bytes) {
    if (!ReadWholeFile(path.c_str(), disk)) return nullptr;
    bytes = disk.data();
    size = static_cast<uint32_t>(disk.size());
  }
  auto file = std::make_unique<CParserFile>(bytes, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (file->HasError()) {
    KernelWarning("Campaign %s left out of the new-game list: %s", folder.c_str(), file->GetError());
    return nullptr;
  }
  return file;
}

// A limit of the catalogue broken: fatal in the program's data, the campaign skipped in the
// player's.
bool LimitBroken(bool user, const std::string& message) {
  if (!user) KernelFatalError(message.c_str(), __FILE__, __LINE__);
  KernelWarning("%s (campaign left out)", message.c_str());
  // The constant true lets the call end an && chain: the first operand tests the limit, this one
  // reports it, and the caller's return follows.
  return true;
}

}  // namespace

// Pointers and references to records taken before this call are invalid afterwards. The skirmish
// records go last, after the campaigns' own.
void CLobbyCatalogue::Refresh() {
  Clear();
  for (uint32_t kind = 0; kind < 4; ++kind) LoadCampaigns(kind);
  AddSkirmishRecords();
}

void CLobbyCatalogue::LoadCampaigns(uint32_t kind) {
  const char* root = kind < 2 ? "MULTIPLAYER" : "CAMPAIGNS";
  std::string folder = root;
  if (IsUserKind(kind)) {
    char path[KERNEL_MAX_PATH];
    // Without a user path this source adds nothing; the other kinds are not affected.
    if (!UserFilePath(root, path)) return;
    folder = path;
  }
  std::unique_ptr<CParserFile> manifest;
  if (kind == 0) {
    manifest = std::make_unique<CParserFile>(kManifest, false);
    // With no manifest the filter below is off, and all campaign folders of kind 0 are tried.
    if (!manifest->WasFound()) manifest.reset();
  }
  const auto entries = FindFilesInDir((folder + "/*").c_str(), false);
  for (uint32_t i = 0; entries && i < entries->mArrayCount; ++i) {
    const KernelFindData& entry = (*entries)[i];
    // Skipping names with a leading dot also skips the "." and ".." entries.
    if ((entry.attributes & 0x10u) == 0 || entry.fileName[0] == '.') continue;
    if (manifest && !FirstChunk(*manifest)->HasTag(entry.fileName)) continue;
    LoadCampaign(folder + "/" + entry.fileName, entry.fileName, kind);
  }
}

void CLobbyCatalogue::LoadCampaign(const std::string& folder, const char* name, uint32_t kind) {
  const bool user = IsUserKind(kind);
  // One access object serves the campaign file and, further down, the map CRC of each scenario.
  CCampaignAccess access(folder.c_str());
  std::unique_ptr<CParserFile> file = ReadCampaignFile(folder, user, access);
  if (!file) return;
  const uint32_t count = file->GetChunkCount();
  // The limit counts all chunks, including those a co-operative list drops below: 32 pass, 33 do
  // not.
  if (count > LOBBY_MAX_SCENARIOS &&
      LimitBroken(user, KernelFormat("Too many scenarios in campaign, max is %u:\n%s", LOBBY_MAX_SCENARIOS, folder.c_str())))
    return;
  // Chunks are gathered before anything is recorded, so a campaign refused at its last scenario
  // leaves neither records nor loaded strings behind.
  std::vector<CParserChunk*> scenarios;
  for (uint32_t i = 0; i < count; ++i) {
    CParserChunk* chunk = file->GetChunk(static_cast<int32_t>(i));
    if (std::strlen(chunk->GetName()) > LOBBY_SCENARIO_NAME_LIMIT &&
        LimitBroken(user, KernelFormat("Campaign name too long:\n%s\n%s", folder.c_str(), chunk->GetName())))
      return;
    bool coop = false;
    // The tag must be readable and true; a scenario without COOP is dropped from the co-operative
    // lists.
    if (IsCoopKind(kind) && !(chunk->GetBool("COOP", coop) && coop)) continue;
    scenarios.push_back(chunk);
  }
  if (IsCoopKind(kind) && scenarios.empty()) return;

  // Campaigns use the same tags, such as IDS_CAMPAIGN_NAME, for their own texts. The group
  // therefore has to be unloaded before the next campaign loads, and an early return between here
  // and the unload would leave it in place.
  if (gStringStore) gStringStore->LoadLanguage(folder.c_str(), LOBBY_CATALOGUE_STRINGS);
  TLobbyRecord campaign;
  campaign.entry.kind = kind + LOBBY_RECORD_CAMPAIGN;
  campaign.entry.campaign = name;
  campaign.displayName = Limited(Text("IDS_CAMPAIGN_NAME"));
  const std::u16string sides[2] = {Limited(Text("IDS_SIDETYPE0")), Limited(Text("IDS_SIDETYPE1"))};
  // A skirmish with the campaign's armies is listed by this record: its sides are named too.
  campaign.sideNames[0] = sides[0];
  campaign.sideNames[1] = sides[1];
  {
    // Army tags are turned into text now, while the campaign's own tables are loaded; after the
    // unload below they could no longer be looked up there.
    CSkirmishInfo lists;
    lists.LoadArmyList(folder.c_str(), true);
    for (int32_t i = 0; i < lists.GetArmyCount(); ++i)
      campaign.campaign.armies.push_back({lists.GetArmy(i).name, Text(lists.GetArmy(i).textTag)});
  }
  // The record is moved from and must not be read again. The side names also live in `sides`,
  // which the scenarios below fall back on.
  mRecords.push_back(std::move(campaign));

  for (CParserChunk* chunk : scenarios) {
    TLobbyRecord record;
    record.entry.kind = kind;
    record.entry.campaign = name;
    record.entry.scenario = chunk->GetName();
    const std::string nameTag = "IDS_SCENARIO_" + record.entry.scenario;
    // A scenario "Ford" is looked up as IDS_SCENARIO_Ford; without that string its chunk name is
    // shown.
    record.displayName = Limited(HasText(nameTag.c_str()) ? Text(nameTag.c_str()) : Widen(chunk->GetName()));
    const std::string descTag = "IDS_SCENARIO_DESC_" + record.entry.scenario;
    if (HasText(descTag.c_str())) record.description = Text(descTag.c_str());
    int32_t sideIds[2] = {-1, -1};
    // The CRC arrives as hexadecimal text, and empty text gives 0. The same call fills sideIds; an
    // id still at -1 means no side name of its own.
    record.mapCRC = static_cast<uint32_t>(std::strtoul(GetScenarioMapCRC(record.entry, &access, sideIds).c_str(), nullptr, 16));
    for (int s = 0; s < 2; ++s) {
      const std::string sideTag = KernelFormat("IDS_SIDENAME%d", sideIds[s]);
      // A scenario's side is named by its own id if that string exists, else by the campaign's
      // side type.
      record.sideNames[s] = sideIds[s] != -1 && HasText(sideTag.c_str()) ? Limited(Text(sideTag.c_str())) : sides[s];
    }
    mRecords.push_back(std::move(record));
  }
  if (gStringStore) gStringStore->UnloadGroup(LOBBY_CATALOGUE_STRINGS);
}

void CLobbyCatalogue::AddSkirmishRecords() {
  // Gives kinds 128 and 130, so a core skirmish is found in either mode. The campaigns' tables are
  // unloaded by now, so these side names come from strings loaded elsewhere.
  for (const uint32_t kind : {0u, 2u}) {
    TLobbyRecord record;
    record.entry.kind = kind + LOBBY_RECORD_CAMPAIGN;
    record.entry.campaign = SKIRMISH_CORE_CAMPAIGN;
    record.sideNames[0] = Limited(Text("IDS_SIDETYPE0"));
    record.sideNames[1] = Limited(Text("IDS_SIDETYPE1"));
    mRecords.push_back(std::move(record));
  }
}

// The result points into mRecords and is good until the records are next emptied or added to.
// Campaign and scenario names compare without regard to case.
const TLobbyRecord* CLobbyCatalogue::Find(const std::string& entryText, bool skirmish) const {
  TCampaignEntry entry;
  if (!ParseCampaignEntry(entryText.c_str(), entry)) return nullptr;
  // An entry of kind 2 is searched as 130 for a skirmish. Its scenario is then ignored, because
  // campaign-level records have none.
  const uint32_t kind = entry.kind + (skirmish ? LOBBY_RECORD_CAMPAIGN : 0);
  for (const TLobbyRecord& record : mRecords) {
    if (record.entry.kind != kind || KernelStricmp(record.entry.campaign.c_str(), entry.campaign.c_str()) != 0) continue;
    if (skirmish || KernelStricmp(record.entry.scenario.c_str(), entry.scenario.c_str()) == 0) return &record;
  }
  return nullptr;
}
