// Data-file built-ins: scripts open data files of their campaign (or of CORE) by name, look
// chunks and tags up, read numbers, texts and lists of numbers, walk the chunks by index and
// close the files again. A file is parsed whole when it is opened; the script holds a handle.
//
// The files come with the campaign, and campaigns also come from downloads: a file that is
// missing or broken, a name that would leave the campaign's folder, a handle or a tag the file
// does not have all give the script a plain "no" and never stop the game.
#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinFromFile.h"

#include "battle/seams/GameContext.h"
#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kNoFile = -1;

bool HasComponent(const char* name, const char* component) {
  const std::size_t length = std::strlen(component);
  for (const char* part = name;; ++part) {
    const char* end = std::strchr(part, '/');
    const std::size_t size = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
    if (size == length && std::strncmp(part, component, length) == 0) return true;
    if (!end) return false;
    part = end;
  }
}

const char* CampaignFolder() {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->Game().GetCampaignFolder() : "";
}

// The file's bytes: a campaign's from its archive when it holds the file, else from disk.
bool ReadDataFile(const char* path, bool inCampaign, const char* campaign, std::vector<char>& bytes) {
  if (inCampaign) {
    CCampaignAccess access(campaign);
    std::unique_ptr<char[]> archived;
    uint32_t size = 0;
    access.LoadFileData(path, &archived, &size, 0);
    if (archived) {
      bytes.assign(archived.get(), archived.get() + size);
      return true;
    }
  }
  return ReadWholeFile(path, bytes);
}

int32_t FromFileOpen(TBuiltinCall& call) {
  const char* name = call.Text(0);
  const char* campaign = CampaignFolder();
  char path[KERNEL_MAX_PATH];
  const char* why = nullptr;
  if (!BuiltinFromFilePath(name, campaign, path, why)) {
    if (why) call.handler.Warning("%s: %s", why, name);
    return 0;
  }
  std::vector<char> bytes;
  if (!ReadDataFile(path, name[0] != '#', campaign, bytes)) return 0;
  auto file = std::make_unique<CParserFile>(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (file->HasError()) {
    call.handler.Warning("%s: %s", path, file->GetError());
    return 0;
  }
  CBattleScriptHandler& handler = call.handler;
  const int32_t handle = handler.mNextFromFileHandle;
  // Handles only rise; past the largest they would meet open ones again, so none is given.
  if (handle <= 0) {
    handler.Warning("Too many data files opened: %s", name);
    return 0;
  }
  handler.mNextFromFileHandle = static_cast<int32_t>(static_cast<uint32_t>(handle) + 1u);
  handler.mFromFiles.add(TBuiltinFromFile{file.release(), handle});
  return handle;
}

int32_t FromFileClose(TBuiltinCall& call) {
  CKArray<TBuiltinFromFile>& files = call.handler.mFromFiles;
  for (uint32_t i = 0; i < files.mArrayCount; ++i) {
    if (files[i].handle != call[0]) continue;
    delete files[i].file;
    files.remove(i);
    break;
  }
  return 0;
}

CParserFile* OpenFile(TBuiltinCall& call) {
  for (TBuiltinFromFile& entry : call.handler.mFromFiles) {
    if (entry.handle == call[0]) return entry.file;
  }
  return nullptr;
}

int32_t FromFileFindChunk(TBuiltinCall& call) {
  return call.handler.GetFromFileValue(call[0], call.Text(1)) ? 1 : 0;
}

// The chunk a tag call names, and its tag; null when the handle is not open, the file has no
// such chunk, or the tag is longer than any tag of a data file can be (after a warning).
CParserChunk* TagChunk(TBuiltinCall& call, const char*& tag) {
  tag = call.Text(2);
  if (std::strlen(tag) >= PARSER_FILE_MAX_NAME) {
    call.handler.Warning("Tag too long: %s", tag);
    return nullptr;
  }
  return call.handler.GetFromFileValue(call[0], call.Text(1));
}

// The one lookup that leaves the line unread: a script tests for a tag, then reads it.
int32_t FromFileFindTag(TBuiltinCall& call) {
  const char* tag;
  CParserChunk* chunk = TagChunk(call, tag);
  if (!chunk) return 0;
  gParserFilePeek = true;
  const bool found = chunk->HasTag(tag);
  gParserFilePeek = false;
  return found ? 1 : 0;
}

int32_t FromFileGetValue(TBuiltinCall& call) {
  const char* tag;
  CParserChunk* chunk = TagChunk(call, tag);
  int32_t value = 0;
  if (chunk && !chunk->GetValue(tag, value)) value = 0;
  return value;
}

// A work string index a call passed at argument `argument`, 0 when it passed none; -1 after a
// warning when it is not one of the sixteen.
int32_t WorkStringArgument(TBuiltinCall& call, int32_t argument) {
  const int32_t index = call.Has(argument) ? call[argument] : 0;
  if (index >= 0 && index < BUILTIN_WORK_STRINGS) return index;
  call.handler.Warning("Invalid index: %d must be <%d", index, BUILTIN_WORK_STRINGS);
  return -1;
}

int32_t FromFileGetString(TBuiltinCall& call) {
  const int32_t index = WorkStringArgument(call, 3);
  if (index < 0) return 0;
  const char* tag;
  CParserChunk* chunk = TagChunk(call, tag);
  const char* text = nullptr;
  if (!chunk || !chunk->GetString(tag, text)) return 0;
  call.handler.SetWorkString(index, text);
  return 1;
}

int32_t FromFileGetData(TBuiltinCall& call) {
  const int32_t count = call[3];
  if (count < 0 || count > BUILTIN_WORK_ARRAY_SIZE) {
    call.handler.Warning("data count too large: %d", count);
    return 0;
  }
  const char* tag;
  CParserChunk* chunk = TagChunk(call, tag);
  if (!chunk) return 0;
  return static_cast<int32_t>(chunk->GetValueArray(tag, call.handler.mWorkArrays[0], static_cast<uint32_t>(count)));
}

int32_t FromFileChunkCount(TBuiltinCall& call) {
  CParserFile* file = OpenFile(call);
  return file ? static_cast<int32_t>(file->GetChunkCount()) : kNoFile;
}

int32_t FromFileChunkName(TBuiltinCall& call) {
  const int32_t stringIndex = WorkStringArgument(call, 2);
  if (stringIndex < 0) return 0;
  CParserFile* file = OpenFile(call);
  const int32_t index = call[1];
  if (!file || index < 0 || static_cast<uint32_t>(index) >= file->GetChunkCount()) return kNoFile;
  call.handler.SetWorkString(stringIndex, file->GetChunk(index)->GetName());
  return 1;
}

const TBuiltinBinding kBindings[] = {
    {"FromFileOpen", FromFileOpen},
    {"FromFileClose", FromFileClose},
    {"FromFileFindChunk", FromFileFindChunk},
    {"FromFileFindTag", FromFileFindTag},
    {"FromFileGetValue", FromFileGetValue},
    {"FromFileGetString", FromFileGetString},
    {"FromFileGetData", FromFileGetData},
    {"FromFileChunkCount", FromFileChunkCount},
    {"FromFileChunkName", FromFileChunkName},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace

bool BuiltinFromFilePath(const char* name, const char* campaign, char (&path)[KERNEL_MAX_PATH], const char*& why) {
  why = nullptr;
  path[0] = 0;
  const bool core = name[0] == '#';
  const char* rest = core ? name + 1 : name;
  // Tested on the name as written: a "\" would become a separator below.
  if (!rest[0]) {
    why = "Empty data file name";
  } else if (rest[0] == '/' || std::strpbrk(rest, "\\:") || HasComponent(rest, "..")) {
    why = "Data file name outside the campaign";
  }
  if (why) return false;
  if (!core && (!campaign || !campaign[0])) return false;
  const int written = core ? std::snprintf(path, sizeof path, "CORE/%s.TXT", rest)
                           : std::snprintf(path, sizeof path, "%s/%s.TXT", campaign, rest);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof path) {
    path[0] = 0;
    why = "Data file name too long";
    return false;
  }
  // The folder keeps its own case; the name is the script's, upper-cased as the data names files.
  KernelStrUpr(path + (core ? 0 : std::strlen(campaign)));
  KernelFixSlashes(path);
  return true;
}
