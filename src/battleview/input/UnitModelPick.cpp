/*
 * Finds the unit whose squad model, posed as it is drawn, is met by a ray, and the point where
 * they meet. PickUnitModel sorts units out by distance and visibility first; MeetSquad then poses
 * the figures of those left and tests their triangles. Between units the tile nearer to the ray's
 * origin over the ground wins, within a squad the nearest hit along the ray.
 */
#include "battleview/input/UnitModelPick.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/FrameTriangles.h"
#include "battleview/units/SquadModelSet.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/Squad.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/maths/KernelGeometry.h"

#include <cstring>
#include <vector>

namespace {

constexpr float kTile = 32.0f;
// Compared with a squared ground distance, so it reaches about 31,600 world units, or 988 tiles.
constexpr float kFarthest = 1e9f;

// The nearest distance along the ray at which it meets a man of the squad, posed as drawn.
bool MeetSquad(CMSquad& squad, const float (&origin)[3], const float (&direction)[3], float& nearest) {
  CMFrame* model = squad.GetModel();
  if (!model) return false;
  std::vector<std::uint16_t> indices;
  std::uint32_t triangles = 0, vertices = 0;
  CollectFrameTriangles(model, indices, triangles, vertices);
  if (triangles == 0 || vertices == 0) return false;
  std::vector<std::uint8_t> posed(std::size_t{vertices} * SQUAD_VERTEX_BYTES);

  CMTransform placement;
  const CMTransform* attached = model->mAttached;
  const std::uint32_t attachMode = model->mAttachMode;
  // The local placement takes the attachment's place while the figures are posed. The old values
  // have to go back before the return, or the model would keep a pointer to a dead local.
  model->mAttached = &placement;
  model->mAttachMode = 0;
  bool met = false;
  const std::uint32_t figures = squad.GetCapacity();
  for (std::uint32_t figure = 0; figure < figures; ++figure) {
    // Animation numbers start at 1, so a figure with 0 or less is passed over, and 1 is taken off
    // before the table is read.
    if (squad.mAnims[figure] <= 0) continue;
    // The man's turn and place, as the squad's drawing gives them.
    const float heading = squad.mHeadings[figure] * 3.1415927f / 180.0f;
    const float s = FastSin(heading), c = FastCos(heading);
    const float* place = &squad.mPositions[std::size_t{figure} * 3];
    // A turn about the vertical axis, with the place in the last row: at heading 90 the model's z
    // axis points along world x.
    const float rows[4][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {place[0], place[1], place[2]}};
    std::memcpy(placement.m, rows, sizeof(rows));
    const std::uint32_t animation = static_cast<std::uint32_t>(squad.mAnims[figure] - 1) % SQUAD_ANIM_TABLE_SIZE;
    const std::int64_t time = std::int64_t{squad.mAnimTables[1][animation]} + squad.mFrames[figure];
    std::uint8_t* cursor = posed.data();
    model->AnimateTree(static_cast<float>(time), &cursor, CMMesh::VERTEX_SQUAD);
    if (cursor > posed.data() + posed.size()) break;  // never: the tree wrote what it holds

    auto vertex = [&](std::uint16_t index, float (&p)[3]) {
      // The position is the first three floats of a vertex, copied out because the buffer is plain
      // bytes.
      std::memcpy(p, posed.data() + std::size_t{index} * SQUAD_VERTEX_BYTES, sizeof(p));
    };
    for (std::uint32_t t = 0; t < triangles; ++t) {
      float p0[3], p1[3], p2[3], u = 0.0f, v = 0.0f, distance = 0.0f;
      vertex(indices[t * 3], p0);
      vertex(indices[t * 3 + 1], p1);
      vertex(indices[t * 3 + 2], p2);
      // The first hit is taken whatever nearest held, so it needs no start value and stays
      // untouched on a miss.
      if (IntersectRayTriangle(origin, direction, p0, p1, p2, u, v, &distance) && (!met || distance < nearest)) {
        nearest = distance;
        met = true;
      }
    }
  }
  model->mAttached = attached;
  model->mAttachMode = attachMode;
  return met;
}

}  // namespace

bool PickUnitModel(CBattleDisplay& battle, const TUnitVisualLookup& visuals, const float (&origin)[3],
                   const float (&direction)[3], TUnitModelHit& hit) {
  if (!visuals) return false;
  const CVisibleTiles& inView = battle.GetVisibleTiles();
  float best = kFarthest;
  bool found = false;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      const float dx = (static_cast<float>(unit.mTileX) + 0.5f) * kTile - origin[0];
      // World z runs against the map's y: the centre of tile (3, 2) is at x 112, z -80.
      const float dz = -(static_cast<float>(unit.mTileY) + 0.5f) * kTile - origin[2];
      const float ground = dx * dx + dz * dz;
      // These tests come before the costly posing. A unit no nearer than the best hit so far is
      // dropped, so on a tie the earlier one stays.
      if (!(ground < best) || !inView.IsVisible(unit.mTileX, unit.mTileY)) continue;
      CSquadModelSet* set = visuals(unit.GetId());
      CMSquad* squad = set && !set->IsFlat() ? set->mRenderer.get() : nullptr;
      float distance = 0.0f;
      if (!squad || !MeetSquad(*squad, origin, direction, distance)) continue;
      best = ground;
      found = true;
      hit.unitId = unit.GetId();
      hit.tileX = unit.mTileX;
      hit.tileY = unit.mTileY;
      for (int k = 0; k < 3; ++k) hit.point[k] = origin[k] + direction[k] * distance;
    }
  }
  return found;
}
