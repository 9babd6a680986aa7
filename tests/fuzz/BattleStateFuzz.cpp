// The battle byte store as saves and turn files carry it: the four save lines of every chunk
// of a received file (parsed in the non-fatal mode), and the input itself taken as a byte-wise
// difference blob. A refused chunk or difference must leave the store as it was.
#include "FuzzSupport.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "world/state/BattleState.h"

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(BattleState& store) {
  const uint8_t* data = store.GetData();
  return data ? std::vector<uint8_t>(data, data + store.GetDataSize()) : std::vector<uint8_t>();
}

// A store with data in it, as a battle in progress has.
void Fill(BattleState& store) {
  static BattleState* base = [] {
    auto* written = new BattleState;
    written->SetVersion(4100);
    const char words[] = "a battle in progress";
    written->Write(words, sizeof words);
    uint32_t turn = 7;
    written->Write(&turn, sizeof turn);
    return written;
  }();
  base->CopyTo(store);
}

void ReadChunk(CParserChunk& chunk) {
  BattleState store;
  Fill(store);
  std::vector<uint8_t> before = Bytes(store);
  const uint32_t version = store.GetVersion();
  if (store.ReadChunk(chunk) == EBattleChunkRead::Corrupt &&
      (Bytes(store) != before || store.GetVersion() != version || !store.IsCompressed()))
    fuzzsupport::Fault("a refused chunk changed the store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (!file.HasError()) {
    ReadChunk(*file.GetDefaultChunk());
    for (uint32_t c = 0; c < file.GetChunkCount(); ++c) ReadChunk(*file.GetChunk(static_cast<int32_t>(c)));
  }

  BattleState store;
  Fill(store);
  std::vector<uint8_t> before = Bytes(store);
  if (!store.ApplyDelta(data, static_cast<uint32_t>(size)) && Bytes(store) != before)
    fuzzsupport::Fault("a refused difference changed the store");
  return 0;
}
