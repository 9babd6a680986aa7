#pragma once
// The world's data as the game object loads it (terrain, tile sets, map-object definitions,
// squad templates and sides), for tools and tests that build or read maps without a game.
// The data is read from the working folder; the globals point at it while it lives.
#include <memory>

class CObjectManager;
class CSideArena;
class CTileSets;

class CWorldData {
 public:
  CWorldData();
  ~CWorldData();
  CWorldData(const CWorldData&) = delete;
  CWorldData& operator=(const CWorldData&) = delete;

  CTileSets& Tiles() { return *mTiles; }
  CObjectManager& Objects() { return *mObjects; }
  CSideArena& Arena() { return *mArena; }

 private:
  std::unique_ptr<CTileSets> mTiles;
  std::unique_ptr<CObjectManager> mObjects;
  std::unique_ptr<CSideArena> mArena;
};
