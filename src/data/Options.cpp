/*
 * Keeps the options as an array of integers, described by kRows: tag name, default and range.
 * Loading, saving, lookup by name and clamping all go through that table, so a new option needs a
 * row as well as a key. Load takes each value from the file or its default and then clamps; Save
 * writes the same tags back, with the user name and the block in binary.
 */
#include "data/Options.h"

#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "kernel/text/KernelText.h"

COptions* gOptions = nullptr;

namespace {

struct TOptionRow {
  const char* mName;
  int32_t mDefault;
  int32_t mMin;
  int32_t mMax;
};

// The rows must stand in the order of EOptionKey, because one index serves both this table and
// mValues. A row left out at the end would be zero-filled, with a null name.
const TOptionRow kRows[OPTION_COUNT] = {
    {"SFX", 127, 0, 127},
    {"Music", 90, 0, 127},
    {"RezX", 1024, 640, 65535},
    {"RezY", 768, 480, 65535},
    {"Use16Bit", 0, 0, 1},
    {"ShadowType", 2, 0, 3},
    {"Sound", 1, 0, 1},
    {"Shaders", 1, 0, 1},
    {"DynEnv", 1, 0, 1},
    {"TextureQuality", 2, 0, 2},
    {"Fullscreen", 1, 0, 1},
    {"FirstRun", 0, 0, 1},
    {"HideCoverMarks", 0, 0, 1},
    {"MPHelp", 0, 0, 1},
    {"BetaIntro", 0, 0, 1},
    {"ScrollSpeed", 0, 0, 4},
    {"VersionTag", 0, 0, 16777216},
    {"DiffMode", 0, 0, 4},
    {"DownloadVersion", 0, 0, 16777215},
    {"GameSpeed", 0, 0, 7},
    {"Lang", 0, 0, 1073741824},
    {"ControlMode", 1, 0, 1},
    {"DeselectMode", 0, 0, 1},
    {"DisableMinimap", 0, 0, 2},
    {"DisableShake", 0, 0, 1},
    {"HelpFlags", 0, 0, 65536},
    {"WinCount", 0, 0, 100},
    {"AskedForRating", 0, 0, 1},
    {"AdvancedOptions", 0, 0, 16777215},
    {"EditorAutoEdge", 1, 0, 1},
    {"EditorAdvancedMode", 0, 0, 1},
    {"EditorCopyFlags", 3, 0, 7},
    {"ReactionDisplay", 1, 0, 3},
    {"HotseatWarning", 0, 0, 1},
    {"ShareUsage", 0, 0, 1},
};

// Two defaults depend on tweaks, so those must be set before COptions is constructed. With
// TWEAK_DEFAULT_SHADOWS_LOW on, a missing ShadowType becomes 1 instead of 2.
int32_t DefaultOf(uint32_t index) {
  if (index == OPTION_CONTROL_MODE && gTweak[TWEAK_LEFT_RIGHT_DEFAULT_UI] != 0) return 0;
  if (index == OPTION_SHADOW_TYPE && gTweak[TWEAK_DEFAULT_SHADOWS_LOW] != 0) return 1;
  return kRows[index].mDefault;
}

}  // namespace

COptions::COptions() { Load(); }

void COptions::Load() {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(OPTIONS_FILE_NAME, path)) path[0] = 0;
  CParserFile file(path, false, false);
  CParserChunk* chunk = file.GetDefaultChunk();
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) {
    if (!chunk->GetValue(kRows[i].mName, mValues[i])) mValues[i] = DefaultOf(i);
  }
  // The file can hold any number: a RezX of 320 is raised to 640 here.
  Clamp();

  uint8_t name[OPTIONS_STORED_BYTES] = {};
  if (chunk->GetBinary("USERNAME", name, OPTIONS_STORED_BYTES)) {
    for (uint32_t i = 0; i < OPTIONS_STORED_BYTES / 2; ++i) {
      // Low byte first: 0x41, 0x00 gives 0x0041. Only 20 units are filled, so the last one stays
      // zero and ends the name.
      mUserName[i] = static_cast<char16_t>(name[i * 2] | name[i * 2 + 1] << 8);
    }
  }
  chunk->GetBinary("VALUES", mBlock, OPTIONS_BLOCK_BYTES);
  chunk->GetBinary("LOGIN", mLogin, OPTIONS_STORED_BYTES);
}

bool COptions::Save() const {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(OPTIONS_FILE_NAME, path)) return false;
  CUserFileWriter writer(path, 0600);
  FILE* f = writer.File();
  if (!f) return false;
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) std::fprintf(f, "%s %d\n", kRows[i].mName, mValues[i]);
  uint8_t name[OPTIONS_STORED_BYTES];
  for (uint32_t i = 0; i < OPTIONS_STORED_BYTES / 2; ++i) {
    name[i * 2] = static_cast<uint8_t>(mUserName[i]);
    name[i * 2 + 1] = static_cast<uint8_t>(mUserName[i] >> 8);
  }
  WriteTagBinary(f, "USERNAME", name, OPTIONS_STORED_BYTES);
  WriteTagBinary(f, "VALUES", mBlock, OPTIONS_BLOCK_BYTES);
  // Until the lobby settles what a saved login may hold, nothing of it reaches the disk.
  const uint8_t noLogin[OPTIONS_STORED_BYTES] = {};
  WriteTagBinary(f, "LOGIN", noLogin, OPTIONS_STORED_BYTES);
  return writer.Commit();
}

// A result of 0 may be the option's real value or an unknown name; the caller cannot tell which.
int32_t COptions::GetOption(const char* name) const {
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) {
    if (KernelStricmp(kRows[i].mName, name) == 0) return mValues[i];
  }
  return 0;
}

void COptions::SetOption(const char* name, int32_t value) {
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) {
    if (KernelStricmp(kRows[i].mName, name) == 0) mValues[i] = value;
  }
  Clamp();
}

// An index past the table gives 0 here, or an empty name below, instead of reading beyond kRows.
int32_t COptions::GetMin(uint32_t index) { return index < OPTION_COUNT ? kRows[index].mMin : 0; }
int32_t COptions::GetMax(uint32_t index) { return index < OPTION_COUNT ? kRows[index].mMax : 0; }
const char* COptions::GetName(uint32_t index) { return index < OPTION_COUNT ? kRows[index].mName : ""; }

// Values already in range are untouched, so repeated calls are harmless. An SFX of 200 ends at
// 127.
void COptions::Clamp() {
  for (uint32_t i = 0; i < OPTION_COUNT; ++i) {
    if (mValues[i] < kRows[i].mMin) mValues[i] = kRows[i].mMin;
    if (mValues[i] > kRows[i].mMax) mValues[i] = kRows[i].mMax;
  }
}
