#pragma once
// What the combat sounds need of the battle: the ground under a point and the units, named
// by their ids (side * 1000 + index). The battle serves it; tests use a small fake.
#include <cstdint>

class ISfxWorld {
 public:
  virtual ~ISfxWorld() = default;
  // The map's size in tiles.
  virtual int32_t MapWidth() const = 0;
  virtual int32_t MapHeight() const = 0;
  // The ground height at a point given in tiles (the map's bilinear height).
  virtual float GroundHeight(float x, float y) const = 0;

  // Every unit of both sides, side 0 first.
  virtual uint32_t UnitCount() const = 0;
  virtual int32_t UnitIdAt(uint32_t index) const = 0;
  // The unit's tile; false when the id names no unit.
  virtual bool UnitTile(int32_t unit, int32_t& x, int32_t& y) const = 0;
  // The unit's looping sounds: whether its list holds a sample, and an entry picked with the
  // shared generator (-1 when it has none).
  virtual bool UnitLoopHas(int32_t unit, int32_t sample) const = 0;
  virtual int32_t UnitPickLoop(int32_t unit) = 0;
  // A variation of one of the unit's sound types (0..7), picked with the shared generator;
  // -1 when it has none.
  virtual int32_t UnitRandomSfx(int32_t unit, uint32_t type) = 0;
};
