/*
 * Poses and draws the men of both sides and gathers the lines of their shots. DrawUnits reads the
 * pass state once, refreshes each unit's label and hands units that are not ghosts to DrawMen,
 * which fills the unit's squad renderer for one batch or draws flat art man by man. Fire lines
 * collect in mTracers on the way and are drawn after the figures. DrawGhostUnits sends the ghosts
 * through the same DrawMen twice under its own device states. Both passes share the posed and
 * drawn counts, while the tracer watches last from frame to frame.
 */
#include "battleview/units/BattleUnitFigures.h"

#include "battle/BattleDisplay.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "battleview/units/SquadModelSet.h"
#include "data/StringStore.h"
#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"
#include "engine/models/Squad.h"
#include "kernel/maths/KernelFastMath.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// World units a tile; a man's position is in 1/64 tile, a shot's target in 1/100 tile.
constexpr float kTile = 32.0f;
// This is 0.5 world units a step: a man at x = 96 stands at tile 1.5, which is world x 48.
constexpr float kManUnit = kTile / 64.0f;
// The result is in tiles, not world units, and must still be multiplied by kTile: 1250 is tile
// 12.5, world x 400.
constexpr float kTargetUnit = 1.0f / 100.0f;
constexpr std::uint8_t kPlacementFixed = 1;
constexpr int kZero = 0, kOne = 1, kSourceAlpha = 6, kInverseSourceAlpha = 7;
constexpr int kGreater = 2;
// What the frame's passes after the figures expect of the device (the frame renderer's own
// presets): what the ghost passes change is put back to these.
constexpr float kFrameAlphaRef = 128.0f / 255.0f;
// White with full alpha, so modulating by it changes nothing.
constexpr std::uint32_t kFrameTextureFactor = 0xFFFFFFFFu;

// Without a string store the text is empty, so a label loses its words but keeps its numbers.
const char16_t* Text(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

// Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit. The
// longest value, "-2147483648", takes 11 characters and fits the buffer.
void AppendNumber(std::u16string& text, std::int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  for (const char* c = digits; *c; ++c) text += static_cast<char16_t>(*c);
}

// 0..359 degrees.
std::int32_t NormaliseHeading(std::int32_t heading) {
  // The remainder takes the sign of the dividend: -90 stays -90 and becomes 270 below, while 725
  // gives 5.
  const std::int32_t turned = heading % 360;
  return turned < 0 ? turned + 360 : turned;
}

}  // namespace

// The end of the name is tested before the characters are compared, so a name shorter than the
// prefix is not read past its zero. The casts to unsigned char are needed because tolower is
// undefined for most negative values.
bool IsTurretFrameName(const char* name) {
  if (!name) return false;
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (name[i] == 0) return false;
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(FIGURE_TURRET_PREFIX[i])))
      return false;
  }
  return true;
}

// Builds the label from the team outwards, putting each further part in front, so the order of the
// steps is the reverse of the order shown. Returns an empty string when no part applies, which
// Label takes as no label.
std::u16string EditorUnitLabel(const TEditorLabelParts& parts) {
  std::u16string text;
  if (parts.showTeam) {
    text = u"Team ";
    AppendNumber(text, parts.team);
  }
  // Placement 6 gives 3 here and is shown as group 2, followed by a colon. Placement 7 reads the
  // same, because a group hides the fixed mark.
  const std::int32_t group = parts.placement >> 1;
  if (group != 0) {
    std::u16string front = Text("IDS_SCEN_ED_REINF_GROUP_LABEL");
    front += u' ';
    AppendNumber(front, group - 1);
    front += u':';
    text = front + text;
  } else if (parts.placement & kPlacementFixed) {
    text = Text("IDS_SCEN_FIXED") + text;
  }
  if (parts.carryOver) text = Text("IDS_SCEN_CARRYOVER_UNIT") + text;
  if (parts.loadedTemplate) {
    text += u"\n+";
    // Going through unsigned char keeps bytes above 127 in the range 0x80 to 0xFF, where a signed
    // char would be extended to something like 0xFFE9.
    for (const char* c = parts.loadedTemplate; *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
  }
  return text;
}

// What one pass reads once, for every unit.
struct CBattleUnitFigures::TPassState {
  // Null when no usable device exists; the men are then still posed and recorded, but not drawn.
  CMDevice* device = nullptr;
  const CBattleMap* map = nullptr;
  const CVisibleTiles* visible = nullptr;
  float heightStep = 1.0f;
  bool everyoneSeen = false;   // the editor, its preview or the clean view
  bool forceSelection = false;
  std::int32_t viewingSide = 0;
  std::int32_t turretMask = -1;  // the attribute's index, -1 none
};

// Gathers what does not change from unit to unit, so the attribute search by name is done once a
// pass. The map may come back null, and both callers test it before drawing.
CBattleUnitFigures::TPassState CBattleUnitFigures::ReadPass(const CBattleDisplay& battle,
                                                            const TUnitFiguresInput& input) {
  TPassState pass;
  pass.device = CMDevice::GetSystemDevice();
  if (pass.device && !pass.device->HasDevice()) pass.device = nullptr;
  pass.map = battle.GetMap();
  pass.visible = &battle.GetVisibleTiles();
  pass.heightStep = MapHeightStep();
  pass.everyoneSeen = battle.State().mEditorMode || battle.State().mPreviewMode || input.interfaceHidden;
  pass.forceSelection = battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT;
  pass.viewingSide = battle.State().mViewingSide;
  pass.turretMask = gSideArena ? gSideArena->FindAttrib("SYSTEM_TURRETMASK") : -1;
  return pass;
}

// Clears any old text before deciding whether to write a new one, so a unit that was removed or
// went out of view does not keep a stale label. Outside the editor and its preview the work ends
// there.
void CBattleUnitFigures::Label(CBattleDisplay& battle, const CUnit& unit, const TUnitFiguresInput& input,
                               CBattleWorldLabels& labels) {
  const auto side = static_cast<std::uint32_t>(unit.mSide), index = static_cast<std::uint32_t>(unit.mIndex);
  if (!labels.GetLabel(side, index).text.IsEmpty()) labels.SetLabel(side, index, u"", {0.0f, 0.0f, 0.0f});
  const bool editor = battle.State().mEditorMode || battle.State().mPreviewMode;
  if (!editor || unit.mRemoved || !battle.GetVisibleTiles().IsVisible(unit.mTileX, unit.mTileY)) return;
  TEditorLabelParts parts;
  const std::int32_t carryOver = gSideArena ? gSideArena->FindAttrib("System_Carryover") : -1;
  parts.carryOver = carryOver >= 0 && unit.mAttribs[carryOver] != 0;
  parts.placement = unit.mReinforcement;
  parts.showTeam = input.aiTeamPanel || battle.State().mPreviewMode;
  parts.team = unit.mTeam;
  if (const CUnit* loaded = battle.FindLoadedUnit(unit); loaded && gSideArena)
    parts.loadedTemplate = gSideArena->GetSquadTemplateName(loaded->mSquadTemplate);
  const std::u16string text = EditorUnitLabel(parts);
  if (text.empty()) return;
  // The label stands on the tile's ground as the map's levels give it.
  const float x = static_cast<float>(unit.mTileX) + 0.5f, y = static_cast<float>(unit.mTileY) + 0.5f;
  // World z runs against the map's y, hence the minus sign: tile (10, 4) has its centre at x = 336
  // and z = -144.
  const float position[3] = {x * kTile, battle.GetMap()->GetHeightAt(x, y), -(y * kTile)};
  labels.SetLabel(side, index, text.c_str(), position);
}

// Hangs a rotation on the turret frames of the model: on the single mTurretFrame, or on the
// numbered frames that SetupTurret accepts. The frames hold pointers into mTurretTurns, so the
// draw must come next and ReleaseTurrets right after it.
void CBattleUnitFigures::TurnTurrets(const CUnit& unit, const TMan& man, CSquadModelSet& set,
                                     std::int32_t turretMask) {
  CMSquad* squad = set.mRenderer.get();
  CMFrame* model = squad ? squad->GetModel() : nullptr;
  if (!model || (!set.mNumberedTurrets && !set.mTurretFrame)) return;
  auto turn = [this](CMFrame& frame, float radians) {
    // Turrets beyond the arrays' size are left unturned.
    if (mTurnedCount >= MAX_UNIT_TURRETS) return;
    CMTransform& t = mTurretTurns[mTurnedCount];
    const float s = FastSin(radians), c = FastCos(radians);
    // A rotation about the vertical axis without any shift. At 90 degrees the x row becomes (0, 0,
    // -1) and the z row (1, 0, 0).
    const float rows[4][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {0.0f, 0.0f, 0.0f}};
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) t.m[r][k] = rows[r][k];
    frame.mAttached = &t;
    frame.mAttachMode = CMFrame::ATTACH_BEFORE;
    mTurnedFrames[mTurnedCount++] = &frame;
  };
  if (!set.mNumberedTurrets) {
    // The whole figure is already turned by the body's heading, so the frame gets just the
    // difference: turret 120 and body 90 give 30 degrees.
    turn(*set.mTurretFrame, static_cast<float>(man.turretHeading - man.heading) * kDegreesToRadians);
    return;
  }
  TTurretPoses& poses = mTurretPoses[unit.mSide][unit.mIndex];
  // Only the count starts over for this walk; the rest of the poses carries over from the frame
  // before.
  poses.used = 0;
  const auto mask = turretMask >= 0 ? static_cast<std::uint32_t>(unit.mAttribs[turretMask]) : 0u;
  FindTurretFrames(model, [&](CMFrame& frame) {
    float rotation = 0.0f;
    if (SetupTurret(frame.GetName(), mask, man.heading, man.turretHeading, poses, rotation)) turn(frame, rotation);
  });
}

void CBattleUnitFigures::ReleaseTurrets(CSquadModelSet&) {
  // The model is shared by every unit of its template: the turns go with this unit.
  for (std::uint32_t i = 0; i < mTurnedCount; ++i) {
    // The attachment is set to none rather than put back to an earlier value, so a turret frame
    // must not carry an attachment of another kind across this draw.
    mTurnedFrames[i]->mAttached = nullptr;
    mTurnedFrames[i]->mAttachMode = 0;
  }
  mTurnedCount = 0;
}

// Runs the line from the man's weapon to the target and gives its far end about the same height
// above the ground as the weapon has. The line is copied to mFireLines only if the tracer queue
// took it.
void CBattleUnitFigures::QueueFireLine(CBattleDisplay& battle, const TMan& man, const float (&position)[3],
                                       const TFlatUnitArt* flat) {
  const CBattleMap& map = *battle.GetMap();
  const float step = MapHeightStep();
  // The man's tracerPointType packs two values: 0x23 means weapon point 3 in the low four bits and
  // line type 2 in the high four.
  CTracerLine line{};
  // A flat unit's shot leaves the point of its pictures the man's weapon point names, turned
  // with the body or the turret.
  if (!flat || !PlaceFlatPoint(*flat, man.tracerPointType & 0x0Fu, position, static_cast<float>(man.heading),
                               static_cast<float>(man.turretHeading), line.start)) {
    line.start[0] = position[0];
    line.start[1] = position[1] + FIGURE_WEAPON_HEIGHT;
    line.start[2] = position[2];
  }
  // Dividing by the tile size and turning the sign of z leads back from world units to the map's
  // tiles.
  const float ground = map.GetHeightAt(line.start[0] / kTile, -line.start[2] / kTile) * step;
  // The default weapon point gives a raise of 5, under the limit of 6. A picture's point 9 above
  // the ground is cut to 6 for the far end, while the start stays where it is.
  float raise = line.start[1] - ground;
  if (raise > FIRE_LINE_MAX_RAISE) raise = FIRE_LINE_MAX_RAISE;
  // The target's x is in the low 16 bits and its y in the high 16: 0x00C80096 holds 150 and 200,
  // so tile (1.5, 2.0), world x 48 and z -64.
  const float targetX = static_cast<float>(man.tracerEnd & 0xFFFFu) * kTargetUnit;
  const float targetY = static_cast<float>(man.tracerEnd >> 16) * kTargetUnit;
  line.end[0] = targetX * kTile;
  line.end[1] = map.GetHeightAt(targetX, targetY) * step + raise;
  line.end[2] = -(targetY * kTile);
  line.type = static_cast<std::uint8_t>(man.tracerPointType >> 4);
  if (!mTracers.Add(line)) return;
  mFireLines[mFireLineCount++] = line;
}

// Compares the man's tracer with the one remembered for him, and any difference counts as a new
// shot that refills the ticks. A second shot with the same values cannot be told from the first,
// which is why RestartTracer exists. A tracer asking for 0 ticks shows no line.
bool CBattleUnitFigures::TracerShows(const CUnit& unit, std::uint32_t index, const TMan& man) {
  const auto side = static_cast<std::uint32_t>(unit.mSide), slot = static_cast<std::uint32_t>(unit.mIndex);
  if (side >= FIGURE_SIDES || slot >= MAX_UNITS_PER_SIDE || index >= MAX_UNIT_MEN) return false;
  TTracerWatch& watch = mTracerWatch[side][slot][index];
  if (!watch.seen || watch.end != man.tracerEnd || watch.ticks != man.tracerTicks ||
      watch.pointType != man.tracerPointType) {
    // The tick count is stored twice: once unchanged for the comparison, and once as the count
    // that TickTracers lowers.
    watch = {man.tracerEnd, man.tracerTicks, man.tracerPointType, man.tracerTicks, true};
  }
  return watch.left != 0;
}

// Unit ids are the side times 1000 plus the index, so 1012 is unit 12 of side 1. Clearing the seen
// flag makes the next TracerShows refill the ticks even though the tracer is unchanged.
void CBattleUnitFigures::RestartTracer(std::int32_t unitId, std::uint32_t man) {
  const std::int32_t side = unitId / 1000, index = unitId % 1000;
  // Negative ids need their own test: -5 / 1000 is 0, a valid side, while the remainder would be
  // index -5.
  if (unitId < 0 || side >= static_cast<std::int32_t>(FIGURE_SIDES) || index >= static_cast<std::int32_t>(MAX_UNITS_PER_SIDE) ||
      man >= MAX_UNIT_MEN) {
    return;
  }
  mTracerWatch[side][index][man].seen = false;
}

// Must be called by battle ticks and not by frames. Counts stop at 0, since one step lower an
// unsigned byte would wrap to 255 and show the line again.
void CBattleUnitFigures::TickTracers() {
  for (auto& side : mTracerWatch)
    for (auto& unit : side)
      for (TTracerWatch& watch : unit)
        if (watch.left != 0) --watch.left;
}

// Decides for each man whether he is shown, places him on the ground and records the pose. Flat
// art is drawn at once, while model men only fill their slot in the squad renderer and go out
// together at the end. A unit without visuals still gets its poses and fire lines.
void CBattleUnitFigures::DrawMen(CBattleDisplay& battle, const CUnit& unit, const TPassState& pass, bool ghost) {
  CSquadModelSet* set = mVisuals ? mVisuals(unit.GetId()) : nullptr;
  CMSquad* squad = set && !set->IsFlat() ? set->mRenderer.get() : nullptr;
  const bool flat = set && set->IsFlat();
  const bool inView = pass.visible->IsVisible(unit.mTileX, unit.mTileY);
  const std::uint32_t men = unit.mManCount < MAX_UNIT_MEN ? unit.mManCount : MAX_UNIT_MEN;
  const std::uint32_t slots = squad ? squad->GetCapacity() : 0;
  // The slots keep their values between draws, so they are emptied first; otherwise a man skipped
  // below would still count as shown with his last animation.
  for (std::uint32_t m = 0; m < slots; ++m) squad->mAnims[m] = 0;
  const TMan* lastShown = nullptr;

  for (std::uint32_t m = 0; m < men; ++m) {
    const TMan& man = unit.mMen[m];
    // There are 64 steps to a tile, so x = 200 lies in tile 3, 8 steps in.
    const std::int32_t mx = man.x >> 6, my = man.y >> 6;
    const bool outside = !pass.everyoneSeen && !pass.map->IsPlayable(mx, my);
    // These reasons only override sight. The playable area is tested apart, and there just
    // everyoneSeen lifts the limit, so even the viewer's own men are left out beyond the border.
    const bool shownAnyway = pass.forceSelection || pass.everyoneSeen || unit.mSide == pass.viewingSide ||
                             man.Life() == FIGURE_LOAD_STATE_SHOWN;
    if (!shownAnyway && !battle.IsTileSeenByViewer(mx, my)) continue;
    if (unit.mRemoved || unit.mDead || outside) continue;

    const float tileX = static_cast<float>(man.x) / 64.0f, tileY = static_cast<float>(man.y) / 64.0f;
    const float position[3] = {static_cast<float>(man.x) * kManUnit,
                               pass.map->GetHeightAt(tileX, tileY) * pass.heightStep,
                               -(static_cast<float>(man.y) * kManUnit)};
    // The sum is not wrapped again: heading -90 becomes 270 and then 360, and the range is 90 to
    // 449.
    const float facing = static_cast<float>(NormaliseHeading(man.heading)) + 90.0f;
    if (mPosedCount < MAX_POSED) {
      TPosedFigure& posed = mPosed[mPosedCount++];
      posed.unitId = unit.GetId();
      posed.man = m;
      for (int i = 0; i < 3; ++i) posed.position[i] = position[i];
      posed.facing = facing;
      posed.inView = inView;
    }

    if (flat && inView && pass.device) {
      // Flat art takes the man's raw heading, without the 90 degrees added for the models.
      CBattleFlatArt(*pass.device, mShadows)
          .DrawUnitModel(set->mFlatArt, position, static_cast<float>(man.heading),
                         static_cast<float>(man.turretHeading), man.Life() == FIGURE_LOAD_STATE_SHOWN);
      ++mDrawn;
    } else if (squad && m < slots) {
      for (int i = 0; i < 3; ++i) squad->mPositions[std::size_t{m} * 3 + i] = position[i];
      squad->mHeadings[m] = facing;
      // Animations are stored one higher because 0 marks an empty slot: animation 0 becomes 1. The
      // remainder keeps the index inside the table.
      squad->mAnims[m] = static_cast<std::int8_t>(man.anim % SQUAD_ANIM_TABLE_SIZE + 1);
      const std::uint32_t frames = squad->mAnimTables[0][man.anim % SQUAD_ANIM_TABLE_SIZE];
      const auto frame = static_cast<std::uint32_t>(man.frame < 0 ? 0 : man.frame);
      // In an animation of 10 frames, frame 12 is held at 9, the last one. A length of 0 means
      // there is nothing to clamp against, so the frame passes unchanged.
      squad->mFrames[m] = frames != 0 && frame >= frames ? frames - 1 : frame;
      lastShown = &man;
    }
    // This stands outside the drawing branches, so a shown man's shot is queued even when his
    // unit's tile is out of view. For ghosts TracerShows is not called at all, which leaves the
    // watches untouched.
    if (!ghost && TracerShows(unit, m, man)) QueueFireLine(battle, man, position, flat ? &set->mFlatArt : nullptr);
  }

  if (!squad || !lastShown || !inView || !pass.device) return;
  // One batch draws every man of the unit: the turrets show the last man's turn.
  TurnTurrets(unit, *lastShown, *set, pass.turretMask);
  // The id gives each unit a seed of its own that stays the same from frame to frame.
  squad->mSeed = static_cast<std::uint32_t>(unit.GetId());
  pass.device->RenderSquads(squad);
  ReleaseTurrets(*set);
  for (std::uint32_t m = 0; m < slots; ++m) mDrawn += squad->mAnims[m] > 0 ? 1u : 0u;
}

namespace {

// DrawUnits skips the units this accepts and DrawGhostUnits draws them, so both must use the same
// test or a unit would be drawn twice or not at all.
bool IsGhost(CBattleDisplay& battle, const CUnit& unit) {
  return battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT && !battle.HasPlacementFlags(unit);
}

}  // namespace

// Resets the counts before anything can return, so without a map the pass reports no men. Without
// a device it still updates labels and poses.
void CBattleUnitFigures::DrawUnits(CBattleDisplay& battle, const TUnitFiguresInput& input,
                                   CBattleWorldLabels& labels) {
  mPosedCount = 0;
  mFireLineCount = 0;
  mDrawn = 0;
  const TPassState pass = ReadPass(battle, input);
  if (!pass.map) return;

  if (pass.device) {
    pass.device->SetStageModulate(0);
    pass.device->DisableStage(1);
    pass.device->ClearStageTexture();
    // The figures are drawn before the ground: its cells must find them in the depth buffer.
    pass.device->EnableZ(true);
    pass.device->EnableZWrite(true);
    pass.device->SetSceneStates();
  }
  for (std::uint32_t s = 0; s < FIGURE_SIDES; ++s) {
    const CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      // Labels come before the ghost test, so units left to the other pass have theirs refreshed
      // too.
      Label(battle, unit, input, labels);
      if (!IsGhost(battle, unit)) DrawMen(battle, unit, pass, false);
    }
  }
  if (!pass.device) {
    // With no device nothing will draw the queue, so it is emptied here to keep lines from piling
    // up over the passes.
    mTracers.count = 0;
    return;
  }
  pass.device->SetFixedFunctionStates();
  if (mTracers.count == 0) return;
  DrawTracers(*pass.device, mTracers, ResolveUITexture(battle.GetTracerTexture()));
  pass.device->LightingOn();
}

void CBattleUnitFigures::DrawGhostUnits(CBattleDisplay& battle, const TUnitFiguresInput& input) {
  const TPassState pass = ReadPass(battle, input);
  CMDevice* device = pass.device;
  // Returning before the counts are reset keeps those of DrawUnits readable outside force
  // selection.
  if (!pass.forceSelection || !pass.map || !device) return;
  IDirect3DDevice9* d3d = device->GetD3DDevice();

  for (int step = 0; step < 2; ++step) {
    // What tests read tells of the last of the two passes.
    mPosedCount = 0;
    mDrawn = 0;
    device->SetSceneStates();
    device->SetStageModulate(0);
    device->EnableAlphaBlend(true);
    device->EnableAlphaTest(true);
    if (step == 0) {
      // Depth only: nothing reaches the colour.
      device->DisableStage(1);
      // The source times 0 plus the target times 1 leaves the picture as it was, while the depth
      // is still written.
      device->SetBlendFunc(kZero, kOne);
      device->EnableZWrite(true);
      device->SetAlphaTest(kGreater, GHOST_DEPTH_ALPHA_REF);
    } else {
      device->SetTextureFactor(GHOST_TEXTURE_FACTOR);
      // Stage 1 multiplies the result of stage 0 by the texture factor. Its white leaves the
      // colour alone and its alpha of 0xA0, 160 / 255, scales opacity to about 0.63.
      d3d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      d3d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
      d3d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
      d3d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
      d3d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      d3d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->DisableStage(2);
      device->SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
      // The first step has already laid the ghosts' depth, so this one leaves the depth buffer as
      // it is.
      device->EnableZWrite(false);
      // The alpha tested here has already been scaled by the factor, so the limit is lower than in
      // the first step: a texel of 0.4 arrives as 0.25 and passes 0.189.
      device->SetAlphaTest(kGreater, GHOST_COLOUR_ALPHA_REF);
    }
    for (std::uint32_t s = 0; s < FIGURE_SIDES; ++s) {
      const CSide& side = battle.GetSide(s);
      for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
        const CUnit& unit = side.mUnits[i];
        if (IsGhost(battle, unit)) DrawMen(battle, unit, pass, true);
      }
    }
  }
  // Back to what the passes after this one expect.
  device->SetFixedFunctionStates();
  device->DisableStage(1);
  device->DisableStage(2);
  // The factor stays on the device until it is set again, so later users would otherwise inherit
  // the ghosts' alpha.
  device->SetTextureFactor(kFrameTextureFactor);
  device->SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
  device->EnableAlphaBlend(false);
  device->EnableZWrite(true);
  device->SetAlphaTest(kGreater, kFrameAlphaRef);
}
