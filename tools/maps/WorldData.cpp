/*
 * Loads the world tables from the working folder, the tile sets before the objects that need them;
 * Install points the globals back at them.
 */
#include "tools/maps/WorldData.h"

#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"

CWorldData::CWorldData(bool objects) {
  LoadTerrainTypes(nullptr);
  mTiles = std::make_unique<CTileSets>();
  mTiles->LoadAll(nullptr);
  gTileSets = mTiles.get();
  mObjects = std::make_unique<CObjectManager>();
  if (objects) mObjects->Load(nullptr, mTiles.get(), nullptr, nullptr);
  gObjectManager = mObjects.get();
  mArena = std::make_unique<CSideArena>(nullptr);
}

void CWorldData::LoadObjects(const char* campaignFolder, CScriptManager& scripts, CScriptFunctionHandler& builtins) {
  mObjects->Load(campaignFolder, mTiles.get(), &scripts, &builtins);
}

void CWorldData::Install() {
  LoadTerrainTypes(nullptr);
  gTileSets = mTiles.get();
  gObjectManager = mObjects.get();
  gSideArena = mArena.get();
}

CWorldData::~CWorldData() {
  mArena.reset();
  // A global is cleared only while it still points at this object's table, so a table installed
  // since by other code stays in place.
  if (gObjectManager == mObjects.get()) gObjectManager = nullptr;
  mObjects.reset();
  if (gTileSets == mTiles.get()) gTileSets = nullptr;
}
