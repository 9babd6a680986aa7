// A downloaded campaign's script and data files: the input's first line is a file name a
// script passes to FromFileOpen, the rest a data file of CORE that the script opens and reads
// through every data-file built-in, with the chunk names and tags the file holds and a few it
// does not. A name never resolves outside the campaign's folder or CORE; a broken file is
// refused, never fatal; nothing a built-in gives leaves its range.
#include "FuzzSupport.h"

#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinFromFile.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "script/ScriptStrings.h"

#include <unistd.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kCampaign = "CAMPAIGNS/FUZZ";

void CheckPath(const char* name) {
  char path[KERNEL_MAX_PATH];
  const char* why = nullptr;
  if (!BuiltinFromFilePath(name, kCampaign, path, why)) return;
  const std::string resolved = path;
  const std::string inside = std::string(kCampaign) + "/";
  if (resolved.rfind("CORE/", 0) != 0 && resolved.rfind(inside, 0) != 0) fuzzsupport::Fault("a name left the folders");
  const std::string rest = resolved.substr(resolved.find('/') + 1);
  if (rest.find(':') != std::string::npos || rest.find('\\') != std::string::npos)
    fuzzsupport::Fault("a resolved name holds a drive or a backslash");
  if (("/" + rest + "/").find("/../") != std::string::npos) fuzzsupport::Fault("a resolved name climbs");
  if (resolved.size() < 4 || resolved.compare(resolved.size() - 4, 4, ".TXT") != 0)
    fuzzsupport::Fault("a resolved name is not a data file");
}

// Script texts as the interpreter hands them over; released with the object.
class CTexts {
 public:
  ~CTexts() {
    for (uint32_t handle : mHandles) ScriptStringRelease(handle);
  }
  int32_t operator()(const char* text) {
    mTexts.emplace_back(text);
    mHandles.push_back(ScriptStringRegisterFixed(mTexts.back().c_str()));
    return static_cast<int32_t>(mHandles.back());
  }

 private:
  std::deque<std::string> mTexts;  // never moved: the table holds their addresses
  std::vector<uint32_t> mHandles;
};

int32_t Call(CBattleScriptHandler& handler, const char* name, std::initializer_list<int32_t> args) {
  int32_t minParams = 0, maxParams = 0;
  const int32_t index = handler.FindFunction(name, minParams, maxParams);
  if (index < 0) fuzzsupport::Fault("a data-file built-in is missing");
  const std::vector<int32_t> values(args);
  return handler.CallFunction(index, values.data(), static_cast<int32_t>(values.size()), nullptr);
}

void ReadThroughBuiltins(CBattleScriptHandler& handler, int32_t file, const char* chunk, const char* tag,
                         CTexts& texts) {
  const int32_t c = texts(chunk);
  const int32_t t = texts(tag);
  const int32_t found = Call(handler, "FromFileFindTag", {file, c, t});
  if (found != 0 && found != 1) fuzzsupport::Fault("FromFileFindTag gave neither 0 nor 1");
  Call(handler, "FromFileGetValue", {file, c, t});
  const int32_t text = Call(handler, "FromFileGetString", {file, c, t, 15});
  if (text != 0 && text != 1) fuzzsupport::Fault("FromFileGetString gave neither 0 nor 1");
  if (std::strlen(handler.WorkString(15)) >= BUILTIN_WORK_STRING_SIZE) fuzzsupport::Fault("a work string overran");
  const int32_t read = Call(handler, "FromFileGetData", {file, c, t, BUILTIN_WORK_ARRAY_SIZE});
  if (read < 0 || read > BUILTIN_WORK_ARRAY_SIZE) fuzzsupport::Fault("FromFileGetData read past the work array");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    const std::string folder = fuzzsupport::FreshDir("fromfile");
    fuzzsupport::FreshDir("fromfile/CORE");
    if (chdir(folder.c_str()) != 0) fuzzsupport::Fault("cannot enter the scratch folder");
    return folder;
  }();
  static CBattleScriptHandler handler(SALIENT_FUZZ_SOURCE_DIR "/data/DATA/BUILTINS.TXT");

  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  const std::size_t nameLength = end ? static_cast<std::size_t>(end - data) : size;
  const std::string name(reinterpret_cast<const char*>(data), nameLength);
  CheckPath(name.c_str());
  const std::size_t rest = end ? size - nameLength - 1 : 0;
  const uint8_t* fileData = end ? end + 1 : data + size;
  fuzzsupport::WriteBytes(root + "/CORE/FUZZ.TXT", fileData, rest);

  CTexts texts;
  // Without a battle no campaign is loaded: any name that does not resolve to CORE opens nothing.
  const int32_t opened = Call(handler, "FromFileOpen", {texts(name.c_str())});
  if (opened != 0 && (name.empty() || name[0] != '#')) fuzzsupport::Fault("a campaign file opened without a campaign");
  if (opened != 0) Call(handler, "FromFileClose", {opened});

  const int32_t file = Call(handler, "FromFileOpen", {texts("#fuzz")});
  if (file == 0) return 0;
  // The same bytes parsed here tell the tags the file holds.
  CParserFile parsed(fileData, rest, false, nullptr, PARSER_ERRORS_RETURN);
  const int32_t chunks = Call(handler, "FromFileChunkCount", {file});
  if (chunks != static_cast<int32_t>(parsed.GetChunkCount())) fuzzsupport::Fault("the chunk count differs");
  for (int32_t i = -1; i <= chunks; ++i) {
    const int32_t named = Call(handler, "FromFileChunkName", {file, i, 14});
    if (named != ((i >= 0 && i < chunks) ? 1 : -1)) fuzzsupport::Fault("FromFileChunkName answered out of range");
    CParserChunk* chunk = i < 0 ? parsed.GetDefaultChunk() : i < chunks ? parsed.GetChunk(i) : nullptr;
    const std::string chunkName = i < 0 ? "" : i < chunks ? handler.WorkString(14) : "NOSUCHCHUNK";
    if (Call(handler, "FromFileFindChunk", {file, texts(chunkName.c_str())}) != 1 && chunk)
      fuzzsupport::Fault("a chunk that was named is not found");
    for (uint32_t line = 0; chunk && line < chunk->GetLineCount() && line < 64; ++line) {
      ReadThroughBuiltins(handler, file, chunkName.c_str(), chunk->FindLineByKey(line)->mTag, texts);
    }
    ReadThroughBuiltins(handler, file, chunkName.c_str(), "NOSUCHTAG", texts);
    ReadThroughBuiltins(handler, file, chunkName.c_str(), "TAGOFTHIRTYTWOCHARACTERSORLONGER", texts);
  }
  Call(handler, "FromFileClose", {file});
  for (int32_t b : {Call(handler, "FromFileChunkCount", {file}), Call(handler, "FromFileChunkName", {file, 0})})
    if (b != -1) fuzzsupport::Fault("a closed file still answers");
  if (gParserFilePeek) fuzzsupport::Fault("the peek flag was left on");
  return 0;
}
