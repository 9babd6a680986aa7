// The army lists of the skirmish set-up: the core file's armies, then the campaign's, each
// name once, and the choice of an army for side 1 that suits side 0's.
#include "game/skirmish/SkirmishInfo.h"

#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/ParserNumber.h"
#include "data/ParserTokens.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// An army's name as the list compares it: its first 27 characters, upper-cased.
std::string ArmyKey(const char* name) {
  // Names that differ only in case give one key, so "Guards" and "GUARDS" count as the same army.
  char key[SKIRMISH_ARMY_NAME_SIZE];
  std::snprintf(key, sizeof key, "%s", name);
  KernelStrUpr(key);
  return key;
}

// Tests a single year against a span, with both ends included.
bool Overlap(std::int32_t first, std::int32_t last, std::int32_t year) { return year >= first && year <= last; }

// The current campaign's folder, or null for the core data.
const char* CurrentCampaignFolder() {
  const CCampaign* campaign = GetCampaign();
  return campaign ? campaign->GetFolder() : nullptr;
}

}  // namespace

std::int32_t CSkirmishInfo::LoadArmyList(const char* campaignFolder, bool campaignOnly) {
  mArmyListCRC = 0;
  mCoreArmyCount = 0;
  mReplace = 0;
  mArmies.clear();
  mArmyKeys.clear();
  // Set before any file is read: a list that turns out empty still counts as loaded, so the
  // getters do not load it again and again.
  mArmyListLoaded = true;
  if (!campaignOnly) {
    mFirstYear = gTweak[TWEAK_SKIRMISH_MIN_YEAR];
    mLastYear = gTweak[TWEAK_SKIRMISH_MAX_YEAR];
    mArmyListTurnLimit = gTweak[TWEAK_SKIRMISH_DEFAULT_TURNS];
    CParserFile core(SKIRMISH_CORE_ARMY_LIST, false, true);
    if (core.WasFound()) {
      ReadArmyListFile(core, true);
      mArmyListCRC = core.GetCRC();
    } else {
      // The game's data may come without skirmish armies: a line in the log, no warning.
      KernelDebugPrint("No army list %s", SKIRMISH_CORE_ARMY_LIST);
    }
    // Taken before the campaign's armies are appended, this count divides the list: lower indices
    // are core armies, the rest the campaign's own.
    mCoreArmyCount = GetArmyCount();
  }
  // An entry beginning with '|' stands for the core data, which has no campaign folder to read.
  if (!campaignFolder || !*campaignFolder || campaignFolder[0] == '|') return GetArmyCount();
  const std::string path = std::string(campaignFolder) + "/ARMYLIST.TXT";
  if (!KernelFileExists(path.c_str())) return GetArmyCount();
  if (!IsUserFolderPath(campaignFolder)) {
    CParserFile file(path.c_str(), false, true);
    ReadArmyListFile(file, true);
    // Combines both files in one checksum: 0x0F from the core and 0x3C from the campaign give
    // 0x33. With campaignOnly the start value is 0, so the campaign's checksum stands alone.
    mArmyListCRC ^= file.GetCRC();
    return GetArmyCount();
  }
  // A campaign of the player's own folder came from elsewhere: a broken list is refused whole.
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) {
    KernelWarning("Unable to read army list %s", path.c_str());
    return GetArmyCount();
  }
  // Parsed from memory with errors returned, so that a faulty file can be reported and left out
  // while the core armies stay listed.
  CParserFile file(bytes.data(), bytes.size(), true, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) {
    KernelWarning("Army list %s refused: %s", path.c_str(), file.GetError());
    return GetArmyCount();
  }
  if (ReadArmyListFile(file, false)) mArmyListCRC ^= file.GetCRC();
  return GetArmyCount();
}

bool CSkirmishInfo::ReadArmyListFile(CParserFile& file, bool trusted) {
  CParserChunk* global = file.GetDefaultChunk();
  if (global) {
    bool replace = false;
    // Each global key changes its value only when present. The campaign's file is read after the
    // core's, so its REPLACE, YEARS and TURNLIMIT win, and what it leaves out keeps the core's
    // value.
    if (global->GetBool("REPLACE", replace)) mReplace = replace ? 1 : 0;
    if (std::unique_ptr<CParserTokens> years = global->GetTokens("YEARS"); years && years->mTokenCount == 2) {
      mFirstYear = ParserReadInt(years->GetToken(0));
      mLastYear = ParserReadInt(years->GetToken(1));
    }
    std::uint32_t turns = 0;
    if (global->GetUnsigned("TURNLIMIT", turns)) mArmyListTurnLimit = static_cast<std::int32_t>(turns);
  }
  // The error state is asked before each chunk because reading an army's values can itself raise
  // an error, which ends the loop.
  for (std::uint32_t i = 0; i < file.GetChunkCount() && !file.HasError(); ++i) ReadArmy(*file.GetChunk(static_cast<std::int32_t>(i)), trusted);
  return !file.HasError();
}

void CSkirmishInfo::ReadArmy(CParserChunk& chunk, bool trusted) {
  const char* name = chunk.GetName();
  // 27 characters still fit with the terminator; 28 do not. The check comes before the key is
  // made, since ArmyKey would cut a longer name and could match it to another army.
  if (std::strlen(name) >= SKIRMISH_ARMY_NAME_SIZE) {
    if (trusted) KernelFatalErrorF("Army name too long: %s", name);
    KernelWarning("Army name too long: %s", name);
    return;
  }
  // The first army of a name stays. A campaign army named like a core one is dropped and takes up
  // no index.
  if (!mArmyKeys.insert(ArmyKey(name)).second) return;

  TArmyEntry entry;
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  const char* tag = nullptr;
  if (chunk.GetString("NAME", tag)) {
    std::snprintf(entry.textTag, sizeof entry.textTag, "%s", tag);
  } else {
    // Without a NAME the tag is built from the chunk's name: "GUARDS" gives "IDS_ARMY_GUARDS".
    std::snprintf(entry.textTag, sizeof entry.textTag, "IDS_ARMY_%s", name);
  }
  // An army without YEARS fits every year from 0 on. One number, as in 1941, means that year
  // alone; two give the first and last year.
  entry.firstYear = 0;
  entry.lastYear = std::numeric_limits<std::int32_t>::max();
  if (std::unique_ptr<CParserTokens> years = chunk.GetTokens("YEARS"); years && years->mTokenCount > 0) {
    entry.firstYear = ParserReadInt(years->GetToken(0));
    entry.lastYear = years->mTokenCount > 1 ? ParserReadInt(years->GetToken(1)) : entry.firstYear;
  }
  const char* side = nullptr;
  if (chunk.GetString("SIDE", side) && gSideArena) {
    KASSERT(gSideArena->GetSideCount() >= 2);
    // Only the name of side 1 gives 1. Any other text gives 0, as does a missing SIDE or a missing
    // side store.
    entry.side = KernelStricmp(side, gSideArena->GetSide(1).name) == 0 ? 1u : 0u;
  }
  mArmies.push_back(entry);
}

// The chosen indices in mArmy, the years and the turn limit stay. GetArmyListCRC and
// GetSelectedArmyNames load the list again when next asked.
void CSkirmishInfo::FreeArmyList() {
  mArmies.clear();
  mArmies.shrink_to_fit();
  mArmyKeys.clear();
  mArmyListLoaded = false;
  mArmyListCRC = 0;
  mCoreArmyCount = 0;
  mReplace = 0;
}

std::uint32_t CSkirmishInfo::GetArmyListCRC() {
  if (!mArmyListLoaded) {
    KernelWarning("Attempting to get CRC of army list when no list loaded");
    LoadArmyList(CurrentCampaignFolder(), false);
  }
  return mArmyListCRC;
}

const char* CSkirmishInfo::GetArmyEntryName(std::int32_t index) const {
  if (index < 0 || index >= GetArmyCount()) return nullptr;
  // The pointer leads into mArmies, so it is good only until the list is loaded again or freed;
  // copy the name to keep it.
  return mArmies[static_cast<std::size_t>(index)].name;
}

std::u16string CSkirmishInfo::GetArmyName(std::int32_t index, const TSkirmishCampaignRecord* record) const {
  auto text = [](const char* tag) { return std::u16string(gStringStore ? gStringStore->GetString(tag) : u""); };
  const bool inList = index >= 0 && index < GetArmyCount();
  // With a record only the core part of the list is used, because the numbers after it belong to
  // the record's armies and not to the campaign loaded here.
  if (inList && (!record || index < mCoreArmyCount)) return text(mArmies[static_cast<std::size_t>(index)].textTag);
  if (record && index >= mCoreArmyCount) {
    // With 10 core armies, index 12 is the record's army 2. An index past the record's end falls
    // through to the unknown text.
    const std::size_t own = static_cast<std::size_t>(index - mCoreArmyCount);
    if (own < record->armies.size()) return record->armies[own].text;
  }
  return text("IDS_ARMY_UNKNOWN");
}

std::int32_t TSkirmishCampaignRecord::FindArmy(const char* name) const {
  for (std::size_t i = 0; i < armies.size(); ++i)
    if (KernelStricmp(armies[i].name.c_str(), name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

void CSkirmishInfo::GetSelectedArmyNames(std::string& army0, std::string& army1) {
  // The indices in mArmy mean nothing without a list, so it has to be there before they are looked
  // up.
  if (!mArmyListLoaded) LoadArmyList(CurrentCampaignFolder(), false);
  const char* first = GetArmyEntryName(mArmy[0]);
  const char* second = GetArmyEntryName(mArmy[1]);
  army0 = first ? first : "";
  army1 = second ? second : "";
}

void CSkirmishInfo::SelectArmiesByName(const char* army0, const char* army1) {
  const char* names[2] = {army0, army1};
  for (int s = 0; s < 2; ++s) {
    // A null name, a name not in the list, or a list not loaded leaves the side at -1, no army;
    // nothing is loaded here.
    mArmy[s] = -1;
    for (std::int32_t i = 0; names[s] && i < GetArmyCount(); ++i)
      if (KernelStricmp(mArmies[static_cast<std::size_t>(i)].name, names[s]) == 0) mArmy[s] = i;
  }
}

// Walks the list once around as a ring, starting with the selection itself, so a choice that
// already suits is kept. With 5 armies and selection 1, downwards tries 1, 0, 4, 3, 2 and upwards
// 1, 2, 3, 4, 0.
std::int32_t CSkirmishInfo::ValidateArmyOne(std::int32_t selection, std::int32_t direction) const {
  if (selection == -1 || mArmy[0] == -1) {
    KernelDebugPrint("skip");
    return selection;
  }
  const std::int32_t count = GetArmyCount();
  if (selection < 0 || mArmy[0] < 0 || mArmy[0] >= count) return selection;
  const TArmyEntry& own = mArmies[static_cast<std::size_t>(mArmy[0])];
  // With sides swapped, side 0's force comes from the second side, so its opponent must belong to
  // the first.
  const std::uint32_t enemySide = mSwapSides ? 0u : 1u;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t candidate;
    if (direction <= 0) {
      candidate = selection - i;
      if (candidate < 0) candidate += count;
    } else {
      candidate = (selection + i) % count;
    }
    // Core armies are passed over when the campaign replaces them.
    if (candidate < FirstOfferedArmy() || candidate >= count) continue;
    if (!mArmyFilter) return candidate;
    const TArmyEntry& army = mArmies[static_cast<std::size_t>(candidate)];
    if (army.side != enemySide) continue;
    // Two spans meet when an end of one lies in the other. Both directions are needed: for 1941 to
    // 1942 against 1939 to 1945, only the tests of the shorter span's ends succeed.
    if (Overlap(own.firstYear, own.lastYear, army.firstYear) || Overlap(own.firstYear, own.lastYear, army.lastYear) ||
        Overlap(army.firstYear, army.lastYear, own.firstYear) || Overlap(army.firstYear, army.lastYear, own.lastYear)) {
      return candidate;
    }
  }
  return selection;
}
