#include "game/saves/SaveHeader.h"

#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "kernel/files/KernelPath.h"
#include "kernel/text/KernelText.h"
#include "platform/os/OsFolders.h"
#include "shell/core/ShellServices.h"

#include <cstring>
#include <string>

void TSaveHeader::SetSaveName(const char16_t* name) {
  std::memset(saveName, 0, sizeof saveName);
  for (uint32_t i = 0; name && i < SAVE_NAME_STORED && name[i] != 0; ++i) saveName[i] = name[i];
}

void TSaveHeader::SetCampaign(const char* folder) {
  std::snprintf(campaign, sizeof campaign, "%s", folder ? folder : "");
}

void TSaveHeader::Write(std::FILE* file) const {
  uint8_t bytes[SAVE_NAME_BYTES];
  for (uint32_t i = 0; i < SAVE_NAME_STORED; ++i) {
    bytes[i * 2] = uint8_t(saveName[i] & 0xFF);
    bytes[i * 2 + 1] = uint8_t(saveName[i] >> 8);
  }
  WriteTagBinary(file, "SAVENAME", bytes, sizeof bytes);
  WriteTagInt(file, "AUTO", autoNumber);
  WriteTagBool(file, "ISAUTO", isAuto != 0);
  char shortened[SAVE_CAMPAIGN_SIZE];
  ShortenDocumentsPath(campaign, shortened, sizeof shortened);
  WriteTagString(file, "CAMPAIGN", shortened);
}

void TSaveHeader::DecodeName(const uint8_t (&bytes)[SAVE_NAME_BYTES], char16_t (&name)[SAVE_NAME_CHARS]) {
  for (uint32_t i = 0; i < SAVE_NAME_STORED; ++i) name[i] = char16_t(bytes[i * 2] | (bytes[i * 2 + 1] << 8));
}

bool TSaveHeader::Read(CParserFile& file) {
  Clear();
  CParserChunk* global = file.GetDefaultChunk();
  if (!global) return false;
  uint8_t bytes[SAVE_NAME_BYTES] = {};
  global->GetBinary("SAVENAME", bytes, sizeof bytes);
  DecodeName(bytes, saveName);
  global->GetValue("AUTO", autoNumber);
  // A skirmish's campaign is empty, which no string getter takes: the line is read as it is.
  const TParserLine* line = nullptr;
  for (uint32_t i = 0; !line && i < global->GetLineCount(); ++i) {
    const TParserLine* candidate = global->FindLineByKey(i);
    if (candidate && std::strcmp(candidate->mTag, "CAMPAIGN") == 0) line = candidate;
  }
  if (!line) {
    Clear();
    return false;
  }
  std::string text = line->mData;
  KernelFixSlashes(text.data());
  KernelStrUpr(text.data());
  // "::" stands for this machine's Documents folder, whatever it was where the save was made;
  // a full path into another machine's user folder (older saves) is moved into ours.
  if (text.rfind("::", 0) == 0) {
    SetCampaign((OsDocumentsFolder() + text.substr(2)).c_str());
  } else {
    RelocateUserPath(text.c_str(), campaign, sizeof campaign);
  }
  return true;
}
