#pragma once
// Map-object definitions: one folder per object set under "DATA/OBJECTS" (and under a
// campaign's "OBJECTS"), every model or 2D picture of the folder one definition, and the
// set's "OBJECTS.TXT" giving each definition's properties in a chunk named after it. A set
// may carry a script "OBJECTS.BSF" whose FUNCTIONs its definitions name for their turn,
// tick and reaction behaviour. One store, created and owned by the game object.
//
// Sets and definitions are numbered in the sorted order of the folder listings, so the same
// data gives the same numbers (and set-script ids) on every machine.

#include "kernel/containers/KernelArray.h"
#include "world/units/SquadTemplate.h"

#include <cstdint>
#include <string>

class CScriptFunctionHandler;
class CScriptInstance;
class CScriptManager;
class CTileSets;

inline constexpr std::uint32_t MAX_OBJECT_DEFS = 2048;
inline constexpr std::uint32_t MAX_OBJECT_SETS = 64;
inline constexpr std::uint32_t MAX_OBJECT_ANIM_TABLES = 64;
inline constexpr std::uint32_t MAX_OBJECT_ANIMS = 4;
inline constexpr std::uint32_t OBJECT_NAME_MAX = 31;
inline constexpr std::uint16_t OBJECT_NO_SCRIPT_ENTRY = 65535;
// The script of set n runs under this id + n.
inline constexpr std::uint32_t OBJECT_SET_SCRIPT_ID = 0x0B6EC700;

// Terrain index of a definition: none, or a name the terrain table does not know.
inline constexpr std::uint8_t OBJECT_TERRAIN_NONE = 255;
inline constexpr std::uint8_t OBJECT_TERRAIN_UNKNOWN = 254;

// Flags A of a definition.
inline constexpr std::uint8_t OBJECT_FADE = 1;
inline constexpr std::uint8_t OBJECT_SMOKE = 4;

// Flags B of a definition; bits 4..7 hold its WALL sides (bit 0 top, 1 right, 2 bottom, 3 left).
inline constexpr std::uint8_t OBJECT_RANDROT = 1;
inline constexpr std::uint8_t OBJECT_BLOCKING = 2;
inline constexpr std::uint8_t OBJECT_EDGE = 4;
inline constexpr std::uint8_t OBJECT_HIDES = 8;
inline constexpr std::uint8_t OBJECT_WALL_SHIFT = 4;

// Animation byte: ANIM + 1 (0 none), plus this when it loops.
inline constexpr std::uint8_t OBJECT_ANIM_LOOP = 128;

// The pictures of a 2D object.
enum EObjectTexture : std::uint32_t { OBJTEX_IMAGE, OBJTEX_MASK, OBJTEX_DAMAGED, OBJTEX_DAMAGED_MASK, OBJTEX_COUNT };

struct CObjectDef {
  char name[32];
  float height;
  float uiHeight;
  float terrainHeight;
  std::int32_t placement;     // -1: anywhere on the tile
  float cluster;              // 0..1
  float randScale;
  std::uint16_t scriptEntry;  // OBJECT_NO_SCRIPT_ENTRY: none
  std::uint8_t group;         // a group name of the tile sets
  std::uint8_t terrain;       // OBJECT_TERRAIN_NONE / OBJECT_TERRAIN_UNKNOWN or a terrain row
  std::uint8_t damage;
  std::uint8_t flagsA;
  std::uint8_t flagsB;
  std::uint8_t hideDamage;
  std::uint8_t alwaysShow;
  std::uint8_t anim;          // ANIM + 1, 0 none; + OBJECT_ANIM_LOOP
  std::uint8_t animTable;     // table index + 1, 0 none
  std::uint8_t cover;         // 100: none; lower is better
  std::uint8_t is2D;          // a picture rather than a model
  std::uint8_t assetsLoaded;  // LoadObjectAssets has run
  std::uint32_t model;        // the engine's handles, 0 none
  std::uint32_t textures[OBJTEX_COUNT];

  std::uint8_t Wall() const { return static_cast<std::uint8_t>(flagsB >> OBJECT_WALL_SHIFT); }
};

struct CObjectSet {
  char name[32];
  std::uint16_t firstDef;
  std::uint16_t defCount;
  std::uint8_t campaign;      // 1 for a set of the campaign's folder
  std::uint8_t style;         // a style of the tile sets, from the STYLE line of "OBJECTS.TXT"
  CScriptInstance* script;    // "OBJECTS.BSF", null when the set has none
};

// The FUNCTIONs of its set's script that a definition names, and its user value.
struct TObjectScriptEntry {
  std::int32_t react;         // -1 when not given
  std::int32_t tick;
  std::int32_t turn;
  std::int32_t userValue;
};
static_assert(sizeof(TObjectScriptEntry) == 16);

class CObjectManager {
 public:
  CObjectManager();
  ~CObjectManager();
  CObjectManager(const CObjectManager&) = delete;
  CObjectManager& operator=(const CObjectManager&) = delete;

  // Reads every set of "DATA/OBJECTS" as the base sets, then those of "<campaign>/OBJECTS"
  // after them (null for none). Groups and styles go into the tile sets' names (when given);
  // a set's "OBJECTS.BSF" becomes an instance of the script manager (when given) with the
  // system handler, under the id OBJECT_SET_SCRIPT_ID + the set's index. Every error is fatal.
  void Load(const char* campaignFolder, CTileSets* tileSets, CScriptManager* scripts,
            CScriptFunctionHandler* scriptHandler);
  // Releases the set scripts, the models and the script entries, and empties the store.
  void Free();

  // A definition with the defaults of a definition that has no chunk (cover 100, no
  // placement limit, no terrain), appended to the last set (a set's definitions are
  // contiguous); null when there is no set or the store is full.
  CObjectDef* AddDefinition(const char* name);
  // Appends an empty set; its index, or -1 when 64 sets exist.
  std::int32_t AddSet(const char* name);

  // The definition of that name in the set of that name, both without case; the first
  // definition when there is none (null while the store is empty).
  CObjectDef* FindObject(const char* setName, const char* objectName);
  // The set that holds the definition (set 0 when none does).
  const CObjectSet& GetObjectSet(const CObjectDef* def) const;
  // The entry, or null outside 0 .. count - 1.
  const TObjectScriptEntry* GetScriptEntry(std::int32_t index) const;
  std::uint32_t GetScriptEntryCount() const { return mScriptEntries.mArrayCount; }

  // Animations of a definition's table: the frame count (0 without a table), the frame after
  // `frame` (the first again at the end when looping, else -1; -1 without a table), and one
  // of the animations named like `name` less their last two characters (drawn with the
  // battle's synchronised generator while a battle runs, else the first), or -1.
  std::int32_t GetFrameCount(const CObjectDef* def, std::int32_t anim) const;
  std::int32_t NextFrame(const CObjectDef* def, std::int32_t anim, std::int32_t frame, bool loop) const;
  std::int32_t GetRandomAnimation(const CObjectDef* def, const char* name) const;
  const TAnimRecord* GetAnimation(const CObjectDef* def, std::int32_t anim) const;

  // The model, its textures and its animation file, on the first use of a definition of this
  // store (others are left alone).
  void LoadObjectAssets(const CObjectDef* def);

  std::uint32_t GetBaseDefCount() const { return mBaseDefCount; }
  std::uint32_t GetBaseSetCount() const { return mBaseSetCount; }

  CObjectDef mDefs[MAX_OBJECT_DEFS];
  std::uint32_t mDefCount = 0;
  CObjectSet mSets[MAX_OBJECT_SETS];
  std::uint32_t mSetCount = 0;

 private:
  void Clear();
  void DropCampaignSets();
  void ScanSetFolder(const char* folder, bool campaign);
  void ReadSetDefinitions(const char* folder, std::uint32_t setIndex);
  CObjectDef& NewDefinition(const char* fileName);
  void ReadProperties(class CParserChunk& chunk, CObjectDef& def, std::uint32_t setIndex, const char* folder);
  std::string DefinitionFolder(const CObjectDef* def) const;
  void ReleaseDefinition(CObjectDef& def);
  void ReleaseSetScript(CObjectSet& set);

  TAnimRecord mAnimTables[MAX_OBJECT_ANIM_TABLES][MAX_OBJECT_ANIMS];
  std::uint8_t mAnimCounts[MAX_OBJECT_ANIM_TABLES] = {};
  std::uint32_t mAnimTableCount = 0;
  std::uint32_t mBaseDefCount = 0;
  std::uint32_t mBaseSetCount = 0;
  std::uint32_t mBaseScriptEntryCount = 0;
  bool mBaseLoading = true;
  CKArray<TObjectScriptEntry> mScriptEntries{0, 32};
  std::string mCampaignFolder;
  CTileSets* mTileSets = nullptr;
  CScriptManager* mScripts = nullptr;
  CScriptFunctionHandler* mScriptHandler = nullptr;
};

extern CObjectManager* gObjectManager;
