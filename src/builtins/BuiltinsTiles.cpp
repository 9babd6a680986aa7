// Tile and map-object built-ins: scripts change and read the battle map while it is played or
// generated. Tiles are looked up, placed (by id or by style and group) and removed, with
// automatic edging when asked; a tile's four data bytes are read and written; map objects are
// placed by set and name or by style, found by tile or by name, and their data, position,
// rotation, scale, animation and damage read and changed; the map's style is chosen and the
// styles listed; sight updates are held during a batch of changes.
#include "builtins/BuiltinBattle.h"

#include "kernel/text/KernelText.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/map/MapAutoTile.h"

#include <cstdio>

namespace {

constexpr float kTileWorld = 32.0f;
// Script rotations are in hundredths of a radian: 628 to a turn, 157 to a quarter.
constexpr int32_t kTurn = 628;
constexpr int32_t kQuarterTurn = 157;
// Object definitions whose flags byte is above this turn in quarter turns only.
constexpr uint8_t kQuarterTurnFlags = 15;
constexpr uint32_t kObjectDataValues = 2;
constexpr uint32_t kScriptDataIndexes = 4;
constexpr uint8_t kNoAnimation = 255;
constexpr uint8_t kLoopingAnimation = 64;
constexpr int32_t kListedStyles = 16;

bool OnMap(TBuiltinCall& call, int32_t x, int32_t y) {
  if (CBattleScriptHandler::IsTileInMap(x, y)) return true;
  call.handler.Warning("Tile off map: %d, %d", x, y);
  return false;
}

bool AutoEdge(TBuiltinCall& call, int32_t i) { return call.Has(i) && call[i] == 1; }

int32_t GetTileID(TBuiltinCall& call) {
  if (!gTileSets) return -1;
  const TTileDef* def = gTileSets->FindTileDef(call.Text(0), call.Text(1), true);
  if (!def) return -1;
  return static_cast<int32_t>(TilePackId(static_cast<uint32_t>(def - &gTileSets->GetDef(0)), 0, 0));
}

// Places through the battle screen's back end; an unknown id and cells off the map are
// reported once each.
void PlaceTileAt(TBuiltinCall& call, CBattleDisplay& battle, int32_t id, int32_t x, int32_t y, int32_t rotation,
                 bool autoEdge) {
  int32_t dropped = battle.PlaceTile(id, x, y, rotation, autoEdge);
  if (dropped == PLACE_TILE_UNKNOWN) {
    call.handler.Warning("Unknown tile id: %d", id);
  } else if (dropped > 0) {
    call.handler.Warning("Tile off map: %d, %d", x, y);
  }
}

int32_t PlaceTile(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !OnMap(call, call[0], call[1])) return 0;
  PlaceTileAt(call, *battle, call[2], call[0], call[1], call[3], AutoEdge(call, 4));
  return 0;
}

int32_t GetTileOnTile(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !OnMap(call, call[1], call[2])) return -1;
  if (call[0] < 0 || call[0] > 2) {
    call.handler.Warning("Invalid layer %d", call[0]);
    return -1;
  }
  return battle->GetTileOnTile(call[0], call[1], call[2]);
}

int32_t RemoveTile(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (battle && OnMap(call, call[0], call[1]))
    battle->RemoveTile(call[0], call[1], static_cast<uint32_t>(call[2]), AutoEdge(call, 3));
  return 0;
}

float Hundredths(int32_t value) { return static_cast<float>(value) / 100.0f; }

int32_t PlaceObject(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->PlaceObject(call[0], call[1], call.Text(2), call.Text(3)) : -1;
}

int32_t GetTileObject(TBuiltinCall& call) {
  if (!OnMap(call, call[0], call[1])) return -1;
  if (call[2] < 0) {
    call.handler.Warning("Invalid index: %d", call[2]);
    return -1;
  }
  return CBattleScriptHandler::Map()->FindObjectAtTile(call[0], call[1], call[2]);
}

int32_t GetObjectFromName(TBuiltinCall& call) {
  if (call[2] < 0) {
    call.handler.Warning("Invalid index: %d", call[2]);
    return -1;
  }
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? map->FindObjectByName(call.Text(0), call.Text(1), call[2]) : -1;
}

// The map object of an id, or null after the warning.
MapObject* Object(TBuiltinCall& call, int32_t id) {
  CBattleMap* map = CBattleScriptHandler::Map();
  MapObject* object = map && id >= 0 ? map->FindObjectById(static_cast<uint32_t>(id)) : nullptr;
  if (!object) call.handler.Warning("Failed to find map object: %d", id);
  return object;
}

int32_t IsObjectSet(TBuiltinCall& call) {
  const MapObject* object = Object(call, call[0]);
  if (!object || !object->def || !gObjectManager) return 0;
  return KernelStricmp(gObjectManager->GetObjectSet(object->def).name, call.Text(1)) == 0 ? 1 : 0;
}

int32_t IsObjectName(TBuiltinCall& call) {
  const MapObject* object = Object(call, call[0]);
  if (!object || !object->def) return 0;
  return KernelStricmp(object->def->name, call.Text(1)) == 0 ? 1 : 0;
}

// A map object keeps two data values; indexes 2 and 3 are refused like any other.
int32_t* ObjectData(TBuiltinCall& call, int32_t id, int32_t index) {
  MapObject* object = Object(call, id);
  if (!object) return nullptr;
  if (index < 0 || static_cast<uint32_t>(index) >= kObjectDataValues) {
    call.handler.Warning("Invalid index: %d", index);
    return nullptr;
  }
  return &object->data[index];
}

int32_t SetObjectData(TBuiltinCall& call) {
  if (int32_t* data = ObjectData(call, call[0], call[1])) *data = call[2];
  return 0;
}

int32_t GetObjectData(TBuiltinCall& call) {
  const int32_t* data = ObjectData(call, call[0], call[1]);
  return data ? *data : 0;
}

// An object moved or turned changes the ground under it: the battle's derived data is brought
// up to date.
void ObjectChanged(CBattleMap& map) {
  if (CCombat* combat = CombatOrNull()) combat->mUpdateAll = 1;
  map.RebuildTileFlags();
}

// The object stands on the ground at its new place, as a placed object does.
int32_t SetObjectPosition(TBuiltinCall& call) {
  MapObject* object = Object(call, call[0]);
  if (!object) return 0;
  CBattleMap& map = *CBattleScriptHandler::Map();
  float x = Hundredths(call[1]), y = Hundredths(call[2]);
  object->transform[3][0] = x * kTileWorld;
  object->transform[3][1] = map.ObjectHeightAt(object->def, x, y);
  object->transform[3][2] = -y * kTileWorld;
  ObjectChanged(map);
  return 0;
}

int32_t SetObjectRotation(TBuiltinCall& call) {
  MapObject* object = Object(call, call[0]);
  if (!object) return 0;
  int32_t rotation = call[1] % kTurn;
  if (rotation < 0) rotation += kTurn;
  if (object->def && object->def->flagsB > kQuarterTurnFlags) rotation -= rotation % kQuarterTurn;
  object->rotation = static_cast<float>(rotation) / 100.0f;
  CBattleMap::BuildObjectTransform(*object);
  ObjectChanged(*CBattleScriptHandler::Map());
  return 0;
}

int32_t SetObjectScale(TBuiltinCall& call) {
  MapObject* object = Object(call, call[0]);
  if (!object) return 0;
  object->scale = Hundredths(call[1]);
  CBattleMap::BuildObjectTransform(*object);
  return 0;
}

// Float to int truncates toward zero.
int32_t ReadObject(TBuiltinCall& call, float (*read)(const MapObject&)) {
  const MapObject* object = Object(call, call[0]);
  return object ? static_cast<int32_t>(read(*object)) : 0;
}

int32_t GetObjectPositionX(TBuiltinCall& call) {
  return ReadObject(call, [](const MapObject& o) { return o.X() * 100.0f / kTileWorld; });
}
int32_t GetObjectPositionY(TBuiltinCall& call) {
  return ReadObject(call, [](const MapObject& o) { return o.Z() * -100.0f / kTileWorld; });
}
int32_t GetObjectRotation(TBuiltinCall& call) {
  return ReadObject(call, [](const MapObject& o) { return o.rotation * 100.0f; });
}
int32_t GetObjectScale(TBuiltinCall& call) {
  return ReadObject(call, [](const MapObject& o) { return o.scale * 100.0f; });
}

// The index of the definition's animation of that name, -1 when it has none.
int32_t AnimationIndex(const CObjectDef* def, const char* name) {
  if (!gObjectManager || !name[0]) return -1;
  for (int32_t i = 0;; ++i) {
    const TAnimRecord* anim = gObjectManager->GetAnimation(def, i);
    if (!anim) return -1;
    if (KernelStricmp(anim->name, name) == 0) return i;
  }
}

// The animation byte keeps the map's encoding: 255 none, else the animation's index with
// bit 6 for a loop.
int32_t ObjectPlayAnimation(TBuiltinCall& call) {
  MapObject* object = Object(call, call[0]);
  if (!object) return 0;
  int32_t index = AnimationIndex(object->def, call.Text(1));
  if (index < 0) {
    object->animMode = kNoAnimation;
    object->animFrame = 0;
    return 0;
  }
  object->animMode = static_cast<uint8_t>(index | ((call[2] & 1) ? kLoopingAnimation : 0));
  object->animFrame = static_cast<uint16_t>(gObjectManager->GetFrameCount(object->def, index));
  return 0;
}

int32_t DeleteObject(TBuiltinCall& call) {
  if (call[0] < 0) {
    call.handler.Warning("Invalid id: %d", call[0]);
    return 0;
  }
  if (CBattleMap* map = CBattleScriptHandler::Map()) map->DeleteObject(static_cast<uint32_t>(call[0]));
  return 0;
}

bool DataTile(TBuiltinCall& call) {
  if (CBattleScriptHandler::IsTileInMap(call[0], call[1])) return true;
  call.handler.Warning("Invalid tile: %d, %d", call[0], call[1]);
  return false;
}

int32_t GetTileData(TBuiltinCall& call) {
  if (!DataTile(call) || call[2] < 0 || static_cast<uint32_t>(call[2]) >= kScriptDataIndexes) return 0;
  return CBattleScriptHandler::Map()->GetTileDataByte(call[0], call[1], static_cast<uint32_t>(call[2]));
}

int32_t SetTileData(TBuiltinCall& call) {
  if (!DataTile(call) || call[2] < 0 || static_cast<uint32_t>(call[2]) >= kScriptDataIndexes) return 0;
  CBattleScriptHandler::Map()->SetTileDataByte(call[0], call[1], static_cast<uint32_t>(call[2]),
                                               static_cast<uint8_t>(call[3]));
  return 0;
}

// Style and group names are looked up without being added; 0 is "none" for both.
uint32_t StyleIndex(const char* name) { return gTileSets ? gTileSets->FindStyle(name, false) : 0; }
uint32_t GroupIndex(const char* name) { return gTileSets ? gTileSets->AddGroupName(name, false) : 0; }

int32_t PlaceTileByType(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  int32_t x = call[0], y = call[1];
  if (!battle || !CBattleScriptHandler::IsTileInMap(x, y)) return 0;
  uint32_t group = GroupIndex(call.Text(3));
  if (group == 0) return 0;
  uint32_t packed = FindTileByType(StyleIndex(call.Text(2)), group);
  if (packed == 0) return 0;
  int32_t rotation = 0;
  battle->GetMap()->AutoSelectTileVariant(packed, rotation, x, y);
  PlaceTileAt(call, *battle, static_cast<int32_t>(packed), x, y, rotation, AutoEdge(call, 4));
  return 0;
}

// A definition found in the style, else in the alternate style when one is given; then the
// variant for the map's object count, added at x / 100, y / 100.
int32_t PlaceObjectInStyle(TBuiltinCall& call, const CObjectDef* (*find)(uint32_t, TBuiltinCall&)) {
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map) return -1;
  uint32_t style = StyleIndex(call.Text(2));
  const CObjectDef* def = find(style, call);
  if (!def && call.Has(4)) {
    style = StyleIndex(call.Text(4));
    def = find(style, call);
  }
  if (!def) return -1;
  def = ChooseObjectVariant(def, style, map->GetObjectCount());
  MapObject* object = map->AddObject(Hundredths(call[0]), Hundredths(call[1]), def);
  return object ? static_cast<int32_t>(object->id) : -1;
}

int32_t PlaceObjectByType(TBuiltinCall& call) {
  return PlaceObjectInStyle(call, [](uint32_t style, TBuiltinCall& c) -> const CObjectDef* {
    uint32_t group = GroupIndex(c.Text(3));
    return group == 0 ? nullptr : FindObjectByType(style, group);
  });
}

int32_t PlaceObjectByStyle(TBuiltinCall& call) {
  return PlaceObjectInStyle(call,
                            [](uint32_t style, TBuiltinCall& c) { return FindObjectByStyle(style, c.Text(3)); });
}

int32_t SetMapStyle(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  CBattleMap* map = CBattleScriptHandler::Map();
  const char* name = call.Text(0);
  if (!gTileSets || !map) return 0;
  uint32_t style = gTileSets->FindStyle(name, false);
  if (KernelStricmp(gTileSets->GetStyleName(style), name) != 0) return 0;
  if (battle) battle->SetStyleIndex(style);
  std::snprintf(map->mStyle, sizeof map->mStyle, "%s", gTileSets->GetStyleName(style));
  return 0;
}

// The styles into work strings 0, 1, ..., without the generic one; at most 16 are looked at.
int32_t GetMapStyles(TBuiltinCall& call) {
  if (!gTileSets) return 0;
  int32_t copied = 0;
  auto count = static_cast<int32_t>(gTileSets->GetStyleCount());
  for (int32_t i = 0; i < count; ++i) {
    if (i == kListedStyles) {
      call.handler.Warning("Map style list truncated from: %d", count);
      break;
    }
    if (static_cast<uint32_t>(i) == gTileSets->GetGenericStyle()) continue;
    call.handler.SetWorkString(copied++, gTileSets->GetStyleName(static_cast<uint32_t>(i)));
  }
  return copied;
}

int32_t EnableLOSUpdates(TBuiltinCall& call) {
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map) return 0;
  if (call[0] == 0) {
    map->mRebuildSuspended = 1;
  } else {
    map->mRebuildSuspended = 0;
    map->RebuildTileFlags();
  }
  return 0;
}

// The third value an object keeps beside its scale and rotation: drawn damaged.
int32_t SetObjectDamage(TBuiltinCall& call) {
  CBattleMap* map = CBattleScriptHandler::Map();
  MapObject* object = map && call[0] >= 0 ? map->FindObjectById(static_cast<uint32_t>(call[0])) : nullptr;
  if (object) object->drawFlag = call[1] != 0 ? 1 : 0;
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"GetTileID", GetTileID},
    {"PlaceTile", PlaceTile},
    {"GetTileOnTile", GetTileOnTile},
    {"RemoveTile", RemoveTile},
    {"PlaceObject", PlaceObject},
    {"GetTileObject", GetTileObject},
    {"GetObjectFromName", GetObjectFromName},
    {"IsObjectSet", IsObjectSet},
    {"IsObjectName", IsObjectName},
    {"SetObjectData", SetObjectData},
    {"GetObjectData", GetObjectData},
    {"SetObjectPosition", SetObjectPosition},
    {"SetObjectRotation", SetObjectRotation},
    {"SetObjectScale", SetObjectScale},
    {"GetObjectPositionX", GetObjectPositionX},
    {"GetObjectPositionY", GetObjectPositionY},
    {"GetObjectRotation", GetObjectRotation},
    {"GetObjectScale", GetObjectScale},
    {"ObjectPlayAnimation", ObjectPlayAnimation},
    {"DeleteObject", DeleteObject},
    {"GetTileData", GetTileData},
    {"SetTileData", SetTileData},
    {"PlaceTileByType", PlaceTileByType},
    {"PlaceObjectByType", PlaceObjectByType},
    {"PlaceObjectByStyle", PlaceObjectByStyle},
    {"SetMapStyle", SetMapStyle},
    {"GetMapStyles", GetMapStyles},
    {"EnableLOSUpdates", EnableLOSUpdates},
    {"SetObjectDamage", SetObjectDamage},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
