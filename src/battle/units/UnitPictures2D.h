#pragma once
// The flat (two-dimensional) pictures of a unit: the base picture and its destroyed form, an
// optional turret picture with its destroyed form, and the description file "<model>_2D.TXT"
// that places them: pivots, size, heights and up to 16 iterator points. The battle reads and
// checks them; what they mean on screen is the drawing side's.
#include <cstdint>

class CParserFile;

inline constexpr std::uint32_t UNIT_2D_ITERATORS = 16;

// Iterator flags.
inline constexpr std::uint8_t UNIT_2D_ITERATOR_PRESENT = 1;
inline constexpr std::uint8_t UNIT_2D_ITERATOR_HAS_END = 2;
inline constexpr std::uint8_t UNIT_2D_ITERATOR_ON_TURRET = 4;

struct TUnit2DIterator {
  float point[2] = {};
  float end[2] = {};
  std::uint8_t flags = 0;
};

struct TUnitPictures2D {
  std::uint32_t base = 0;          // texture handles, 0 none
  std::uint32_t destroyed = 0;
  std::uint32_t turret = 0;
  std::uint32_t turretDestroyed = 0;
  float basePivot[2] = {};
  float size = 0.0f;
  float turretPivot[2] = {};
  float turretOnBase[2] = {};
  float turretHeight = 0.0f;
  float baseHeight = 0.0f;
  TUnit2DIterator iterators[UNIT_2D_ITERATORS];
};

// Reads the description of `path` into `record`; `hasTurret` says whether a turret picture
// was found. The file is shipped data: a missing key or a value out of bounds is fatal.
void ReadUnitPictures2D(CParserFile& file, const char* path, bool hasTurret, TUnitPictures2D& record);
