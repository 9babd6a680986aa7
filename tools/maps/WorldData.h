#pragma once
// The world's data as the game object loads it (terrain, tile sets, map-object definitions,
// squad templates and sides), for tools and tests that build or read maps without a game.
// The data is read from the working folder; the globals point at it while it lives.
#include <memory>

class CObjectManager;
class CScriptFunctionHandler;
class CScriptManager;
class CSideArena;
class CTileSets;

class CWorldData {
 public:
  // Everything, the object sets without their scripts: a definition that names a FUNCTION
  // of its set's OBJECTS.BSF stops the program. With `objects` false the object store stays
  // empty until LoadObjects fills it.
  explicit CWorldData(bool objects = true);
  ~CWorldData();
  CWorldData(const CWorldData&) = delete;
  CWorldData& operator=(const CWorldData&) = delete;

  // The object sets as a battle plays them: those of DATA/OBJECTS, then those of the
  // campaign's OBJECTS folder (null for none), each set's OBJECTS.BSF compiled into `scripts`
  // against the battle's built-ins. The scripts must outlive this data.
  void LoadObjects(const char* campaignFolder, CScriptManager& scripts, CScriptFunctionHandler& builtins);

  // Points the globals at this data again (and reads the terrain types again from the working
  // folder), after something else installed tables of its own.
  void Install();

  CTileSets& Tiles() { return *mTiles; }
  CObjectManager& Objects() { return *mObjects; }
  CSideArena& Arena() { return *mArena; }

 private:
  std::unique_ptr<CTileSets> mTiles;
  std::unique_ptr<CObjectManager> mObjects;
  std::unique_ptr<CSideArena> mArena;
};
