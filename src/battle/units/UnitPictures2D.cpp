/*
 * Fills a picture record's pivots, size, heights and iterator points from a parsed description,
 * ending in a fatal report when a required key is missing or a point is out of range. The general
 * keys come first, from the chunk KeyChunk picks, and must agree with whether a turret picture was
 * found; the iterator chunks follow. The record's texture handles are left as the caller set them.
 */
#include "battle/units/UnitPictures2D.h"

#include "data/ParserFile.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>

namespace {

// Both ends count as inside, and a NaN fails because its comparisons are false.
bool Within(const float (&value)[2], float low, float high) {
  return value[0] >= low && value[0] <= high && value[1] >= low && value[1] <= high;
}

// The keys of a description stand before its first chunk header, or in its first chunk.
CParserChunk& KeyChunk(CParserFile& file) {
  CParserChunk* chunk = file.GetDefaultChunk();
  if ((!chunk || chunk->GetLineCount() == 0) && file.GetChunkCount() > 0) chunk = file.GetChunk(0);
  if (!chunk) KernelFatalError("A 2D unit description without keys", __FILE__, __LINE__);
  return *chunk;
}

}  // namespace

void ReadUnitPictures2D(CParserFile& file, const char* path, bool hasTurret, TUnitPictures2D& record) {
  CParserChunk& keys = KeyChunk(file);
  if (!keys.GetVector2("BASEPIVOT", record.basePivot)) KernelFatalErrorF("Missing BASEPIVOT for 2D unit in %s", path);
  if (!keys.GetFloat("SIZE", record.size)) KernelFatalErrorF("Missing SIZE for 2D unit in %s", path);
  // Turret keys and turret picture come together or not at all: either without the other is fatal.
  bool turretPivot = keys.GetVector2("TURRETPIVOT", record.turretPivot);
  if (turretPivot && !hasTurret) KernelFatalErrorF("Found TURRETPIVOT but did not find turret texture for 2D unit: %s", path);
  if (!turretPivot && hasTurret) KernelFatalErrorF("Missing TURRETPIVOT when turret texture exists for 2D unit in %s", path);
  bool onBase = keys.GetVector2("TURRETONBASE", record.turretOnBase);
  if (onBase && !hasTurret) KernelFatalErrorF("Found TURRETONBASE but did not find turret texture for 2D unit: %s", path);
  if (!onBase && hasTurret) KernelFatalErrorF("Missing TURRETONBASE when turret texture exists for 2D unit in %s", path);
  if (hasTurret) {
    // Optional, like BASEHEIGHT below: the result is not checked.
    keys.GetFloat("TURRETHEIGHT", record.turretHeight);
    if (!Within(record.turretPivot, 0.0f, 1.0f)) KernelFatalErrorF("TURRETPIVOT out of bounds, must be [0,1] in %s", path);
    if (!Within(record.turretOnBase, 0.0f, 1.0f)) KernelFatalErrorF("TURRETONBASE out of bounds, must be [0,1] in %s", path);
  }
  keys.GetFloat("BASEHEIGHT", record.baseHeight);
  if (!Within(record.basePivot, 0.0f, 1.0f)) KernelFatalErrorF("BASEPIVOT out of bounds, must be [0,1] in %s", path);

  for (std::uint32_t i = 0; i < UNIT_2D_ITERATORS; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "I_%u", i);
    CParserChunk* chunk = file.FindChunk(name);
    TUnit2DIterator& iterator = record.iterators[i];
    // Reset before the lookup, so an absent chunk leaves flags at 0 and nothing survives from an
    // earlier read.
    iterator = TUnit2DIterator();
    if (!chunk) continue;
    iterator.flags |= UNIT_2D_ITERATOR_PRESENT;
    if (!chunk->GetVector2("POINT", iterator.point)) KernelFatalErrorF("Iterator missing POINT: %s in %s", name, path);
    if (!Within(iterator.point, 0.0f, 1.0f)) KernelFatalErrorF("POINT out of bounds, must be [0,1] in %s in %s", name, path);
    if (chunk->GetVector2("END", iterator.end)) {
      // END may lie outside the picture: 1.5 passes here but would be fatal for POINT.
      if (!Within(iterator.end, -1.0f, 2.0f)) KernelFatalErrorF("END out of bounds, must be [-1,2] in %s in %s", name, path);
      iterator.flags |= UNIT_2D_ITERATOR_HAS_END;
    }
    bool onTurret = false;
    // A chunk with POINT, END and a true TURRET ends with flags 1 + 2 + 4 = 7.
    if (chunk->GetBool("TURRET", onTurret) && onTurret) iterator.flags |= UNIT_2D_ITERATOR_ON_TURRET;
  }
}
