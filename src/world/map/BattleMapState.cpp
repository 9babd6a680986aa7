// The map's section of the battle state: the tile set and definition names in force, every
// tile record, every object and the computer opponent's teams. Definitions travel by name,
// so a state reads back whatever order the tile sets are loaded in.
#include "world/map/BattleMap.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/KernelReport.h"
#include "world/state/BattleState.h"
#include "world/map/MapHost.h"
#include "world/content/ObjectManager.h"
#include "world/state/RecordBytes.h"
#include "world/content/TileSets.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSetNameSize = 32;
constexpr std::uint32_t kDefRecordSize = 33;
constexpr std::uint32_t kTileRecordSize = 84;
constexpr std::uint32_t kObjectKeySize = 256;
constexpr std::uint32_t kTeamRecordSize = 172;
constexpr std::uint32_t kTeamBlockSize = 2 * MAX_AI_TEAMS * kTeamRecordSize;
static_assert(kTeamBlockSize == 2752);

// The names of the tile sets and definitions a state was written with.
struct TTileNames {
  std::vector<std::string> sets;
  std::vector<std::string> defs;
  std::vector<std::uint32_t> defSets;
};

void WriteU32(BattleState& store, std::uint32_t value) {
  std::uint8_t bytes[4];
  KernelWriteLE32(bytes, value);
  store.Write(bytes, 4);
}

std::uint32_t ReadU32(BattleState& store) {
  std::uint8_t bytes[4];
  store.Read(bytes, 4);
  return KernelReadLE32(bytes);
}

// A name field of a record, cut to end inside it.
std::string FieldText(const std::uint8_t* field, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), size - 1));
}

void ReadNamesFromStore(BattleState& store, TTileNames& names) {
  std::uint32_t sets = ReadU32(store);
  for (std::uint32_t s = 0; s < sets; ++s) {
    std::uint8_t record[kSetNameSize];
    store.Read(record, sizeof(record));
    names.sets.push_back(FieldText(record, sizeof(record)));
  }
  std::uint32_t defs = ReadU32(store);
  for (std::uint32_t d = 0; d < defs; ++d) {
    std::uint8_t record[kDefRecordSize];
    store.Read(record, sizeof(record));
    names.defs.push_back(FieldText(record, 32));
    names.defSets.push_back(record[32]);
  }
}

// Stores before version 3 named their tiles by the table that came with the data files.
void ReadNamesFromTileInfo(TTileNames& names) {
  CParserFile file("CORE/TILEINFO.TXT");
  CParserChunk& chunk = *file.GetDefaultChunk();
  char tag[32];
  std::uint32_t sets = 0, defs = 0;
  if (!chunk.GetUnsigned("SETC", sets)) KernelFatalErrorF("Corrupt TILEINFO file SETC");
  for (std::uint32_t s = 0; s < sets; ++s) {
    const char* name = nullptr;
    std::snprintf(tag, sizeof(tag), "S%u", s);
    if (!chunk.GetString(tag, name)) KernelFatalError("Corrupt TILEINFO file SET", __FILE__, __LINE__);
    names.sets.push_back(name);
  }
  if (!chunk.GetUnsigned("DEFC", defs)) KernelFatalErrorF("Corrupt TILEINFO file DEFC");
  for (std::uint32_t d = 0; d < defs; ++d) {
    const char* name = nullptr;
    std::uint32_t set = 0;
    std::snprintf(tag, sizeof(tag), "TN%u", d);
    if (!chunk.GetString(tag, name)) KernelFatalError("Corrupt TILEINFO file TN", __FILE__, __LINE__);
    std::snprintf(tag, sizeof(tag), "TS%u", d);
    if (!chunk.GetUnsigned(tag, set)) KernelFatalErrorF("Corrupt TILEINFO file TS");
    names.defs.push_back(name);
    names.defSets.push_back(set);
  }
}

void WriteTile(const MapTile& t, std::uint8_t* bytes) {
  CRecordWriter w(bytes);
  for (std::uint32_t v : t.layers) w.U32(v);
  for (std::uint32_t v : t.light) w.U32(v);
  for (std::uint32_t v : t.vertexColour) w.U32(v);
  w.U32(t.sight);
  // The occupant and the wreck are links to units: the battle links them again on load.
  w.U32(0);
  w.U32(0);
  w.F32(t.height);
  w.F32(t.uiHeight);
  w.Bytes(t.rotation, 3);
  w.Bytes(t.threat, 3);
  w.U8(t.damage);
  w.U8(t.cluster);
  w.U8(t.blocking);
  w.U8(t.objectFlags);
  w.U8(t.terrain);
  w.U8(t.shownTerrain);
  w.U8(t.mark);
  w.U8(t.undamagedTerrain);
  w.U8(t.textTimer);
  w.U8(t.reserved);
}

// Everything but the unit links and the vertex colours, which the tile keeps.
void ReadTile(MapTile& t, const std::uint8_t* bytes) {
  CRecordReader r(bytes);
  for (std::uint32_t& v : t.layers) v = r.U32();
  for (std::uint32_t& v : t.light) v = r.U32();
  r.Skip(5 * 4);
  t.sight = r.U32();
  r.Skip(8);
  t.unit = nullptr;
  t.wreck = nullptr;
  t.height = r.F32();
  t.uiHeight = r.F32();
  r.Bytes(t.rotation, 3);
  r.Bytes(t.threat, 3);
  t.damage = r.U8();
  t.cluster = r.U8();
  t.blocking = r.U8();
  t.objectFlags = r.U8();
  t.terrain = r.U8();
  t.shownTerrain = r.U8();
  t.mark = r.U8();
  t.undamagedTerrain = r.U8();
  t.textTimer = r.U8();
  t.reserved = r.U8();
}

// The stored layer word in terms of the definitions in memory.
std::uint32_t RemapLayer(std::uint32_t word, const TTileNames& names) {
  std::uint32_t i = (word & 0x7FFFFFFFu) >> 16;
  if (i >= names.defs.size()) {
    KernelWarning("Bad tile index in saved state (%u ma is %u)", i, static_cast<std::uint32_t>(names.defs.size()));
    return word;
  }
  std::uint32_t set = names.defSets[i];
  if (set >= names.sets.size())
    KernelFatalErrorF("Invalid set in tile def: %u max is %u", set, static_cast<std::uint32_t>(names.sets.size()));
  const TTileDef* def = gTileSets ? gTileSets->FindTileDef(names.sets[set].c_str(), names.defs[i].c_str(), true) : nullptr;
  if (!def) KernelFatalError("found != -1", __FILE__, __LINE__);
  std::uint32_t index = static_cast<std::uint32_t>(def - &gTileSets->GetDef(0));
  return (word & 0x8000FFFFu) | (index << 16);
}

void WriteTeams(BattleState& store, const MapAITeam (&teams)[2][MAX_AI_TEAMS]) {
  std::uint8_t bytes[kTeamBlockSize];
  CRecordWriter w(bytes);
  for (const auto& side : teams) {
    for (const MapAITeam& team : side) {
      w.I32(team.a);
      for (std::int32_t d : team.d) w.I32(d);
      w.Bytes(team.state, sizeof(team.state));
    }
  }
  store.Write(bytes, sizeof(bytes));
}

void ReadTeams(BattleState& store, MapAITeam (&teams)[2][MAX_AI_TEAMS]) {
  std::uint8_t bytes[kTeamBlockSize];
  store.Read(bytes, sizeof(bytes));
  CRecordReader r(bytes);
  for (auto& side : teams) {
    for (MapAITeam& team : side) {
      team.a = r.I32();
      for (std::int32_t& d : team.d) d = r.I32();
      r.Bytes(team.state, sizeof(team.state));
    }
  }
}

}  // namespace

void CBattleMap::WriteState(BattleState& store) const {
  std::uint32_t sets = gTileSets ? gTileSets->GetSetCount() : 0;
  std::uint32_t defs = gTileSets ? gTileSets->GetDefCount() : 0;
  WriteU32(store, sets);
  for (std::uint32_t s = 0; s < sets; ++s) {
    std::uint8_t record[kSetNameSize] = {};
    std::memcpy(record, gTileSets->GetSet(s).name, strnlen(gTileSets->GetSet(s).name, sizeof(record) - 1));
    store.Write(record, sizeof(record));
  }
  WriteU32(store, defs);
  for (std::uint32_t d = 0; d < defs; ++d) {
    const TTileDef& def = gTileSets->GetDef(d);
    std::uint8_t record[kDefRecordSize] = {};
    std::memcpy(record, def.name, strnlen(def.name, 31));
    record[32] = static_cast<std::uint8_t>(def.set);
    store.Write(record, sizeof(record));
  }

  for (const MapTile& tile : mTiles) {
    std::uint8_t record[kTileRecordSize];
    WriteTile(tile, record);
    store.Write(record, sizeof(record));
  }

  WriteU32(store, mObjectCount);
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    const MapObject& object = mObjects[i];
    char key[kObjectKeySize] = {};
    const char* set = gObjectManager && object.def ? gObjectManager->GetObjectSet(object.def).name : "";
    std::snprintf(key, sizeof(key), "%s:%s", object.def ? object.def->name : "", set);
    store.Write(key, sizeof(key));
    std::uint8_t bytes[12];
    CRecordWriter position(bytes);
    for (int c = 0; c < 3; ++c) position.F32(object.transform[3][c]);
    store.Write(bytes, 12);
    CRecordWriter(bytes).F32(object.scale);
    store.Write(bytes, 4);
    CRecordWriter(bytes).F32(object.rotation);
    store.Write(bytes, 4);
    store.Write(&object.drawFlag, 1);
    store.Write(&object.seenMask, 1);
    CRecordWriter data(bytes);
    data.I32(object.data[0]);
    data.I32(object.data[1]);
    store.Write(bytes, 8);
    CRecordWriter(bytes).I32(object.recordIndex);
    store.Write(bytes, 4);
    store.Write(&object.animMode, 1);
    CRecordWriter(bytes).U16(object.animFrame);
    store.Write(bytes, 2);
  }

  WriteTeams(store, mAITeams);
}

void CBattleMap::ReadState(BattleState& store) {
  std::uint32_t version = store.GetVersion();
  TTileNames names;
  if (version >= 3) {
    ReadNamesFromStore(store, names);
  } else {
    ReadNamesFromTileInfo(names);
  }

  for (MapTile& tile : mTiles) {
    std::uint8_t record[kTileRecordSize];
    store.Read(record, sizeof(record));
    ReadTile(tile, record);
    tile.layers[0] = RemapLayer(tile.layers[0], names);
    for (int l = 1; l < 3; ++l)
      if (tile.layers[l] != 0) tile.layers[l] = RemapLayer(tile.layers[l], names);
  }

  if (version >= 2) {
    std::uint32_t count = ReadU32(store);
    // States come in other players' saves and turns: the count is checked before any record.
    if (count > MAX_MAP_OBJECTS)
      KernelFatalErrorF("Too many objects in the saved state: %u, max is %u", count, MAX_MAP_OBJECTS);
    for (std::uint32_t i = 0; i < MAX_MAP_OBJECTS; ++i) std::memset(&mObjects[i], 0, sizeof(MapObject));
    mObjectCount = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t key[kObjectKeySize];
      store.Read(key, sizeof(key));
      std::string text = FieldText(key, sizeof(key));
      std::size_t colon = text.find(':');
      if (colon == std::string::npos) KernelFatalErrorF("Malformed OBJ entry %s in state", text.c_str());
      MapObject& object = mObjects[mObjectCount];
      object.def = gObjectManager ? gObjectManager->FindObject(text.c_str() + colon + 1, text.substr(0, colon).c_str())
                                  : nullptr;
      std::uint8_t bytes[12];
      store.Read(bytes, 12);
      CRecordReader position(bytes);
      for (int c = 0; c < 3; ++c) object.transform[3][c] = position.F32();
      store.Read(bytes, 4);
      object.scale = CRecordReader(bytes).F32();
      store.Read(bytes, 4);
      object.rotation = CRecordReader(bytes).F32();
      store.Read(&object.drawFlag, 1);
      store.Read(&object.seenMask, 1);
      store.Read(bytes, 8);
      CRecordReader data(bytes);
      object.data[0] = data.I32();
      object.data[1] = data.I32();
      ++mObjectCount;
      InitObject(mObjectCount - 1);
      store.Read(bytes, 4);
      object.recordIndex = CRecordReader(bytes).I32();
      store.Read(&object.animMode, 1);
      store.Read(bytes, 2);
      object.animFrame = CRecordReader(bytes).U16();
    }
    RebuildTileFlags();
  } else {
    for (std::uint32_t i = 0; i < mObjectCount; ++i) store.Read(&mObjects[i].seenMask, 1);
  }

  ReadTeams(store, mAITeams);
  GetMapHost().RelinkTileUnits(*this);
}
