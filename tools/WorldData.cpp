/*
 * Loads the world's data in order of dependence, terrain, tiles, objects, then sides, and takes it
 * down in reverse.
 */
#include "tools/WorldData.h"

#include "world/content/ObjectManager.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"

CWorldData::CWorldData() {
  LoadTerrainTypes(nullptr);
  mTiles = std::make_unique<CTileSets>();
  mTiles->LoadAll(nullptr);
  gTileSets = mTiles.get();
  mObjects = std::make_unique<CObjectManager>();
  mObjects->Load(nullptr, mTiles.get(), nullptr, nullptr);
  gObjectManager = mObjects.get();
  mArena = std::make_unique<CSideArena>(nullptr);
}

CWorldData::~CWorldData() {
  mArena.reset();
  // The global is cleared only if it still points at this object's data, so another owner's
  // pointer survives.
  if (gObjectManager == mObjects.get()) gObjectManager = nullptr;
  mObjects.reset();
  if (gTileSets == mTiles.get()) gTileSets = nullptr;
}
