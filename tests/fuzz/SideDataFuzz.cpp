// The "[SIDEDATA]" chunk of a received battle save, read into a side arena built once from a
// small data folder. Names taken from a save must be terminated, findable, and written back
// as a chunk that reads again to the same names.
#include "FuzzSupport.h"
#include "FuzzWorld.h"

#include "data/ParserFile.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

CSideArena& Arena() {
  static CSideArena* arena = fuzzworld::MakeSmallSideArena(fuzzsupport::FreshDir("SIDES")).release();
  return *arena;
}

std::string Saved(const CSideArena& arena) {
  return fuzzsupport::Written([&](std::FILE* stream) { arena.SaveSideData(stream); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CSideArena& arena = Arena();
  const std::string before = Saved(arena);
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (!arena.LoadSideData(file)) {
    if (Saved(arena) != before) fuzzsupport::Fault("a refused chunk changed the names");
    return 0;
  }
  if (arena.mNumAttribs > MAX_VALUE_ATTRIBS || arena.mNumArrays > MAX_ARRAY_ATTRIBS)
    fuzzsupport::Fault("a count past its table was taken");
  for (uint32_t i = 0; i < MAX_VALUE_ATTRIBS; ++i) {
    if (std::memchr(arena.mAttribNames[i], 0, ATTRIB_NAME_SIZE) == nullptr) fuzzsupport::Fault("an unterminated name");
    if (i < arena.mNumAttribs && arena.FindAttrib(arena.mAttribNames[i]) < 0) fuzzsupport::Fault("a name cannot be found");
  }
  for (uint32_t i = 0; i < MAX_ARRAY_ATTRIBS; ++i) {
    if (std::memchr(arena.mArrayNames[i], 0, ATTRIB_NAME_SIZE) == nullptr) fuzzsupport::Fault("an unterminated name");
    if (i < arena.mNumArrays && arena.FindAttribArray(arena.mArrayNames[i]) < 0) fuzzsupport::Fault("a name cannot be found");
  }
  const std::string taken = Saved(arena);
  CParserFile again(taken.data(), taken.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (!arena.LoadSideData(again) || Saved(arena) != taken) fuzzsupport::Fault("the names do not read back");
  return 0;
}
