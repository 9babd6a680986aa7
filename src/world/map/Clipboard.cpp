/*
 * Moves a rectangle of battle map between the map, memory and a text file. Copy and Load both
 * empty the clipboard first and then fill the same three arrays with corner-relative positions;
 * Save and Paste read those arrays and leave them unchanged. The file stores tiles, objects and
 * squads by name, so Load looks the names up again in the global tile sets, object manager and
 * side arena, which have to exist by then for the names to resolve. Paste turns the relative
 * positions back into map positions around its centre.
 */
#include "world/map/Clipboard.h"

#include "data/Options.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserNumber.h"
#include "data/ParserWrite.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TileSets.h"
#include "world/units/Unit.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// World units along one tile side: tile column 2 covers world x from 64 up to, but not including,
// 96.
constexpr float kTileWorld = 32.0f;
// Top bit of a tile's layer word. Load sets it for definitions with a nonzero layer, and Paste
// masks it off before handing the value to the map.
constexpr std::uint32_t kUpperLayer = 0x80000000u;

CClipboard* gClipboard = nullptr;

// Chunk "<NAME>_<n>" of a file, or null.
CParserChunk* Numbered(CParserFile& file, const char* name, std::uint32_t n) {
  char text[PARSER_FILE_MAX_NAME];
  std::snprintf(text, sizeof(text), "%s_%u", name, n);
  return file.FindChunk(text);
}

// The definition of exactly that object and set, or null.
const CObjectDef* FindExactObject(const std::string& object, const std::string& set) {
  // The manager's answer is checked against both names, so a definition with another name or from
  // another set counts as not found.
  if (!gObjectManager) return nullptr;
  CObjectDef* def = gObjectManager->FindObject(set.c_str(), object.c_str());
  if (!def || KernelStricmp(def->name, object.c_str()) != 0 ||
      KernelStricmp(gObjectManager->GetObjectSet(def).name, set.c_str()) != 0)
    return nullptr;
  return def;
}

}  // namespace

CClipboard::CClipboard() {
  if (!(gClipboard == nullptr)) KernelFatalError("mClipboard == NULL", __FILE__, __LINE__);
  gClipboard = this;
}

CClipboard::~CClipboard() {
  // The pointer is cleared only by the object it refers to, which then lets a new clipboard be
  // made.
  if (gClipboard == this) gClipboard = nullptr;
}

void CClipboard::Clear() {
  mWidth = mHeight = 0;
  mTiles.reset(0);
  mObjects.reset(0);
  mUnits.reset(0);
}

// Both corners are inclusive, so left 3 and right 5 give a width of 3. The returned sum counts a
// tile once for each layer copied from it.
std::uint32_t CClipboard::Copy(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                               const CBattleMap& map) {
  Clear();
  mWidth = right - left + 1;
  mHeight = bottom - top + 1;
  for (std::int32_t x = left; x <= right; ++x) {
    for (std::int32_t y = top; y <= bottom; ++y) {
      const MapTile& tile = map.GetTile(x, y);
      for (std::uint32_t l = 0; l < 3; ++l) {
        // Layer 0 is taken even when its word is 0, while a 0 in the two layers above means
        // nothing is there and adds no entry.
        if (l > 0 && tile.layers[l] == 0) continue;
        mTiles.add({static_cast<std::uint32_t>(x - left), static_cast<std::uint32_t>(y - top), tile.layers[l],
                    tile.rotation[l]});
      }
    }
  }
  // The upper bounds are exclusive and lie one tile further: left 2 and right 4 give 64 to 160,
  // and an object at exactly 160 belongs to column 5.
  float minX = kTileWorld * static_cast<float>(left), maxX = kTileWorld * static_cast<float>(right + 1);
  float minY = kTileWorld * static_cast<float>(top), maxY = kTileWorld * static_cast<float>(bottom + 1);
  for (std::uint32_t i = 0; i < map.GetObjectCount(); ++i) {
    const MapObject& object = const_cast<CBattleMap&>(map).GetObject(i);
    // Object Z runs opposite to the tile rows, so it is negated before the test and the clipboard
    // stores y growing downwards.
    float wx = object.X(), wy = -object.Z();
    if (wx < minX || wx >= maxX || wy < minY || wy >= maxY) continue;
    mObjects.add({wx - minX, wy - minY, object.def, object.scale, object.rotation, object.drawFlag});
  }
  for (std::uint8_t side = 0; side < 2; ++side) {
    for (std::uint32_t i = 0; i < map.mPlacementCount[side]; ++i) {
      // A copy of the placement, so that making x and y relative does not alter the map's own
      // entry.
      MapUnitPlacement p = map.mPlacements[side][i];
      if (p.x < left || p.x > right || p.y < top || p.y > bottom) continue;
      p.x -= left;
      p.y -= top;
      mUnits.add({p, side});
    }
  }
  return mTiles.mArrayCount + mObjects.mArrayCount + mUnits.mArrayCount;
}

// Integer halves put the extra tile of an even size to the left and above: at x 10 a width of 3
// covers 9 to 11, and a width of 4 covers 8 to 11.
void CClipboard::GetPasteRect(std::int32_t x, std::int32_t y, std::int32_t (&rect)[4]) const {
  rect[0] = x - mWidth / 2;
  rect[1] = y - mHeight / 2;
  rect[2] = rect[0] + mWidth - 1;
  rect[3] = rect[1] + mHeight - 1;
}

bool CClipboard::Save(const char* path) const {
  CUserFileWriter writer(path);
  std::FILE* file = writer.File();
  if (!file) return false;
  WriteTagInt(file, "WIDTH", mWidth);
  WriteTagInt(file, "HEIGHT", mHeight);
  // An entry is written even when its names cannot be found, because Load stops at the first
  // missing number and a gap would cut off the rest.
  for (std::uint32_t i = 0; i < mTiles.mArrayCount; ++i) {
    const TClipTile& t = mTiles[i];
    std::fprintf(file, "\n[TILE_%u]\n", i);
    WriteTagUnsigned(file, "X", t.x);
    WriteTagUnsigned(file, "Y", t.y);
    WriteTagUnsigned(file, "ROT", t.rotation);
    const TTileDef* def = gTileSets ? gTileSets->GetTileDef(t.value) : nullptr;
    const TTileSet* set = gTileSets ? gTileSets->GetGroupForTile(t.value) : nullptr;
    char text[PARSER_FILE_MAX_DATA];
    // The low two bytes of the value are the cell: a value ending in 0x0201 is written as cell x
    // 1, cell y 2.
    std::snprintf(text, sizeof(text), "%s:%s:%u:%u", def ? def->name : "", set ? set->name : "", t.value & 0xFF,
                  (t.value >> 8) & 0xFF);
    WriteTagString(file, "TILE", text);
  }
  for (std::uint32_t i = 0; i < mObjects.mArrayCount; ++i) {
    const TClipObject& o = mObjects[i];
    std::fprintf(file, "\n[OBJECT_%u]\n", i);
    char text[PARSER_FILE_MAX_DATA];
    std::snprintf(text, sizeof(text), "%s:%s", o.def ? o.def->name : "",
                  gObjectManager && o.def ? gObjectManager->GetObjectSet(o.def).name : "");
    WriteTagString(file, "OBJ", text);
    WriteTagFloat(file, "X", o.x);
    WriteTagFloat(file, "Y", o.y);
    WriteTagFloat(file, "SCALE", o.scale);
    WriteTagFloat(file, "ROT", o.rotation);
    WriteTagBool(file, "D", o.drawFlag != 0);
  }
  for (std::uint32_t i = 0; i < mUnits.mArrayCount; ++i) {
    const TClipUnit& u = mUnits[i];
    const MapUnitPlacement& p = u.placement;
    std::fprintf(file, "\n[UNIT_%u]\n", i);
    WriteTagInt(file, "SIDE", u.side);
    WriteTagString(file, "UNIT", SquadTemplateName(p.squadTemplate));
    WriteTagInt(file, "X", p.x);
    WriteTagInt(file, "Y", p.y);
    WriteTagInt(file, "ROT", p.heading);
    WriteTagInt(file, "TEAM", p.team);
    // Bit 0 of the flags is written here and the remaining seven bits as REINF below; flags of 7
    // become FIX true and REINF 3. Load packs them together again.
    WriteTagBool(file, "FIX", (p.flags & 1) != 0);
    WriteTagInt(file, "ST", p.startState);
    WriteTagBool(file, "CAR", p.carryOver != 0);
    // Left out for a unit that carries nothing; Load starts from -1, which stands for no load.
    if (p.loadedTemplate >= 0) WriteTagString(file, "LOADED", SquadTemplateName(static_cast<std::uint32_t>(p.loadedTemplate)));
    WriteTagInt(file, "REINF", p.flags >> 1);
  }
  return writer.Commit();
}

void CClipboard::Load(const char* path) {
  Clear();
  CParserFile file(path);
  CParserChunk& top = *file.GetDefaultChunk();
  top.GetValue("WIDTH", mWidth);
  top.GetValue("HEIGHT", mHeight);
  // Clipboards are passed between players: a rectangle no map can hold is refused, and so
  // is every entry outside the rectangle, so a paste stays next to the point it is centred on.
  if (mWidth < 0 || mHeight < 0 || mWidth > MAX_MAP_SIDE || mHeight > MAX_MAP_SIDE) {
    KernelWarning("Clipboard %s refused: its size %d x %d is not that of a map part", path, mWidth, mHeight);
    Clear();
    return;
  }
  // Doubles let tile indexes and world positions share one test. A huge unsigned index stays huge
  // instead of turning negative, and a NaN fails the comparisons, so both are refused.
  const auto inside = [&](const char* kind, std::uint32_t n, double x, double y, double width, double height) {
    if (x >= 0 && y >= 0 && x < width && y < height) return true;
    KernelWarning("Clipboard %s %u of %s lies outside its rectangle; it is left out", kind, n, path);
    return false;
  };

  // Numbers are tried upwards until one is missing. A rejected entry uses continue, so those after
  // it are still read.
  for (std::uint32_t n = 0;; ++n) {
    CParserChunk* chunk = Numbered(file, "TILE", n);
    if (!chunk) break;
    TClipTile t{};
    std::uint32_t rotation = 0;
    chunk->GetUnsigned("X", t.x);
    chunk->GetUnsigned("Y", t.y);
    chunk->GetUnsigned("ROT", rotation);
    // Keeps the rotation within 0 to 3; a 5 in the file becomes 1.
    t.rotation = static_cast<std::uint8_t>(rotation & 3);
    if (!inside("tile", n, t.x, t.y, mWidth, mHeight)) continue;
    const char* text = nullptr;
    if (!chunk->GetString("TILE", text)) continue;
    std::string fields[4];
    std::string rest = text;
    bool complete = true;
    // Three cuts at colons leave the fourth field in the remainder: "a:b:1:2" gives tile a, set b,
    // cell x 1 and cell y 2. With fewer than three colons the entry is dropped.
    for (int f = 0; f < 3; ++f) {
      std::size_t colon = rest.find(':');
      if (colon == std::string::npos) {
        complete = false;
        break;
      }
      fields[f] = rest.substr(0, colon);
      rest.erase(0, colon + 1);
    }
    fields[3] = rest;
    if (!complete || !gTileSets) continue;
    const TTileDef* def = gTileSets->FindTileDef(fields[1].c_str(), fields[0].c_str(), false);
    std::uint32_t cx = 0, cy = 0;
    if (!def || !ParserReadUnsigned(fields[2].c_str(), cx) || !ParserReadUnsigned(fields[3].c_str(), cy) || cx > 3 ||
        cy > 3)
      continue;
    // The definition's index is its distance from definition 0, so the value fits the tile sets
    // loaded now, whatever indexes were in use when the file was saved.
    t.value = TilePackId(static_cast<std::uint32_t>(def - &gTileSets->GetDef(0)), cx, cy) | (def->layer ? kUpperLayer : 0);
    mTiles.add(t);
  }

  for (std::uint32_t n = 0;; ++n) {
    CParserChunk* chunk = Numbered(file, "OBJECT", n);
    if (!chunk) break;
    TClipObject o{};
    // Replaces the 0 from the initialiser, so an object without a SCALE keeps its normal size.
    o.scale = 1.0f;
    const char* text = nullptr;
    if (chunk->GetString("OBJ", text)) {
      std::string key = text;
      std::size_t colon = key.find(':');
      // If the lookup fails, the definition stays null and the object is still kept, whereas a
      // tile with an unknown name is dropped.
      if (colon != std::string::npos) o.def = FindExactObject(key.substr(0, colon), key.substr(colon + 1));
    }
    chunk->GetFloat("X", o.x);
    chunk->GetFloat("Y", o.y);
    chunk->GetFloat("SCALE", o.scale);
    chunk->GetFloat("ROT", o.rotation);
    bool drawFlag = false;
    chunk->GetBool("D", drawFlag);
    o.drawFlag = drawFlag ? 1 : 0;
    // Object positions are in world units, so the size is scaled to match: a width of 3 tiles
    // allows x below 96.
    if (!inside("object", n, o.x, o.y, mWidth * double{kTileWorld}, mHeight * double{kTileWorld})) continue;
    mObjects.add(o);
  }

  for (std::uint32_t n = 0;; ++n) {
    CParserChunk* chunk = Numbered(file, "UNIT", n);
    if (!chunk) break;
    TClipUnit u{};
    MapUnitPlacement& p = u.placement;
    std::int32_t side = 0, value = 0;
    chunk->GetValue("SIDE", side);
    const char* name = nullptr;
    std::int32_t squad = -1;
    if (chunk->GetString("UNIT", name) && gSideArena) squad = gSideArena->FindSquadTemplate(name);
    chunk->GetValue("X", p.x);
    chunk->GetValue("Y", p.y);
    chunk->GetValue("ROT", p.heading);
    chunk->GetValue("TEAM", p.team);
    bool fixed = false, carry = false;
    chunk->GetBool("FIX", fixed);
    // Clamped before narrowing to eight bits, where a value such as 200 would otherwise wrap to
    // -56; here it becomes 2.
    if (chunk->GetValue("ST", value)) p.startState = static_cast<std::int8_t>(value < -128 ? -128 : value > 2 ? 2 : value);
    chunk->GetBool("CAR", carry);
    p.carryOver = carry ? 1 : 0;
    p.loadedTemplate = -1;
    if (chunk->GetString("LOADED", name) && gSideArena) p.loadedTemplate = gSideArena->FindSquadTemplate(name);
    std::int32_t reinforcement = 0;
    chunk->GetValue("REINF", reinforcement);
    // The mask holds REINF to seven bits so the shift cannot push it out of the byte: fixed with 3
    // gives 7, and 130 is kept as 2.
    p.flags = static_cast<std::uint8_t>((fixed ? 1 : 0) | ((static_cast<std::uint32_t>(reinforcement) & 127) << 1));
    // An unknown squad drops the unit before the position is tested, so no warning about its
    // position appears.
    if (squad < 0 || !inside("unit", n, p.x, p.y, mWidth, mHeight)) continue;
    // A unit belongs to side 0 or side 1; the side indexes the battle's two sides.
    if (side != 0 && side != 1) {
      KernelWarning("Clipboard unit %u of %s has side %d; it is left out", n, path, side);
      continue;
    }
    p.squadTemplate = static_cast<std::uint32_t>(squad);
    u.side = static_cast<std::uint8_t>(side);
    mUnits.add(u);
  }
}

void CClipboard::Paste(std::int32_t x, std::int32_t y, CBattleMap& map, CMapUnitCreator* units) {
  std::int32_t rect[4];
  GetPasteRect(x, y, rect);
  // Without the options store everything is pasted.
  std::int32_t flags = gOptions ? gOptions->GetOption("EditorCopyFlags") : CLIPBOARD_TILES | CLIPBOARD_OBJECTS | CLIPBOARD_UNITS;

  if (flags & CLIPBOARD_TILES) {
    for (const TClipTile& t : mTiles) {
      map.PlaceTileValue(t.value & ~kUpperLayer, rect[0] + static_cast<std::int32_t>(t.x),
                         rect[1] + static_cast<std::int32_t>(t.y), t.rotation, false, false, false);
    }
  }
  if (flags & CLIPBOARD_OBJECTS) {
    for (const TClipObject& o : mObjects) {
      // AddObject takes fractional tile coordinates: with the left edge at tile 10 and a stored x
      // of 48, (320 + 48) / 32 gives 11.5.
      float tileX = (kTileWorld * static_cast<float>(rect[0]) + o.x) / kTileWorld;
      float tileY = (kTileWorld * static_cast<float>(rect[1]) + o.y) / kTileWorld;
      MapObject* object = map.AddObject(tileX, tileY, o.def);
      if (!object) continue;
      object->scale = o.scale;
      object->rotation = o.rotation;
      object->drawFlag = o.drawFlag;
      // Runs after scale, rotation and draw flag are set. It wants an index, which is the object's
      // distance from object 0.
      map.InitObject(static_cast<std::uint32_t>(object - &map.GetObject(0)));
    }
  }
  if ((flags & CLIPBOARD_UNITS) && units) {
    // Looked up once for the whole paste; a negative result leaves the attribute of the new units
    // untouched.
    std::int32_t carryOver = gSideArena ? gSideArena->FindAttrib("System_Carryover") : -1;
    for (const TClipUnit& u : mUnits) {
      const MapUnitPlacement& p = u.placement;
      std::int32_t tx = rect[0] + p.x, ty = rect[1] + p.y;
      // Skips just this unit, since a later one may belong to the other side or land on the map.
      if (units->GetUnitCount(u.side) >= MAX_MAP_PLACEMENTS || !map.IsOnMap(tx, ty)) continue;
      CUnit* unit = units->CreateUnit(u.side, p.squadTemplate, tx, ty, p.heading, p.startState, p.team, nullptr);
      if (!unit) continue;
      if (carryOver >= 0) unit->mAttribs[carryOver] = p.carryOver ? 1 : 0;
      map.PlaceUnit(unit);
      // The limit is tested again because the carrier was created in between. Without room for the
      // load, the carrier stays on the map empty.
      if (p.loadedTemplate >= 0 && units->GetUnitCount(u.side) < MAX_MAP_PLACEMENTS) {
        CUnit* carried = units->CreateUnit(u.side, static_cast<std::uint32_t>(p.loadedTemplate), tx, ty, p.heading,
                                           p.startState, p.team, unit);
        if (carried && carryOver >= 0) carried->mAttribs[carryOver] = p.carryOver ? 1 : 0;
      }
    }
    // Done once after the loop, so the map's placements are taken from the sides with the pasted
    // units already in them.
    map.StoreUnitPlacements(units->GetSides());
  }
}
