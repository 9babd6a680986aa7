/*
 * Turns headings and offsets in degrees into rotations, positions and triangles for drawing a
 * unit. The turret, marker and dial routines are independent of one another and keep no state of
 * their own: what lasts between calls lives in the pose and marker structures the caller passes
 * in. Turret headings persist there, while the used count only rises here, so clearing it is up to
 * the caller. The dial is built from the fan triangle routine, which advances a shared cursor
 * through the caller's buffer.
 */
#include "battle/view/UnitPoses.h"

#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr std::uint32_t kManInUse = 1;
constexpr std::uint32_t kManPitched = 4;
constexpr std::int32_t kDialCells = 11;   // number cells a row of the dial texture

// The two decimal digits of a frame name that name its turret; -1 when they are no digits.
std::int32_t TurretIndex(const char* name) {
  // Reads the ninth and tenth characters unchecked, so the name must hold at least ten;
  // SetupTurret makes sure of that first.
  char tens = name[8], units = name[9];
  if (tens < '0' || tens > '9' || units < '0' || units > '9') return -1;
  return (tens - '0') * 10 + (units - '0');
}

// A plane rotation, then the scale: (1, 0) turned by 90 degrees at scale 2 gives about (0, 2).
void Turn(const float (&offset)[2], float degrees, float scale, float (&out)[2]) {
  float radians = degrees * kDegreesToRadians;
  float c = FastCos(radians), s = FastSin(radians);
  out[0] = (offset[0] * c - offset[1] * s) * scale;
  out[1] = (offset[0] * s + offset[1] * c) * scale;
}

}  // namespace

bool SetupTurret(const char* frameName, std::uint32_t turretMask, std::int32_t unitHeading,
                 std::int32_t targetHeading, TTurretPoses& poses, float& rotation) {
  if (!frameName) return false;
  std::uint32_t length = 0;
  while (length < 10 && frameName[length] != 0) ++length;
  if (length < 10) return false;
  std::int32_t index = TurretIndex(frameName);
  // Two digits can reach 99, so this bound must come before the index is used in the shift and the
  // headings array.
  if (index < 0 || index >= static_cast<std::int32_t>(MAX_UNIT_TURRETS)) {
    KernelWarning("Invalid turret index in name: %d", index);
    return false;
  }
  if (poses.used >= MAX_UNIT_TURRETS) {
    KernelWarning("Attempting to set too many turrets - max is %d", static_cast<std::int32_t>(MAX_UNIT_TURRETS));
    return false;
  }
  // Counts accepted frames, not distinct turrets: two frames with the same index use up two.
  ++poses.used;
  // Headings are kept unrelated to the unit's own, so an unmasked turret holds its direction while
  // the unit turns: kept 90, unit at 30, gives 60 degrees, about 1.047 radians.
  if (turretMask & (1u << index)) poses.headings[index] = targetHeading;
  rotation = static_cast<float>(poses.headings[index] - unitHeading) * kDegreesToRadians;
  return true;
}

void PlaceMenMarkers(TManMarker (&slots)[MAX_VISUAL_MEN], float heading, float pitch, float scale) {
  for (TManMarker& slot : slots) {
    if (!(slot.flags & kManInUse)) {
      // Only the position is reset; the slot's rotation keeps its old value.
      slot.position[0] = slot.position[1] = 0.0f;
      continue;
    }
    if (slot.flags & kManPitched) {
      Turn(slot.secondOffset, pitch - 90.0f, scale, slot.position);
    } else {
      // At heading 90 the offset is only scaled, not turned.
      Turn(slot.offset, heading - 90.0f, scale, slot.position);
    }
    // Pitched slots take the heading here too; pitch affects only their position.
    slot.rotation = heading * kDegreesToRadians;
  }
}

void AddFanTriangle(TOverlayVertex*& cursor, float x, float z, float height, float radiusA, float radiusB,
                    float angleA, float angleB, float baseAngle, std::uint32_t colour, float uA, float vA, float uB,
                    float vB) {
  float thetaB = (baseAngle + angleB) * kDegreesToRadians;
  float thetaA = (baseAngle + angleA) * kDegreesToRadians;
  cursor[0] = {x, height, z, colour, 0.5f, 0.5f};
  cursor[1] = {x + radiusB * FastSin(thetaB), height, z + radiusB * FastCos(thetaB), colour, uB, vB};
  cursor[2] = {x + radiusA * FastSin(thetaA), height, z + radiusA * FastCos(thetaA), colour, uA, vA};
  cursor += 3;
}

std::uint32_t BuildReactionChanceDial(float x, float z, float height,
                                      const std::int32_t (&values)[REACTION_CHANCE_ENTRIES], TOverlayVertex* out) {
  // A square entry from four fans out of its centre: corners at 45, 135, 225 and 315 degrees,
  // half a diagonal away. 0.7071 is the half diagonal of a unit square.
  const float corner = REACTION_CHANCE_SIZE * 0.70710678f;
  const float raised = height + REACTION_CHANCE_RAISE;
  TOverlayVertex* cursor = out;
  for (std::uint32_t i = 0; i < REACTION_CHANCE_ENTRIES; ++i) {
    // Holding the value to 0..100 keeps the cell inside the 121 of the grid.
    std::int32_t value = values[i] < 0 ? 0 : (values[i] > 100 ? 100 : values[i]);
    // Value 37 falls in column 4, row 3, so u0 is 4/11 and v0 is 3/11.
    float u0 = static_cast<float>(value % kDialCells) / kDialCells;
    float v0 = static_cast<float>(value / kDialCells) / kDialCells;
    float cell = 1.0f / kDialCells;
    // Texture corners in the order of the square's corners (45, 135, 225, 315 degrees).
    const float u[4] = {u0 + cell, u0 + cell, u0, u0};
    const float v[4] = {v0, v0 + cell, v0 + cell, v0};
    const float base = static_cast<float>(i) * 45.0f;
    for (std::uint32_t k = 0; k < REACTION_CHANCE_TRIANGLES; ++k) {
      // Wraps the last triangle back to the first corner, closing the square.
      std::uint32_t next = (k + 1) % 4;
      AddFanTriangle(cursor, x, z, raised, corner, corner, 45.0f + 90.0f * static_cast<float>(k),
                     45.0f + 90.0f * static_cast<float>(next), base, 0xFFFFFFFFu, u[k], v[k], u[next], v[next]);
    }
  }
  // With 4 entries of 4 triangles this is 48, the room the caller's buffer must have.
  return static_cast<std::uint32_t>(cursor - out);
}
