#pragma once
// A squad on the battle map: up to 8 men standing in a small formation on one tile, their
// current attribute values, a route of at most 32 steps, and the unit's own chain of visual
// steps that its men play one after another. Units live in the fixed records of the two
// side blocks, so a unit's id is side * 1000 + its index within the side.
//
// Nothing here that moves a unit or changes its state uses floating point; all of it must
// come out the same on both machines of a game.

#include "kernel/diagnostics/KernelReport.h"
#include "world/routes/RouteFinder.h"
#include "world/units/SideArena.h"
#include "world/units/SquadTemplate.h"
#include "world/units/UnitFormation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

class CScriptInstance;
struct TVizItem;

inline constexpr std::uint32_t MAX_UNIT_MEN = 8;
inline constexpr std::uint32_t MAX_ROUTE_STEPS = 32;
inline constexpr std::uint32_t MAX_PENDING_ARGS = 12;
// The file name of a unit's squad texture: one path component, at most 63 characters.
inline constexpr std::uint32_t UNIT_TEXTURE_NAME_SIZE = 64;

// A man's state byte: bits 0-1 his life, bits 4-5 his user animation set.
inline constexpr std::uint8_t MAN_NORMAL = 0;
inline constexpr std::uint8_t MAN_DEAD = 1;
inline constexpr std::uint8_t MAN_DYING = 2;
inline constexpr std::uint8_t MAN_LIFE_BITS = 0x03;
inline constexpr std::uint8_t MAN_USER_SET_BITS = 0x30;

// The move-stop byte, set by the tile callback and acted on at the next step.
inline constexpr std::uint8_t MOVE_STOP_NONE = 0;
inline constexpr std::uint8_t MOVE_STOP_REFUND = 1;       // stop and give back the steps not taken
inline constexpr std::uint8_t MOVE_STOP_TAKE_AP = 254;    // stop and take all action points
inline constexpr std::uint8_t MOVE_STOP_HALT = 255;       // stop

// How the other side may react to a unit's route steps: not at all (the mode of a unit never
// given a route), map objects only, or units and objects (the mode routes get by default).
inline constexpr std::uint8_t REACT_MODE_NONE = 0;
inline constexpr std::uint8_t REACT_MODE_OBJECTS = 2;
inline constexpr std::uint8_t REACT_MODE_NORMAL = 255;

// One man of a unit; positions in 1/64 tile, headings in degrees with 0 along +y.
struct TMan {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t targetX = 0;
  std::int32_t targetY = 0;
  std::int32_t heading = 0;
  std::int32_t targetHeading = 0;
  std::int32_t turnSpeed = 100;   // 1/1000 degree per tick
  std::int32_t turretHeading = 0;
  std::int32_t turretTarget = 0;
  std::int32_t frame = 0;         // frames played of the current animation
  std::uint8_t anim = 0;          // index into the template's animation table
  std::uint8_t situation = 0;     // terrain bit (high nibble) and user bit when the animation was set
  std::uint8_t state = 0;
  std::uint8_t countdown[2] = {}; // hold the walking animation for a few ticks
  // Tracer fire: the end point in 1/100 tile (x low 16 bits, y high 16 bits), how many ticks
  // it shows, and the firing point (low nibble) and tracer type (high nibble).
  std::uint32_t tracerEnd = 0;
  std::uint8_t tracerTicks = 0;
  std::uint8_t tracerPointType = 0;

  std::uint8_t Life() const { return state & MAN_LIFE_BITS; }
  bool IsNormal() const { return Life() == MAN_NORMAL; }
  bool IsDead() const { return Life() == MAN_DEAD; }
  std::uint32_t UserSet() const { return (state & MAN_USER_SET_BITS) >> 4; }
  void SetLife(std::uint8_t life) { state = static_cast<std::uint8_t>((state & ~MAN_LIFE_BITS) | life); }
  // The place and the target each read as one word: two places compare in one test, and a
  // negative x or y shows in the word's two sign bits.
  std::uint64_t PlaceWord() const { return Word(&x); }
  std::uint64_t TargetWord() const { return Word(&targetX); }

 private:
  static std::uint64_t Word(const std::int32_t* first) {
    std::uint64_t word;
    std::memcpy(&word, first, sizeof word);
    return word;
  }
};
static_assert(offsetof(TMan, y) == offsetof(TMan, x) + 4 && offsetof(TMan, targetY) == offsetof(TMan, targetX) + 4);

class CUnit {
  // The terrain of the tile the unit's men last found theirs on, kept from tick to tick: most
  // units stand on one tile for many ticks, and its record is seldom still in the cache when
  // the next tick comes round. It holds while no tile of any map has been handed out for
  // writing since it was read (CBattleMap::TileWrites); it is no part of the battle.
  struct TGroundMemo {
    std::uint64_t tile = 1;     // the place word with the bits within a tile cleared; 1 none
    std::uint64_t writes = 0;
    std::uint8_t terrain = 0;
  };

 public:
  CUnit();

  // Current value of a required attribute (esaSpeed .. esaSeasonalMultiplier), its setter,
  // and the value the squad template gives.
  std::int32_t GetSquadDef(std::int32_t attrib) const;
  void SetSquadDef(std::int32_t attrib, std::int32_t value);
  std::int32_t GetBaseSquadDef(std::int32_t attrib) const;
  // Any value attribute by name; an unknown name is warned about and reads 0.
  std::int32_t GetAttrib(const char* name) const;
  void SetAttrib(const char* name, std::int32_t value);

  const CSquadTemplate& GetSquadTemplate() const {
    KASSERT(gSideArena != nullptr);
    return gSideArena->GetSquadTemplate(mSquadTemplate);
  }
  std::int32_t GetId() const { return mSide * 1000 + mIndex; }
  bool IsCarried() const { return mCarrier >= 0; }

  // The route: at most 32 steps are kept; null empties it.
  bool HasRoute() const { return mRouteCount != 0; }
  void SetRoute(const TRouteStep* steps, std::uint32_t count);
  // Stops the move; with refund the steps not taken give their action points back. Men
  // on their way elsewhere come back to their places on the unit's tile.
  void CancelRoute(bool refund);
  void PopRouteStep();

  // Moves the unit to another tile at once, men and all.
  void SetTile(std::int32_t x, std::int32_t y);
  void ResetManPositions();
  // Where man `man` stands on tile (x, y) with the men now in the normal state.
  TFormationOffset FormationPlace(std::uint32_t man, std::int32_t x, std::int32_t y) const;

  // Takes the unit off the map: 0 only off its tile; 1 also marks it removed and clears
  // its wreck; 2 clears its wreck and removes it after a countdown.
  void Remove(int mode);

  // Kills the men of the bit mask; the unit that loses its last man counts as a casualty,
  // runs KILL_CALLBACK and leaves a wreck, stays, or goes.
  void KillMen(std::uint32_t mask);
  // Brings the men of the mask back to life in a unit that still has a living man.
  void Revive(std::uint32_t mask);

  // The ambient sample list of the men's animation: whether it holds a value, and one entry
  // chosen by the shared generator (-1 when there is none).
  bool ManTemplateListHas(std::int32_t value) const;
  std::int32_t PickManTemplateListEntry() const;

  // An animation of the family named by the order (the man's current family when null)
  // that best fits his ground and user set; -1 when the family is empty.
  std::int32_t PickManAnim(const char* order, std::uint32_t man) const;
  // The same for the walk or the wait, the order known without reading its name.
  static constexpr std::int32_t kWalk = 0, kWait = 1;
  std::int32_t PickStandAnim(std::int32_t stand, std::uint32_t man) const;
  // Gives the man the animation (force overrides the rule that a running variant of the
  // same family finishes first); false when refused or when there is no such animation.
  bool SetManAnim(std::uint32_t man, std::int32_t anim, bool force);
  void JitterManFacing(std::uint32_t man);

  // The unit's chain of visual steps.
  void QueueAction(TVizItem* step);
  void StartQueuedAction();
  void FinishCurrentViz();
  // Every step of the chain is done and the chain is empty; nothing further starts.
  void CancelAllViz();
  TVizItem* GetCurrentViz() const { return mChainHead; }

  // Every man's heading (and the heading he turns to) becomes `heading`, brought into 0..359.
  void SetMenFacing(std::int32_t heading);

  // Once per battle tick.
  void Update();

  // The visual-variety number of this tick for this unit: the same on every machine,
  // drawn from no generator; 0 outside a battle.
  std::uint32_t GetTickRandom() const;

  std::int32_t mTeam = 0;
  std::int32_t mReference = -1;
  TMan mMen[MAX_UNIT_MEN];
  std::uint32_t mManCount = 0;
  std::int32_t mAttribs[MAX_VALUE_ATTRIBS] = {};
  std::int32_t mArrays[MAX_ARRAY_ATTRIBS][ARRAY_ATTRIB_SIZE] = {};
  std::int32_t mTileX = 0;
  std::int32_t mTileY = 0;
  std::int32_t mDestX = -1;
  std::int32_t mDestY = -1;
  std::int32_t mTarget = -1;        // the unit id the computer opponent aims it at, -1 none
  std::uint32_t mSquadTemplate = 0;
  std::int32_t mSide = 0;
  std::int32_t mIndex = 0;
  std::int8_t mStartState = 0;      // -1 ambush .. 2, from the placement
  std::uint8_t mReinforcement = 0;  // the placement's flag byte: bit 0 fixed, bits 1-7 group
  // The FUNCTION of the unit script run every tick until it returns 0 (-1 none).
  std::int32_t mPendingFunction = -1;
  std::int32_t mPendingArgs[MAX_PENDING_ARGS] = {};
  std::int32_t mPendingArgCount = 0;
  CScriptInstance* mScript = nullptr;
  // FUNCTIONs of the unit script: the one run at each of its side's turn starts, and the one
  // animation-frame triggers call (-1 none).
  std::int32_t mTurnFunction = -1;
  std::int32_t mTriggerFunction = -1;
  TVizItem* mChainHead = nullptr;
  std::int32_t mCarrier = -1;   // index of the carrying unit in the same side block, -1 none
  TRouteStep mRoute[MAX_ROUTE_STEPS] = {};
  std::uint32_t mRouteCount = 0;
  std::uint8_t mRemovalCountdown = 0;
  std::uint8_t mDead = 0;
  std::uint8_t mForceVisible = 0;
  std::uint8_t mCannotControl = 0;
  std::uint8_t mHasTurret = 0;
  std::uint8_t mRemoved = 0;
  std::uint8_t mHold = 0;
  std::uint8_t mReactMode = REACT_MODE_NONE;
  std::uint8_t mMoveStop = MOVE_STOP_NONE;
  // Beside what every tick reads of the unit: kept by the reads of the men's ground alone.
  mutable TGroundMemo mGround;
  // Set by the unit's tick when no man's animation has events, for the events of the same
  // battle tick, which take it back (CBattleDisplay::PlayManEvents); a man given another
  // animation in between clears it. No part of the battle: between ticks it is always clear.
  std::uint8_t mNoEventsThisTick = 0;
  // The unit's own icons, set by scripts: icon n shows while the unit's side moves with bit
  // n, and all the time with bit 16 + n.
  std::uint32_t mIconMask = 0;
  std::uint8_t mTextCountdown = 0;  // ticks before the unit may show another floating text
  std::uint8_t mPlaced = 0;         // set once the unit has been made on its tile
  std::uint8_t mActed = 0;          // ordered this turn (cleared at its side's turn start)
  // The id its script instance is registered under (a battle counter from 4096), kept so the
  // script is found again after the unit table has been read back.
  std::uint32_t mScriptId = 0;
  // Which of the squad's textures its men wear (campaign carry-over keeps it).
  std::int32_t mTextureVariant = 0;
  // The squad texture's file name, empty for the template's own.
  char mTextureName[UNIT_TEXTURE_NAME_SIZE] = {};
  std::uint8_t mSpotted = 0;        // the side to move has seen it this turn
  std::uint8_t mAIDone = 0;         // the computer has finished with it in this pass

 private:
  struct TNamedArg {
    const char* name;
    std::int32_t value;
  };

  static constexpr std::int32_t TileOf(std::int32_t position) { return position >> 6; }
  std::uint32_t ManSlots() const { return mManCount < MAX_UNIT_MEN ? mManCount : MAX_UNIT_MEN; }
  std::uint32_t NormalManCount() const;
  const TAnimRecord* ManAnim(const TMan& man) const;
  // PickManAnim with the order's name and whether it is the walk or the wait (-1 neither).
  std::int32_t PickAnimOf(const char* order, std::int32_t stand, std::uint32_t man) const;
  const TAnimRecord* AmbientAnim() const;
  std::uint8_t TerrainBit(const TMan& man) const;
  std::uint8_t UserBit(const TMan& man) const { return static_cast<std::uint8_t>(1u << man.UserSet()); }
  void SetMenTargetsOn(std::int32_t x, std::int32_t y, bool onlyAway);
  bool RouteBlocked() const;
  // True when the unit has no route and every living man already stands on his place.
  bool MoveStep();
  // The rest of the move step: takes the stop the move was given, or walks the men a step
  // toward their places and the unit onto the next tile of its route when they arrive.
  void StopOrWalk();
  void StepOntoNextTile();
  bool StartHead();
  void LeaveHeadStep(std::uint32_t index);
  static const TAnimRecord* AnimIn(const CSquadTemplate& squad, const TMan& man) {
    if (!squad.mAnims || man.anim >= squad.mAnimCount) return nullptr;
    return &squad.mAnims[man.anim];
  }
  // The terrain bit of a terrain byte; kNoGround, off any map, has the bit of the first set.
  static std::uint8_t TerrainBitOf(std::uint8_t terrain);
  static constexpr std::uint8_t kNoGround = 255;
  // The terrain byte of the tile a man stands on, from the unit's memo while it holds.
  std::uint8_t GroundOf(const CBattleMap& map, const TMan& man) const;
  // A place word with the bits within a tile cleared: two places lie on the same tile when
  // they agree but for their low six bits (the shift of TileOf rounds down). It never has
  // its lowest bit set, which marks no tile known.
  static std::uint64_t TileWord(const TMan& man) {
    static_assert(TileOf(64) == 1 && TileOf(63) == 0 && TileOf(-1) == -1);
    return man.PlaceWord() & 0xFFFFFFC0FFFFFFC0ull;
  }
  // What every man's tick of one unit reads, looked up once for the unit rather than at each
  // question: its squad template (whose animation table is read as it is at each use), the
  // map and whether the battle is idle.
  struct TManTick {
    const CSquadTemplate& squad;
    const CBattleMap* map;
    const CUnit& unit;
    bool idle;
    // What a standing man's tick asks of his unit, read once for its men: no man has a walk
    // to start (not idle, or the move step found none and no route), a turn step heads the
    // chain, and the unit has a route. A man's whole tick may change any of them, and they
    // are read again after one.
    bool noWalk;
    // Whether some man took the whole tick.
    bool wholeTick = false;
    bool headTurn = false;
    bool route = false;
    // No walk to start and no turn step: what most standing men find, taken in one test.
    bool quiet = false;
    // The men to tick and the animation table as a standing man's tick reads them, looked up
    // again with the facts above (ReadManTickFacts).
    std::uint32_t slots = 0;
    const TAnimRecord* anims = nullptr;
    std::uint32_t animCount = 0;
    const TAnimRecord* Anim(const TMan& man) const { return AnimIn(squad, man); }
    // The men of a unit mostly stand on one tile, whose ground does not change during the
    // unit's tick: its bit is looked up once for them, the tile known by its word (TileWord).
    std::uint8_t TerrainBit(const TMan& man) const {
      const std::uint64_t tile = TileWord(man);
      if (tile != bitTile) {
        bitTile = tile;
        bit = TerrainBitOf(map ? unit.GroundOf(*map, man) : kNoGround);
      }
      return bit;
    }
    mutable std::uint64_t bitTile = 1;
    mutable std::uint8_t bit = 0;
  };
  // `events` gathers the events of the animations of the men who stand (StandingTick).
  void UpdateMan(std::uint32_t index, TManTick& tick, std::uint8_t& events);
  // Reads into the tick what its men ask of the unit as it stands now, all but noWalk (and
  // quiet from the noWalk it has).
  void ReadManTickFacts(TManTick& tick) const;
  bool HeadTurns() const;
  // Whether no man's animation has events, as the men stand after their tick.
  bool NoManEvents(const TManTick& tick, std::uint8_t events) const;
  bool StandingTick(TMan& man, const TManTick& tick, std::uint8_t& events);
  void UpdateManFully(std::uint32_t index, const TManTick& tick);
  void WalkOrWait(std::uint32_t index, const TManTick& tick, bool animEnded);
  void TurnTowardHeadStep(std::uint32_t index);
  void TurnMan(TMan& man);
  std::int32_t CallScript(CScriptInstance* script, const char* function, std::initializer_list<TNamedArg> args);
};
