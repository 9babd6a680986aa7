#pragma once
// What a unit can be: one line of "SQUADS.CSV" with its base attribute values, and the
// animation table read from its unit file.

#include <cstdint>
#include <memory>

inline constexpr std::uint32_t MAX_SQUAD_TEMPLATES = 1024;
inline constexpr std::uint32_t MAX_SQUAD_TYPES = 32;
inline constexpr std::uint32_t MAX_VALUE_ATTRIBS = 128;
inline constexpr std::uint32_t MAX_ARRAY_ATTRIBS = 16;
inline constexpr std::uint32_t ARRAY_ATTRIB_SIZE = 8;
inline constexpr std::uint32_t MAX_SQUAD_TEMPLATE_FILE_NAME = 24;
inline constexpr std::uint32_t MAX_SFX_TYPES = 8;
inline constexpr std::uint32_t MAX_SFX_VARIATIONS = 7;
inline constexpr std::uint32_t MAX_UNIT_ANIMS = 32;
inline constexpr std::uint32_t MAX_ANIM_TRIGGERS = 10;
inline constexpr std::uint8_t NO_SQUAD_TYPE = 255;

// The columns of "SQUADS.CSV" that the program knows by number. Below esaREQUIRED they are
// the fixed columns; above it the value attributes every file must have.
enum ESquadAttrib : std::int32_t {
  esaType,
  esaName,
  esaID,
  esaIconID,
  esaSFX,
  esaAssetFilename,
  esaMadeBy,
  esaCost,
  esaDeathAngle,
  esaREQUIRED,
  esaSpeed,
  esaLOS,
  esaCoverLOS,
  esaAP,
  esaViewFlags,
  esaMoveCost,
  esaIconSize,
  esaIconHeight,
  esaManCount,
  esaBlocking,
  esaFireDirectionOffset,
  esaTurnRate,
  esaSeasonalMultiplier,
  esaNumberOfSquadAttributes
};

// Column name and documentation line of each attribute number.
const char* GetSquadAttribName(std::int32_t attrib);
const char* GetSquadAttribDoc(std::int32_t attrib);

// Trigger kinds of an animation.
enum : std::uint8_t { ANIM_TRIGGER_FX, ANIM_TRIGGER_DIETEX, ANIM_TRIGGER_SFX, ANIM_TRIGGER_CALL };

struct TAnimTrigger {
  std::int32_t values[4];    // three values, four for SFX
  std::uint16_t frame;
  std::uint8_t valueCount;   // SFX only
  std::uint8_t kind;
};
static_assert(sizeof(TAnimTrigger) == 20);

// Animation flags.
inline constexpr std::uint8_t ANIM_FLAG_MOVE = 1;
inline constexpr std::uint8_t ANIM_FLAG_DIE = 2;

// One chunk of a unit file.
struct TAnimRecord {
  char name[15];             // at most 14 characters
  std::uint8_t ambientCount;
  std::int16_t ambient[4];
  TAnimTrigger triggers[MAX_ANIM_TRIGGERS];
  std::uint16_t firstFrame;
  std::uint16_t frameCount;
  std::uint8_t triggerCount;
  std::uint8_t flags;
  std::uint8_t situation;    // TERRAINANIMS in the high nibble, USERANIMS in the low one
  std::uint8_t family;       // situation bits of every variant of this animation's family
};
static_assert(sizeof(TAnimRecord) == 232);

// The animations a man of a template chooses among when he walks or waits, for one ground bit
// and one user set bit: the best-fitting members of the family, in table order.
struct TStandChoice {
  bool known = false;
  std::uint8_t count = 0;
  std::uint8_t anims[MAX_UNIT_ANIMS] = {};
};

struct CSquadTemplate {
  // The template's value of a required attribute (esaSpeed .. esaSeasonalMultiplier).
  std::int32_t GetSquadDef(std::int32_t attrib) const;

  std::uint8_t mSfxCount[MAX_SFX_TYPES] = {};
  std::uint8_t mSfx[MAX_SFX_TYPES][MAX_SFX_VARIATIONS] = {};
  char mIconName[MAX_SQUAD_TEMPLATE_FILE_NAME] = {};
  char mAssetName[MAX_SQUAD_TEMPLATE_FILE_NAME] = {};
  std::int32_t mAttribs[MAX_VALUE_ATTRIBS] = {};
  std::int32_t mArrays[MAX_ARRAY_ATTRIBS][ARRAY_ATTRIB_SIZE] = {};
  std::unique_ptr<TAnimRecord[]> mAnims;   // created on the first load of the unit file
  std::uint8_t mAnimCount = 0;
  bool mAnimsLoaded = false;
  bool mPictures2DLoaded = false;       // the battle read its flat pictures and their description
  std::uint8_t mSquadType = NO_SQUAD_TYPE;
  std::uint32_t mIcon = 0;                 // texture handles of the engine, 0 none
  std::uint32_t mSlotIcon = 0;
  std::int32_t mDeathAngle = 0;
  std::int32_t mStringId = 0;
  std::uint32_t mMadeBy = 0;
  std::int32_t mCost = 0;
  // Every man asks for a walk or a wait each time his animation ends; the choices are worked
  // out from the table on first use (CUnit::PickManAnim), for the table they were worked out
  // from: a table is not changed in place once loaded.
  mutable const TAnimRecord* mStandChoicesOf = nullptr;
  mutable std::uint8_t mStandChoicesCount = 0;
  mutable TStandChoice mStandChoices[2][4][4];   // walk or wait, ground bit, user set bit
};

// Slot-table check shared by the template and the unit: fatal for numbers outside the
// required attributes.
void CheckRequiredSquadAttrib(std::int32_t attrib);
