/*
 * Builds one campaign from a folder, publishes it through a single global pointer and moves its
 * lasting state in and out of save files. Create reads the scenario list and variable
 * declarations, then publishes, then starts the script and loads the strings. Withdraw and Resume
 * let a second campaign take over the pointer, the script id and the string group for a while,
 * with flags recording what this object still holds. A save refers to variables by name and to
 * carried units by position, so ReadSave needs a campaign that is already loaded.
 */
#include "game/campaign/Campaign.h"

#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/StringStore.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/OsFolders.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/units/SideArena.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

CCampaign* gCampaign = nullptr;

// A name cut to the buffer, upper-cased when asked.
void CopyName(char (&out)[CAMPAIGN_NAME_SIZE], const char* text, bool upper) {
  // The parameter is a reference to the array, not a pointer, so sizeof gives the full 32 bytes
  // and the text is cut at 31 characters plus the terminator.
  std::snprintf(out, sizeof out, "%s", text);
  if (upper) KernelStrUpr(out);
}

// A terminator is not a digit, so a text shorter than count gives false without being read past
// its end.
bool IsDigits(const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Whether a variable's name can stand in a save key: one word without control characters, and
// nothing the data-file reader would take for a comment.
bool IsKeyName(const char* name) {
  // The bytes are read as unsigned so that those above 0x7F pass; as negative chars they would
  // compare below the space and be refused.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    if (*p <= ' ' || *p == 0x7F) return false;
  return std::strstr(name, "//") == nullptr;
}

// Does no checking of its own: the characters must have passed IsDigits, and count must be small
// enough for an int32_t. ReadSave asks for at most three digits.
int32_t Digits(const char* text, size_t count) {
  int32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

CCampaign* GetCampaign() { return gCampaign; }

// Any absolute path counts as the player's, as does one under the documents folder. An empty
// documents folder is ruled out first, because an empty prefix would fit every path.
bool IsUserFolderPath(const char* path) {
  if (!path || path[0] == 0) return false;
  if (path[0] == '/') return true;  // the game's data is read relative to its data root
  const std::string documents = OsDocumentsFolder();
  return !documents.empty() && KernelHasPrefix(path, documents.c_str());
}

std::unique_ptr<CCampaign> CCampaign::Create(const char* folder, const TCampaignHost& host) {
  std::unique_ptr<CCampaign> campaign(new CCampaign(folder, host));
  // A campaign that fails here is destroyed with mPublished and mStringsLoaded still false, so its
  // destructor leaves the global pointer and the string group alone.
  if (!campaign->Load()) return nullptr;
  // The pointer is set before the script starts, so GetCampaign() already gives this campaign
  // while INIT_CAMPAIGN runs. The strings come after that function.
  gCampaign = campaign.get();
  campaign->mPublished = true;
  campaign->StartScript();
  campaign->LoadStrings();
  return campaign;
}

// Group 1 is shared by all campaigns, so it is emptied before this folder's strings go in.
// mStringsLoaded marks the group as this campaign's to unload; without a string store it stays
// false.
void CCampaign::LoadStrings() {
  if (!gStringStore) return;
  gStringStore->UnloadGroup(1);
  gStringStore->LoadLanguage(mFolder, 1);
  mStringsLoaded = true;
}

void CCampaign::Withdraw() {
  if (mScript && mHost.scripts) {
    // The globals are copied before RemoveInstance, since they are reached through the instance. A
    // campaign without a script leaves mWithdrawnGlobals null, which Resume takes as nothing to
    // restart.
    mWithdrawnGlobals = std::make_unique<CScriptGlobals>(mScript->GetGlobals());
    mHost.scripts->RemoveInstance(mScript);
  }
  mScript = nullptr;
  if (mStringsLoaded && gStringStore) gStringStore->UnloadGroup(1);
  mStringsLoaded = false;
  if (mPublished && gCampaign == this) gCampaign = nullptr;
  mPublished = false;
}

// The replacing campaign must be destroyed or withdrawn before this call: it uses the same string
// group, and its clean-up afterwards would unload the strings loaded here.
void CCampaign::Resume() {
  gCampaign = this;
  mPublished = true;
  // AddScriptInstance is used instead of StartScript, so the saved globals are put back without
  // INIT_CAMPAIGN setting them up anew.
  if (mWithdrawnGlobals && AddScriptInstance()) mScript->GetGlobals() = *mWithdrawnGlobals;
  mWithdrawnGlobals.reset();
  LoadStrings();
}

CCampaign::CCampaign(const char* folder, const TCampaignHost& host) : mHost(host) {
  std::snprintf(mFolder, sizeof mFolder, "%s", folder ? folder : "");
  mUserContent = IsUserFolderPath(mFolder);
}

// Releases only what the flags say is held. A withdrawn campaign has no script, no strings and no
// claim on the pointer, so destroying it does not disturb the campaign that replaced it.
CCampaign::~CCampaign() {
  if (mScript && mHost.scripts) mHost.scripts->RemoveInstance(mScript);
  if (mStringsLoaded && gStringStore) gStringStore->UnloadGroup(1);
  if (mPublished && gCampaign == this) gCampaign = nullptr;
}

// Returns false on the path that comes back, so loaders can write "return Limit(...)" and pass the
// refusal up to Create.
bool CCampaign::Limit(const char* format, ...) const {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!mUserContent) KernelFatalErrorF("%s", text);
  KernelWarning("%s\nThe campaign %s is skipped.", text, mFolder);
  return false;
}

// Tries CAMPAIGN.TXT first and falls back on the map files when that gave no scenarios. A file
// that only declares variables therefore keeps them and takes its scenarios from the folder.
bool CCampaign::Load() {
  mScenarioCount = 0;
  mVarCount = 0;
  mArrayCount = 0;
  std::memset(mCarried, 0, sizeof mCarried);
  mLocked = false;
  mCarryOver = false;

  const std::string path = std::string(mFolder) + "/CAMPAIGN.TXT";
  {
    CCampaignAccess access(mFolder);
    if (mUserContent) {
      // The player's content is read in the refusing mode: a broken file skips the campaign.
      std::unique_ptr<char[]> archived;
      uint32_t size = 0;
      access.LoadFileData(path.c_str(), &archived, &size, 0);
      std::vector<char> bytes;
      // The loose file is read only when the campaign's access object gave no data. Finding
      // neither is no error: the load goes on to the map names.
      const bool found = archived != nullptr || ReadWholeFile(path.c_str(), bytes);
      if (found) {
        const char* data = archived ? archived.get() : bytes.data();
        const size_t length = archived ? size : bytes.size();
        CParserFile file(data, length, false, nullptr, PARSER_ERRORS_RETURN);
        const bool loaded = !file.HasError() && LoadCampaignFile(file, path.c_str());
        // A value error shows only once its line has been read.
        if (file.HasError()) {
          KernelWarning("%s: %s\nThe campaign %s is skipped.", path.c_str(), file.GetError(), mFolder);
          return false;
        }
        if (!loaded) return false;
      }
    } else {
      std::unique_ptr<CParserFile> file = access.OpenParserFile(path.c_str(), false, false);
      if (file && file->WasFound() && !LoadCampaignFile(*file, path.c_str())) return false;
    }
  }
  return mScenarioCount != 0 || LoadMapNames();
}

bool CCampaign::LoadCampaignFile(CParserFile& file, const char* path) {
  CParserChunk* global = file.GetDefaultChunk();
  if (global) {
    global->GetBool("LOCKED", mLocked);
    global->GetBool("CARRYOVER", mCarryOver);
  }
  const uint32_t chunks = file.GetChunkCount();
  // The count is checked before anything is stored. Load has set mScenarioCount to 0, so the loop
  // below cannot run past the 32 entries.
  if (chunks > CAMPAIGN_MAX_SCENARIOS)
    return Limit("Campaign file %s has too many scenarios - max is %d", path, int(CAMPAIGN_MAX_SCENARIOS));
  for (uint32_t c = 0; c < chunks; ++c) {
    CParserChunk* chunk = file.GetChunk(int32_t(c));
    if (std::strlen(chunk->GetName()) > CAMPAIGN_SCENARIO_NAME_MAX)
      return Limit("Scenario name %s is too long (max %d)", chunk->GetName(), int(CAMPAIGN_SCENARIO_NAME_MAX));
    TCampaignScenario& scenario = mScenarios[mScenarioCount++];
    CopyName(scenario.name, chunk->GetName(), true);
    scenario.tag = 0;
    chunk->GetValue("TAG", scenario.tag);
  }
  const char* name = nullptr;
  // The same key is asked for again and again: the loop relies on each call giving the next VAR
  // line and on false after the last one.
  while (global && global->GetString("VAR", name)) {
    if (!AddVar(name, path)) return false;
  }
  return true;
}

// A leading "$" makes the name an array, otherwise it is a variable of eight values. The "$" stays
// part of the stored name, so FindArray must be given it too, and an array "$LOG" is saved under
// "A_$LOG" and "D_$LOG".
bool CCampaign::AddVar(const char* name, const char* path) {
  const bool array = name[0] == '$';
  if (array) {
    if (mArrayCount >= CAMPAIGN_MAX_ARRAYS)
      return Limit("Too many campaign arrays in campaign file %s\nMax is %d", path, int(CAMPAIGN_MAX_ARRAYS));
    if (std::strlen(name) > CAMPAIGN_VAR_NAME_MAX)
      return Limit("Campaign array name is too long in %s\n%s\nmax is %d", path, name, int(CAMPAIGN_VAR_NAME_MAX));
    if (!IsKeyName(name)) return Limit("Campaign array name is not one word in %s\n%s", path, name);
    TCampaignArray& added = mArrays[mArrayCount++];
    CopyName(added.name, name, false);
    // Load resets only the counts, so the values of an entry are cleared when it is taken into
    // use.
    std::memset(added.data, 0, sizeof added.data);
    return true;
  }
  if (mVarCount >= CAMPAIGN_MAX_VARS)
    return Limit("Too many campaign vars in campaign file %s\nMax is %d", path, int(CAMPAIGN_MAX_VARS));
  if (std::strlen(name) > CAMPAIGN_VAR_NAME_MAX)
    return Limit("Campaign var name is too long in %s\n%s\nmax is %d", path, name, int(CAMPAIGN_VAR_NAME_MAX));
  if (!IsKeyName(name)) return Limit("Campaign var name is not one word in %s\n%s", path, name);
  TCampaignVar& added = mVars[mVarCount++];
  CopyName(added.name, name, false);
  std::memset(added.values, 0, sizeof added.values);
  return true;
}

// Takes the scenarios from the map files, in the order the search returns them. A folder without
// maps still succeeds, leaving a campaign with no scenarios.
bool CCampaign::LoadMapNames() {
  const std::string pattern = std::string(mFolder) + "/SCENARIOS/*.RKM";
  std::unique_ptr<CKArray<KernelFindData>> maps = FindFilesInDir(pattern.c_str(), true);
  for (uint32_t i = 0; maps && i < maps->mArrayCount; ++i) {
    const char* file = (*maps)[i].fileName;
    const size_t length = std::strlen(file);
    // Lengths are unsigned, so a name shorter than the four characters of ".RKM" must be refused
    // before the subtraction, which would wrap round to a huge value.
    if (length < 4) return Limit("Bad filename in campaign scenarios: %s", file);
    if (length - 4 > CAMPAIGN_SCENARIO_NAME_MAX)
      return Limit("Scenario filename %s is too long (max %d)", file, int(CAMPAIGN_SCENARIO_NAME_MAX));
    // The list holds 32: later maps of a larger folder are left out.
    if (mScenarioCount == CAMPAIGN_MAX_SCENARIOS) {
      KernelWarning("Campaign %s has more than %d maps; %s and later ones are left out", mFolder,
                    int(CAMPAIGN_MAX_SCENARIOS), file);
      break;
    }
    TCampaignScenario& scenario = mScenarios[mScenarioCount++];
    std::memset(scenario.name, 0, sizeof scenario.name);
    // Copies the name without its extension: "DESERT.RKM" has length 10, so six characters are
    // taken. The cleared buffer supplies the terminator.
    std::memcpy(scenario.name, file, length - 4);
    KernelStrUpr(scenario.name);
    scenario.tag = 0;
  }
  return true;
}

bool CCampaign::AddScriptInstance() {
  if (!mHost.scripts) return false;
  const std::string own = std::string(mFolder) + "/CAMPAIGN.BSF";
  {
    // The access object lives only for the attempt at the campaign's own script; it is gone before
    // the core script is tried.
    CCampaignAccess access(mFolder);
    mScript = mHost.scripts->AddScript(CAMPAIGN_SCRIPT_ID, own.c_str(), mHost.handler, nullptr, &access);
  }
  if (!mScript) mScript = mHost.scripts->AddScript(CAMPAIGN_SCRIPT_ID, CAMPAIGN_CORE_SCRIPT, mHost.handler);
  return mScript != nullptr;
}

// Having no script, or a script without INIT_CAMPAIGN, is allowed and does not make Create fail.
void CCampaign::StartScript() {
  if (!AddScriptInstance()) return;
  int32_t params = 0;
  const int32_t index = mScript->FindFunction("INIT_CAMPAIGN", params);
  if (index >= 0) {
    const TScriptNamedValue none[1] = {};
    mScript->CallFunctionNamedAt(index, none);
  }
}

const char* CCampaign::GetScenarioName(int32_t index) const {
  return index >= 0 && uint32_t(index) < mScenarioCount ? mScenarios[index].name : nullptr;
}

int32_t CCampaign::GetScenarioTag(int32_t index) const {
  return index >= 0 && uint32_t(index) < mScenarioCount ? mScenarios[index].tag : 0;
}

// The loop does not stop at a match, so a later duplicate replaces an earlier one. A null name
// skips the loop and gives -1.
int32_t CCampaign::FindScenario(const char* name) const {
  int32_t found = -1;
  for (uint32_t i = 0; name && i < mScenarioCount; ++i)
    if (KernelStricmp(mScenarios[i].name, name) == 0) found = int32_t(i);
  return found;
}

// The first match wins, unlike in FindScenario. The pointer leads into the campaign's own storage,
// so writing through it changes what the next save holds, and it must not outlive the campaign.
int32_t* CCampaign::FindVar(const char* name) {
  for (uint32_t i = 0; name && i < mVarCount; ++i)
    if (KernelStricmp(mVars[i].name, name) == 0) return mVars[i].values;
  return nullptr;
}

int32_t* CCampaign::FindArray(const char* name) {
  for (uint32_t i = 0; name && i < mArrayCount; ++i)
    if (KernelStricmp(mArrays[i].name, name) == 0) return mArrays[i].data;
  return nullptr;
}

// The scenario is checked against the fixed 32, not against the number loaded. A record holds the
// squad template index plus one, the values saved under S and M, then seven counters; a first
// value of 0 marks an empty slot.
int32_t* CCampaign::GetCarriedSlot(int32_t scenario, int32_t side, int32_t slot) {
  if (scenario < 0 || scenario >= int32_t(CAMPAIGN_MAX_SCENARIOS) || side < 0 || side >= int32_t(CAMPAIGN_SIDES) ||
      slot < 0 || slot >= CARRYOVER_SLOTS)
    return nullptr;
  return mCarried[scenario][side][slot];
}

namespace {

// An array's values as the bytes a save holds, little-endian whatever the machine.
void ArrayToBytes(const int32_t (&values)[CAMPAIGN_ARRAY_VALUES], uint8_t (&bytes)[CAMPAIGN_ARRAY_BYTES]) {
  for (uint32_t i = 0; i < CAMPAIGN_ARRAY_VALUES; ++i) {
    // The value is made unsigned so that shifting a negative one is well defined. For example 258
    // becomes the bytes 2, 1, 0, 0.
    const uint32_t v = uint32_t(values[i]);
    for (uint32_t b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(v >> (8 * b));
  }
}

void BytesToArray(const uint8_t (&bytes)[CAMPAIGN_ARRAY_BYTES], int32_t* values) {
  for (uint32_t i = 0; i < CAMPAIGN_ARRAY_VALUES; ++i) {
    uint32_t v = 0;
    for (uint32_t b = 0; b < 4; ++b) v |= uint32_t(bytes[i * 4 + b]) << (8 * b);
    values[i] = int32_t(v);
  }
}

}  // namespace

// Writes each variable on a line of its own, each array as an index line and a binary block, and
// each occupied carried slot as several lines. ReadSave takes these keys apart by position, so
// their widths and letters must change in both places.
void CCampaign::WriteSave(std::FILE* file) const {
  std::fprintf(file, "\n[CAMPAIGN]\n");
  for (uint32_t i = 0; i < mVarCount; ++i) {
    std::fprintf(file, "V_%s ", mVars[i].name);
    for (int32_t value : mVars[i].values) std::fprintf(file, " %d", value);
    std::fprintf(file, "\n");
  }
  char key[64];
  for (uint32_t i = 0; i < mArrayCount; ++i) {
    std::snprintf(key, sizeof key, "A_%s", mArrays[i].name);
    WriteTagInt(file, key, int32_t(i));
    uint8_t bytes[CAMPAIGN_ARRAY_BYTES];
    ArrayToBytes(mArrays[i].data, bytes);
    std::snprintf(key, sizeof key, "D_%s", mArrays[i].name);
    WriteTagBinary(file, key, bytes, sizeof bytes);
  }
  for (uint32_t s = 0; s < mScenarioCount; ++s) {
    for (uint32_t side = 0; side < CAMPAIGN_SIDES; ++side) {
      for (uint32_t unit = 0; unit < uint32_t(CARRYOVER_SLOTS); ++unit) {
        const int32_t* record = mCarried[s][side][unit];
        // Empty slots are left out of the save altogether.
        if (record[0] == 0) continue;
        const uint32_t squad = uint32_t(record[0]) - 1;
        // The save stores the template's name, so the index must be valid here. A negative first
        // value becomes a huge unsigned index and stops here as well.
        if (!gSideArena || squad >= gSideArena->mNumSquadTemplates)
          KernelFatalError("squadIndex < mNumSquadTemplates", __FILE__, __LINE__);
        // The fixed widths give keys of ten characters: scenario 1, side 0, slot 5 is
        // "C_N0100005".
        std::snprintf(key, sizeof key, "C_N%02u%02u%03u", s, side, unit);
        WriteTagString(file, key, gSideArena->GetSquadTemplateName(squad));
        std::snprintf(key, sizeof key, "C_S%02u%02u%03u", s, side, unit);
        WriteTagUnsigned(file, key, uint32_t(record[1]));
        std::snprintf(key, sizeof key, "C_M%02u%02u%03u", s, side, unit);
        WriteTagUnsigned(file, key, uint32_t(record[2]));
        for (uint32_t k = 0; k < CAMPAIGN_CARRIED_COUNTERS; ++k) {
          // Zero counters are left out too. ReadSave does not set them to zero, so it relies on
          // records that are still clear, as Load leaves them.
          if (record[3 + k] == 0) continue;
          std::snprintf(key, sizeof key, "C_C%02u%02u%03u%u", s, side, unit, k);
          WriteTagInt(file, key, record[3 + k]);
        }
      }
    }
  }
}

void CCampaign::ReadSave(CParserFile& file) {
  CParserChunk* chunk = file.FindChunk("CAMPAIGN");
  if (!chunk) return;
  // Goes through the lines in file order and chooses by the first two characters. "D_" lines match
  // no branch, because the "A_" line of the same array fetches their data.
  for (uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
    const TParserLine* line = chunk->FindLineByKey(i);
    if (!line) continue;
    const char* tag = line->mTag;
    if (std::strncmp(tag, "V_", 2) == 0) {
      int32_t* values = FindVar(tag + 2);
      if (!values) {
        KernelWarning("Unknown campaign var in load.  Out of date save?\n%s", tag);
        continue;
      }
      // The values are read into a cleared copy that then replaces all eight, so none from before
      // the load remains.
      int32_t read[CAMPAIGN_VAR_VALUES] = {};
      chunk->GetValueArray(tag, read, CAMPAIGN_VAR_VALUES);
      std::memcpy(values, read, sizeof read);
    } else if (std::strncmp(tag, "A_", 2) == 0) {
      int32_t* data = FindArray(tag + 2);
      if (!data) {
        KernelWarning("Unknown campaign array in load.  Out of date save?\n%s", tag);
        continue;
      }
      char key[CAMPAIGN_NAME_SIZE + 2];
      std::snprintf(key, sizeof key, "D_%s", tag + 2);
      uint8_t bytes[CAMPAIGN_ARRAY_BYTES] = {};
      chunk->GetBinary(key, bytes, sizeof bytes);
      BytesToArray(bytes, data);
    } else if (std::strncmp(tag, "C_", 2) == 0) {
      const size_t length = std::strlen(tag);
      // Tags of the wrong shape are skipped without a warning. The length test comes first, so the
      // seven digits lie inside the tag.
      if (length < 10 || !IsDigits(tag + 3, 7)) continue;
      // In "C_N0100005" the digits split into 01, 00 and 005: scenario 1, side 0, slot 5.
      // GetCarriedSlot gives null for numbers out of range.
      int32_t* record = GetCarriedSlot(Digits(tag + 3, 2), Digits(tag + 5, 2), Digits(tag + 7, 3));
      if (!record) continue;
      const char letter = tag[2];
      if (letter == 'N') {
        const int32_t squad = gSideArena ? gSideArena->FindSquadTemplate(line->mData) : -1;
        // The name is turned back into this run's template index. Without a side arena the result
        // is -1, which is stored as 0, an empty slot.
        record[0] = squad + 1;
      } else if (letter == 'S' || letter == 'M') {
        uint32_t value = 0;
        if (chunk->GetUnsigned(tag, value)) record[letter == 'S' ? 1 : 2] = int32_t(value);
      } else if (letter == 'C') {
        // Counter tags carry one more digit, the counter's number: "C_C01000052" is counter 2,
        // stored in record[5].
        if (length != 11 || !IsDigits(tag + 10, 1)) continue;
        const int32_t counter = tag[10] - '0';
        int32_t value = 0;
        if (counter < int32_t(CAMPAIGN_CARRIED_COUNTERS) && chunk->GetValue(tag, value)) record[3 + counter] = value;
      }
    }
  }
}
