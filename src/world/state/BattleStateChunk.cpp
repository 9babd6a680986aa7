// The save-line form of the battle byte store: BBSIZE, BB, BBVRSN, BBCOMP.
#include "world/state/BattleState.h"

#include "data/ParserChunk.h"
#include "data/ParserWrite.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <vector>

namespace {

// The bytes that the chunk's lines of a binary tag can hold, whether or not they are
// consecutive, so that a chunk holding more or less than it declares is caught.
uint64_t BinaryBytesInChunk(const CParserChunk& chunk, const char* tag) {
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < chunk.GetLineCount(); ++i) {
    const TParserLine* line = chunk.FindLineByKey(i);
    if (line && std::strcmp(line->mTag, tag) == 0) bytes += std::strlen(line->mData) / 2;
  }
  return bytes;
}

EBattleChunkRead Refuse(const char* fault) {
  KernelWarning("Corrupt battle state: %s", fault);
  return EBattleChunkRead::Corrupt;
}

}  // namespace

void BattleState::WriteChunk(FILE* stream) {
  Flush();
  WriteTagHex(stream, "BBSIZE", mUsed);
  WriteTagBinary(stream, "BB", GetData(), mUsed);
  WriteTagHex(stream, "BBVRSN", mVersion);
  WriteTagBool(stream, "BBCOMP", mCompressed != 0);
}

EBattleChunkRead BattleState::ReadChunk(CParserChunk& chunk) {
  uint32_t size = 0;
  // A received file may lack the line: refused like any other damage, never a stop.
  if (!chunk.GetHex("BBSIZE", size)) return Refuse("no BBSIZE line");
  if (size > BATTLE_STORE_MAX_DATA) return Refuse("BBSIZE too large");
  if (BinaryBytesInChunk(chunk, "BB") != size) return Refuse("BB lines do not hold BBSIZE bytes");

  std::vector<uint8_t> data(size);
  if (size > 0 && chunk.GetBinary("BB", data.data(), size) != size)
    return Refuse("BB lines do not hold BBSIZE bytes");

  uint32_t version = 0;
  chunk.GetHex("BBVRSN", version);
  bool compressed = false;
  bool hasFlag = chunk.GetBool("BBCOMP", compressed);

  // Every block is inflated once here, so that reading can never run off the data.
  if (compressed) {
    uint8_t staging[BATTLE_STORE_COMP_BUF_SIZE];
    for (uint32_t pos = 0; pos < size;) {
      uint32_t produced = 0, next = 0;
      if (const char* fault = InflateBlock(data.data(), size, pos, staging, &produced, &next)) return Refuse(fault);
      pos = next;
    }
  }

  mData = std::move(data);
  mUsed = size;
  mVersion = version;
  mCompressed = compressed ? 1 : 0;
  ResetReading();
  return hasFlag ? EBattleChunkRead::CompressFlag : EBattleChunkRead::NoCompressFlag;
}
