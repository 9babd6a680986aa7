// The map's section of the battle state: the tile set and definition names in force, every
// tile record, every object and the computer opponent's teams. Definitions travel by name,
// so a state reads back whatever order the tile sets are loaded in.
#include "world/map/BattleMap.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/state/BattleState.h"
#include "world/map/MapHost.h"
#include "world/content/ObjectManager.h"
#include "world/state/RecordBytes.h"
#include "world/content/TileSets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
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
void ReadNamesFromTileInfo(TTileNames& names, std::uint32_t version) {
  // The game ships no such table: its own stores name their tiles themselves.
  if (!KernelFileExists("CORE/TILEINFO.TXT"))
    KernelFatalErrorF("The battle state is of version %u, older than this game reads (no CORE/TILEINFO.TXT names its tiles)",
                      version);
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

// The tile record: the occupant and the wreck are links to units, written as 0 and linked
// again by the battle on load; the vertex colours are written but the tile keeps its own.
template <class Tile, class Io>
constexpr void VisitTile(Tile& t, Io& io) {
  for (auto& v : t.layers) io.U32(v);
  for (auto& v : t.light) io.U32(v);
  io.Kept(t.vertexColour);
  io.U32(t.sight);
  io.Zeros(8);
  io.F32(t.height);
  io.F32(t.uiHeight);
  io.Bytes(t.rotation, 3);
  io.Bytes(t.threat, 3);
  io.U8(t.damage);
  io.U8(t.cluster);
  io.U8(t.blocking);
  io.U8(t.objectFlags);
  io.U8(t.terrain);
  io.U8(t.shownTerrain);
  io.U8(t.mark);
  io.U8(t.undamagedTerrain);
  io.U8(t.textTimer);
  io.U8(t.reserved);
}
static_assert(RecordSize<MapTile>([](auto& r, auto& io) { VisitTile(r, io); }) == kTileRecordSize);

// An object as the store keeps it: its "object:set" key and its placement and battle values,
// each piece a record of its own (kObjectPieces), the key and position first.
struct TObjectRecord {
  char key[kObjectKeySize];
  float position[3];
  float scale;
  float rotation;
  std::uint8_t drawFlag;
  std::uint8_t seenMask;
  std::int32_t data[2];
  std::int32_t recordIndex;
  std::uint8_t animMode;
  std::uint16_t animFrame;
};

template <class Record, class Io>
constexpr void VisitObject(Record& o, Io& io) {
  io.Bytes(o.key, sizeof(o.key));
  for (auto& c : o.position) io.F32(c);
  io.F32(o.scale);
  io.F32(o.rotation);
  io.U8(o.drawFlag);
  io.U8(o.seenMask);
  for (auto& d : o.data) io.I32(d);
  io.I32(o.recordIndex);
  io.U8(o.animMode);
  io.U16(o.animFrame);
}
// The values an object and its record share by name.
template <class From, class To>
void CopyPlacement(const From& from, To& to) {
  to.scale = from.scale;
  to.rotation = from.rotation;
  to.drawFlag = from.drawFlag;
  to.seenMask = from.seenMask;
  to.data[0] = from.data[0];
  to.data[1] = from.data[1];
}

constexpr std::uint32_t kObjectPieces[] = {kObjectKeySize, 12, 4, 4, 1, 1, 8, 4, 1, 2};
constexpr std::uint32_t kObjectRecordSize = 293;
static_assert(RecordSize<TObjectRecord>([](auto& r, auto& io) { VisitObject(r, io); }) == kObjectRecordSize);
static_assert([] {
  std::uint32_t sum = 0;
  for (std::uint32_t piece : kObjectPieces) sum += piece;
  return sum;
}() == kObjectRecordSize);

template <class Team, class Io>
constexpr void VisitTeam(Team& team, Io& io) {
  io.I32(team.a);
  for (auto& d : team.d) io.I32(d);
  io.Bytes(team.state, sizeof(team.state));
}
static_assert(RecordSize<MapAITeam>([](auto& r, auto& io) { VisitTeam(r, io); }) == kTeamRecordSize);

// The stored layer word in terms of the definitions in memory. A state names each definition
// for many tiles: `found` keeps each one's index in memory (plus one; 0 not looked up yet).
std::uint32_t RemapLayer(std::uint32_t word, const TTileNames& names, std::vector<std::uint32_t>& found) {
  std::uint32_t i = (word & 0x7FFFFFFFu) >> 16;
  if (i >= names.defs.size()) {
    KernelWarning("Bad tile index in saved state (%u ma is %u)", i, static_cast<std::uint32_t>(names.defs.size()));
    return word;
  }
  if (found[i] == 0) {
    std::uint32_t set = names.defSets[i];
    if (set >= names.sets.size())
      KernelFatalErrorF("Invalid set in tile def: %u max is %u", set, static_cast<std::uint32_t>(names.sets.size()));
    const TTileDef* def = gTileSets ? gTileSets->FindTileDef(names.sets[set].c_str(), names.defs[i].c_str(), true) : nullptr;
    if (!def) KernelFatalError("found != -1", __FILE__, __LINE__);
    found[i] = static_cast<std::uint32_t>(def - &gTileSets->GetDef(0)) + 1;
  }
  return (word & 0x8000FFFFu) | ((found[i] - 1) << 16);
}

void WriteTeams(BattleState& store, const MapAITeam (&teams)[2][MAX_AI_TEAMS]) {
  std::uint8_t bytes[kTeamBlockSize];
  CRecordOut out(bytes);
  for (const auto& side : teams)
    for (const MapAITeam& team : side) VisitTeam(team, out);
  store.Write(bytes, sizeof(bytes));
}

void ReadTeams(BattleState& store, MapAITeam (&teams)[2][MAX_AI_TEAMS]) {
  std::uint8_t bytes[kTeamBlockSize];
  store.Read(bytes, sizeof(bytes));
  CRecordIn in(bytes);
  for (auto& side : teams)
    for (MapAITeam& team : side) VisitTeam(team, in);
}

void WriteObject(BattleState& store, const TObjectRecord& record) {
  std::uint8_t bytes[kObjectRecordSize];
  CRecordOut out(bytes);
  VisitObject(record, out);
  std::uint32_t at = 0;
  for (std::uint32_t piece : kObjectPieces) {
    store.Write(bytes + at, piece);
    at += piece;
  }
}

// The "object:set" key, checked before anything after it is read.
std::string ReadObject(BattleState& store, TObjectRecord& record) {
  std::uint8_t bytes[kObjectRecordSize];
  store.Read(bytes, kObjectPieces[0]);
  std::string key = FieldText(bytes, kObjectKeySize);
  if (key.find(':') == std::string::npos) KernelFatalErrorF("Malformed OBJ entry %s in state", key.c_str());
  std::uint32_t at = kObjectPieces[0];
  for (std::size_t p = 1; p < std::size(kObjectPieces); ++p) {
    store.Read(bytes + at, kObjectPieces[p]);
    at += kObjectPieces[p];
  }
  CRecordIn in(bytes);
  VisitObject(record, in);
  return key;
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
    CRecordOut out(record);
    VisitTile(tile, out);
    store.Write(record, sizeof(record));
  }

  WriteU32(store, mObjectCount);
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    const MapObject& object = mObjects[i];
    TObjectRecord record{};
    const char* set = gObjectManager && object.def ? gObjectManager->GetObjectSet(object.def).name : "";
    std::snprintf(record.key, sizeof(record.key), "%s:%s", object.def ? object.def->name : "", set);
    for (int c = 0; c < 3; ++c) record.position[c] = object.transform[3][c];
    CopyPlacement(object, record);
    record.recordIndex = object.recordIndex;
    record.animMode = object.animMode;
    record.animFrame = object.animFrame;
    WriteObject(store, record);
  }

  WriteTeams(store, mAITeams);
}

void CBattleMap::ReadState(BattleState& store) {
  NoteAllTiles();
  std::uint32_t version = store.GetVersion();
  TTileNames names;
  if (version >= 3) {
    ReadNamesFromStore(store, names);
  } else {
    ReadNamesFromTileInfo(names, version);
  }

  std::vector<std::uint32_t> found(names.defs.size(), 0);
  for (MapTile& tile : mTiles) {
    std::uint8_t record[kTileRecordSize];
    store.Read(record, sizeof(record));
    CRecordIn in(record);
    VisitTile(tile, in);
    tile.unit = nullptr;
    tile.wreck = nullptr;
    tile.layers[0] = RemapLayer(tile.layers[0], names, found);
    for (int l = 1; l < 3; ++l)
      if (tile.layers[l] != 0) tile.layers[l] = RemapLayer(tile.layers[l], names, found);
  }

  if (version >= 2) {
    std::vector<std::uint8_t> shown(mTiles.size());
    for (std::size_t i = 0; i < mTiles.size(); ++i) shown[i] = mTiles[i].shownTerrain;
    std::uint32_t count = ReadU32(store);
    // States come in other players' saves and turns: the count is checked before any record.
    if (count > MAX_MAP_OBJECTS)
      KernelFatalErrorF("Too many objects in the saved state: %u, max is %u", count, MAX_MAP_OBJECTS);
    std::memset(mObjects.get(), 0, MAX_MAP_OBJECTS * sizeof(MapObject));
    mObjectCount = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      TObjectRecord record{};
      const std::string text = ReadObject(store, record);
      const std::size_t colon = text.find(':');
      MapObject& object = mObjects[mObjectCount];
      object.def = gObjectManager ? gObjectManager->FindObject(text.c_str() + colon + 1, text.substr(0, colon).c_str())
                                  : nullptr;
      for (int c = 0; c < 3; ++c) object.transform[3][c] = record.position[c];
      CopyPlacement(record, object);
      ++mObjectCount;
      InitObject(mObjectCount - 1);
      // What InitObject sets afresh, the store gives back.
      object.recordIndex = record.recordIndex;
      object.animMode = record.animMode;
      object.animFrame = record.animFrame;
    }
    RebuildTileFlags();
    // Setting the objects up shows their terrain; what the viewing side saw is the state's.
    for (std::size_t i = 0; i < mTiles.size(); ++i) mTiles[i].shownTerrain = shown[i];
  } else {
    for (std::uint32_t i = 0; i < mObjectCount; ++i) store.Read(&mObjects[i].seenMask, 1);
  }

  ReadTeams(store, mAITeams);
  GetMapHost().RelinkTileUnits(*this);
}

bool CBattleMap::ReadUntrustedState(BattleState& store, std::string& reason) {
  // What the read changes, put back whole when it is refused halfway.
  std::vector<MapTile> tiles = mTiles;
  std::vector<MapTileSide> sides = mTileSides;
  // The objects in use: the slots past them are empty, and are emptied again on a refusal.
  std::vector<MapObject> objects(mObjects.get(), mObjects.get() + mObjectCount);
  const std::uint32_t objectCount = mObjectCount;
  MapAITeam teams[2][MAX_AI_TEAMS];
  std::memcpy(teams, mAITeams, sizeof(teams));
  if (KernelReadRefusing([&] { ReadState(store); }, reason)) return true;
  mTiles = std::move(tiles);
  NoteAllTiles();
  mTileSides = std::move(sides);
  std::copy(objects.begin(), objects.end(), mObjects.get());
  std::memset(mObjects.get() + objectCount, 0, (MAX_MAP_OBJECTS - objectCount) * sizeof(MapObject));
  mObjectCount = objectCount;
  std::memcpy(mAITeams, teams, sizeof(teams));
  RebuildTileFlags();
  GetMapHost().RelinkTileUnits(*this);
  return false;
}
