#pragma once
// CBattleUnitFigures: the men of every unit drawn once a frame, each posed by his animation
// through his unit's squad renderer, or as flat artwork; the fire lines of men who shoot; the
// editor's unit labels; and, during force selection, the units not yet placed drawn as
// translucent ghosts in a pass of their own.
//
// It reads the battle (sight bytes, units and men) and changes nothing in it: no sight, no
// selection, no generator. What it keeps between frames belongs to the drawing: the turret
// headings the models showed last.
#include "battle/view/UnitPoses.h"
#include "battleview/units/BattleFlatArt.h"
#include "engine/models/Frame.h"
#include "engine/maths/Transform.h"
#include "engine/ground/TileOverlay.h"
#include "world/units/Side.h"
#include "world/units/Unit.h"

#include <cstdint>
#include <functional>
#include <string>

class CBattleDisplay;
class CBattleWorldLabels;
class CMGroundShadows;
class CSquadModelSet;

// A shot's line starts no higher than this above the ground under the shooter.
inline constexpr float FIRE_LINE_MAX_RAISE = 6.0f;
// Where a shot leaves a man: the models carry no weapon points, so it is this far above him
// (a flat unit's pictures may name one).
inline constexpr float FIGURE_WEAPON_HEIGHT = 5.0f;
// The ghosts' colour pass: the figures' colour and alpha times this factor.
inline constexpr std::uint32_t GHOST_TEXTURE_FACTOR = 0xA0FFFFFFu;
inline constexpr float GHOST_DEPTH_ALPHA_REF = 128.0f / 255.0f;
inline constexpr float GHOST_COLOUR_ALPHA_REF = 0.18897f;
// A man's life bits at this value: he is drawn wherever he lies, seen or not, and flat
// artwork shows him in its alternate pictures.
inline constexpr std::uint8_t FIGURE_LOAD_STATE_SHOWN = 1;
inline constexpr std::uint32_t FIGURE_SIDES = 2;
// The name prefix of a model's numbered turret frames ("_1Turret00_XX"), 8 characters.
inline constexpr const char* FIGURE_TURRET_PREFIX = "_1Turret";

// The parts of an editor unit label, joined as: carry-over mark, reinforcement group or
// "fixed", team, then the unit loaded in it on a line of its own.
struct TEditorLabelParts {
  bool carryOver = false;
  std::uint8_t placement = 0;  // bit 0 fixed in place, bits 1..7 reinforcement group + 1
  bool showTeam = false;
  std::int32_t team = 0;
  const char* loadedTemplate = nullptr;  // the squad template name of a unit loaded in it
};
std::u16string EditorUnitLabel(const TEditorLabelParts& parts);
// Whether a model frame's name begins with "_1Turret", without regard to case.
bool IsTurretFrameName(const char* name);

// What the pass reads beside the battle: the presentation's own switches.
struct TUnitFiguresInput {
  bool interfaceHidden = false;  // the clean view: every man is drawn, the border band too
  bool aiTeamPanel = false;      // the editor's AI-team panel is open: labels show teams
};

// One man the last pass posed (what tests read).
struct TPosedFigure {
  std::int32_t unitId = -1;
  std::uint32_t man = 0;
  float position[3] = {};  // world units
  float facing = 0.0f;     // degrees, the heading handed to the figure
  bool inView = false;     // his unit's tile is in view: he went to the screen
};

// A unit's model set by unit id (null: none).
using TUnitVisualLookup = std::function<CSquadModelSet*(std::int32_t unitId)>;

class CBattleUnitFigures {
 public:
  static constexpr std::uint32_t MAX_POSED = FIGURE_SIDES * MAX_UNITS_PER_SIDE * MAX_UNIT_MEN;

  void SetVisuals(TUnitVisualLookup lookup) { mVisuals = std::move(lookup); }
  // The shadows' texture the flat squares are drawn into as well (null: none).
  void SetShadows(CMGroundShadows* shadows) { mShadows = shadows; }

  // Every unit of side 0, then side 1, in index order: its label (in the editor), and each man
  // who is shown posed and, when his unit's tile is in view, drawn; the fire lines of those who
  // shoot. Ghosts (force selection, units not placed) are left to DrawGhostUnits.
  void DrawUnits(CBattleDisplay& battle, const TUnitFiguresInput& input, CBattleWorldLabels& labels);
  // Force selection only: the ghosts drawn twice, depth first, then their colour at the ghost
  // factor, so that only each ghost's nearest surface shows through.
  void DrawGhostUnits(CBattleDisplay& battle, const TUnitFiguresInput& input);

  // The frame, its children, then its siblings, depth first: every frame whose name begins with
  // "_1Turret" (without regard to case) goes to `visit`.
  template <class Visit>
  static void FindTurretFrames(CMFrame* frame, Visit&& visit);

  std::uint32_t GetPosedCount() const { return mPosedCount; }
  const TPosedFigure& GetPosed(std::uint32_t index) const { return mPosed[index]; }
  // The fire lines of the last pass, as they went to the tracer drawing.
  std::uint32_t GetFireLineCount() const { return mFireLineCount; }
  const CTracerLine& GetFireLine(std::uint32_t index) const { return mFireLines[index]; }
  // Figures that went to the screen in the last pass.
  std::uint32_t GetDrawnFigures() const { return mDrawn; }

  // A man's fire line shows for as many battle ticks as his tracer asks, counted here and not
  // in his record (which is battle state): from the first pass that sees a new tracer, or from
  // a restart when he fires again at the same point.
  void RestartTracer(std::int32_t unitId, std::uint32_t man);
  // One battle tick off every fire line that still shows.
  void TickTracers();

 private:
  struct TPassState;
  static TPassState ReadPass(const CBattleDisplay& battle, const TUnitFiguresInput& input);
  void Label(CBattleDisplay& battle, const CUnit& unit, const TUnitFiguresInput& input, CBattleWorldLabels& labels);
  // Poses and draws the men of one unit who are shown; ghosts go without fire lines.
  void DrawMen(CBattleDisplay& battle, const CUnit& unit, const TPassState& pass, bool ghost);
  void TurnTurrets(const CUnit& unit, const TMan& man, CSquadModelSet& set, std::int32_t turretMask);
  void ReleaseTurrets(CSquadModelSet& set);
  void QueueFireLine(CBattleDisplay& battle, const TMan& man, const float (&position)[3], const TFlatUnitArt* flat);
  // Whether the man's fire line still shows; a tracer not seen before starts its ticks.
  bool TracerShows(const CUnit& unit, std::uint32_t index, const TMan& man);

  TUnitVisualLookup mVisuals;
  CMGroundShadows* mShadows = nullptr;
  TPosedFigure mPosed[MAX_POSED];
  std::uint32_t mPosedCount = 0;
  CTracerQueue mTracers;
  CTracerLine mFireLines[CTracerQueue::MAX_TRACERS] = {};
  std::uint32_t mFireLineCount = 0;
  std::uint32_t mDrawn = 0;
  // The tracer each man showed last and the ticks it has left.
  struct TTracerWatch {
    std::uint32_t end = 0;
    std::uint8_t ticks = 0;
    std::uint8_t pointType = 0;
    std::uint8_t left = 0;
    bool seen = false;
  };
  TTracerWatch mTracerWatch[FIGURE_SIDES][MAX_UNITS_PER_SIDE][MAX_UNIT_MEN];
  // The turret headings each unit's model showed last, and the turns handed to the turret
  // frames of the unit being drawn (taken off again after it).
  TTurretPoses mTurretPoses[FIGURE_SIDES][MAX_UNITS_PER_SIDE];
  CMTransform mTurretTurns[MAX_UNIT_TURRETS];
  CMFrame* mTurnedFrames[MAX_UNIT_TURRETS] = {};
  std::uint32_t mTurnedCount = 0;
};

template <class Visit>
void CBattleUnitFigures::FindTurretFrames(CMFrame* frame, Visit&& visit) {
  for (; frame; frame = frame->GetNextSibling()) {
    if (IsTurretFrameName(frame->GetName())) visit(*frame);
    FindTurretFrames(frame->GetFirstChild(), visit);
  }
}
