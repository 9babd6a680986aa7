#pragma once
// How a unit's parts are posed for drawing: turrets turned on their model frames, the men's
// markers placed around the unit's centre, and the reaction-chance dial around a unit. The
// unit drawing calls these each frame; they read the battle and decide nothing in it.
#include <cstdint>

inline constexpr std::uint32_t MAX_UNIT_TURRETS = 16;
inline constexpr std::uint32_t MAX_VISUAL_MEN = 16;
// The reaction-chance dial: the full dial, then the unit's REACTIONCHANCE and the two
// attributes after it.
inline constexpr std::uint32_t REACTION_CHANCE_ENTRIES = 4;
inline constexpr float REACTION_CHANCE_SIZE = 24.0f;   // world units across an entry
inline constexpr float REACTION_CHANCE_RAISE = 5.0f;   // world units above the ground
// Triangles an entry is drawn with (four fans around its centre).
inline constexpr std::uint32_t REACTION_CHANCE_TRIANGLES = 4;

// A vertex of ground markers and tracer lines.
struct TOverlayVertex {
  float x, y, z;
  std::uint32_t colour;  // 0xAARRGGBB
  float u, v;
};
static_assert(sizeof(TOverlayVertex) == 24);

// Turrets of one unit's model: the heading each turret last showed, and how many turret
// transforms this drawn frame has handed out.
struct TTurretPoses {
  std::int32_t headings[MAX_UNIT_TURRETS] = {};
  std::uint32_t used = 0;
};

// A model frame named with a turret index in its 9th and 10th characters ("TURRET__07...")
// turns with that turret. With bit (index) of `turretMask` set the turret follows
// `targetHeading`, which it keeps; otherwise it shows the heading it kept. True with the
// frame's turn about the vertical, in radians, relative to the unit's heading; false (with a
// warning for a bad index or an exhausted pool) when the frame is no turret.
bool SetupTurret(const char* frameName, std::uint32_t turretMask, std::int32_t unitHeading,
                 std::int32_t targetHeading, TTurretPoses& poses, float& rotation);

// One man slot of a unit's visual.
struct TManMarker {
  std::uint32_t flags = 0;          // bit 0 in use, bit 2 pitched (its second offset counts)
  float offset[2] = {};             // from the unit's centre, world units
  float secondOffset[2] = {};
  float position[2] = {};           // out: x and z from the unit's centre
  float rotation = 0.0f;            // out: the turn of the man's marker, radians
};

// Places every slot in use: its offset turned by (heading - 90) degrees (a pitched slot: its
// second offset by (pitch - 90)), times `scale`; slots not in use get position 0.
void PlaceMenMarkers(TManMarker (&slots)[MAX_VISUAL_MEN], float heading, float pitch, float scale);

// Writes the triangle (centre, the point at radius B and angle base + B, the point at
// radius A and angle base + A) at the cursor and moves it on by three vertices. Angles in
// degrees, 0 along world +z.
void AddFanTriangle(TOverlayVertex*& cursor, float x, float z, float height, float radiusA, float radiusB,
                    float angleA, float angleB, float baseAngle, std::uint32_t colour, float uA, float vA, float uB,
                    float vB);

// The dial's entries around the point (x, z) at `height` (ground, world units): entry i
// turned by i x 45 degrees, showing values[i] (0..100; others are held to it) from an 11 x 11
// grid of number cells in the dial's texture. Writes 3 x REACTION_CHANCE_TRIANGLES vertices an
// entry; returns how many it wrote.
std::uint32_t BuildReactionChanceDial(float x, float z, float height,
                                      const std::int32_t (&values)[REACTION_CHANCE_ENTRIES], TOverlayVertex* out);
