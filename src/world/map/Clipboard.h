#pragma once
// The scenario editor's map clipboard: a rectangle of the battle map (its tiles in all
// three layers, the objects standing on it and the units placed on it), kept as ".CLP"
// text files and pasted centred on another point. At most one exists at a time.
//
// ".CLP": WIDTH and HEIGHT; then chunks numbered from 0 without gaps:
//   [TILE_n]   X, Y, ROT, TILE "<tile>:<tile set>:<cell x>:<cell y>"
//   [OBJECT_n] OBJ "<object>:<object set>", X, Y, SCALE, ROT, D
//   [UNIT_n]   SIDE, UNIT, X, Y, ROT, TEAM, FIX, ST, CAR, LOADED (when carrying), REINF
// Positions are relative to the rectangle's top-left tile (objects in world units, y
// growing down the map).
#include "kernel/containers/KernelArray.h"
#include "world/map/BattleMap.h"

#include <cstdint>

class CSide;
class CUnit;
struct CObjectDef;

struct TClipTile {
  std::uint32_t x;
  std::uint32_t y;
  std::uint32_t value;      // the layer word
  std::uint8_t rotation;
};

struct TClipObject {
  float x;
  float y;
  const CObjectDef* def;    // null when the file names one no longer there
  float scale;
  float rotation;
  std::uint8_t drawFlag;
};

struct TClipUnit {
  MapUnitPlacement placement;   // x and y relative
  std::uint8_t side;            // 0 or 1
};

// The battle's units as a paste makes them.
class CMapUnitCreator {
 public:
  virtual ~CMapUnitCreator() = default;
  virtual std::uint32_t GetUnitCount(std::uint32_t side) const = 0;
  // A unit of the template standing on the tile, or loaded on `carrier`; null when the
  // battle's placement tests refuse it.
  virtual CUnit* CreateUnit(std::uint32_t side, std::uint32_t squadTemplate, std::int32_t x, std::int32_t y,
                            std::int32_t heading, std::int32_t startState, std::int32_t team, CUnit* carrier) = 0;
  // Both sides, whose units become the map's placements.
  virtual const CSide* GetSides() const = 0;
};

// What a paste puts down, by the bits of the EditorCopyFlags option.
inline constexpr std::int32_t CLIPBOARD_TILES = 1;
inline constexpr std::int32_t CLIPBOARD_OBJECTS = 2;
inline constexpr std::int32_t CLIPBOARD_UNITS = 4;

class CClipboard {
 public:
  // A second clipboard while one exists is fatal.
  CClipboard();
  ~CClipboard();
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  void Clear();
  // The rectangle left..right, top..bottom (inclusive); the number of entries copied.
  std::uint32_t Copy(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, const CBattleMap& map);
  // The rectangle a paste centred on (x, y) covers: left, top, right, bottom.
  void GetPasteRect(std::int32_t x, std::int32_t y, std::int32_t (&rect)[4]) const;
  // Writes the ".CLP" file (through a temporary file); false when it could not be written.
  bool Save(const char* path) const;
  // Reads a ".CLP" file; a missing file is fatal. Names no longer known are dropped or fall
  // back as the format allows; units of a side other than 0 or 1 are refused.
  void Load(const char* path);
  // Puts the copy down centred on (x, y), what the EditorCopyFlags option asks for.
  void Paste(std::int32_t x, std::int32_t y, CBattleMap& map, CMapUnitCreator* units);

  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }
  const CKArray<TClipTile>& GetTiles() const { return mTiles; }
  const CKArray<TClipObject>& GetObjects() const { return mObjects; }
  const CKArray<TClipUnit>& GetUnits() const { return mUnits; }

 private:
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  CKArray<TClipTile> mTiles{0, 32};
  CKArray<TClipObject> mObjects{0, 32};
  CKArray<TClipUnit> mUnits{0, 32};
};
