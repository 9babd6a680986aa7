#pragma once
// The store of what units can be: the squad templates of "SQUADS.CSV", the squad types
// (named by "TERRAIN.TXT"), the sides of "SIDES.TXT" and the names of the unit attributes.
// Every column of "SQUADS.CSV" that is not a fixed column names a value attribute, or, as
// NAME[n], element n of an array attribute. One global arena, gSideArena, built after the
// terrain table whenever the campaign's data paths are set.

#include "kernel/containers/KernelArray.h"
#include "world/units/SquadTemplate.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CParserFile;
class CSquadAppearance;

inline constexpr std::uint32_t SQUAD_NAME_SIZE = 28;     // at most 27 characters
inline constexpr std::uint32_t ATTRIB_NAME_SIZE = 32;    // at most 31 characters
inline constexpr std::uint32_t SQUADS_CSV_KEY = 0x6A2E9D13;
inline constexpr std::uint32_t ATTRIB_SLOT_COUNT = 256;  // twice the value attributes: a slot is free near every name

struct TSideRecord {
  char name[SQUAD_NAME_SIZE];
  std::uint32_t uiColour;
  std::uint32_t nation;
};
static_assert(sizeof(TSideRecord) == 36);

// One test of FindRandomSquad on an attribute value x: comparison -1 x < v, 0 x == v,
// 1 x > v, 2 x != v, 3 x < |v|; 99..102 as -1..2 but also true when x is -1 (unset date);
// any other comparison holds. At most MAX_SQUAD_CRITERIA tests count.
inline constexpr std::uint32_t MAX_SQUAD_CRITERIA = 256;
struct TSquadCriterion {
  const char* attrib;
  std::int32_t value;
  std::int32_t comparison;
};

class CSideArena {
 public:
  // Reads "SIDES.TXT" and the squad-template files of the campaign folder (null: none) and
  // the master data. The terrain table must be loaded. Every data error is fatal.
  explicit CSideArena(const char* campaignFolder);
  // The squads a package's maps will be played with, read apart from the game's own arena
  // (which stays as it is): the master data's and the package's squad file at `squadsPath`
  // (empty: none), as a campaign's own would be read.
  static std::unique_ptr<CSideArena> ReadApart(const std::string& squadsPath);
  ~CSideArena();
  CSideArena(const CSideArena&) = delete;
  CSideArena& operator=(const CSideArena&) = delete;

  void Free();

  std::int32_t FindSquadTemplate(const char* name) const;        // any letter case
  std::int32_t FindSquadTemplateExact(const char* name) const;
  std::int32_t FindSquadType(const char* name) const;            // any letter case
  std::int32_t FindSide(const char* name) const;                 // any letter case; the last match
  std::int32_t FindAttrib(const char* name) const;
  std::int32_t FindAttribArray(const char* name) const;

  // Read for every man on every tick, so kept where callers can inline it.
  CSquadTemplate& GetSquadTemplate(std::uint32_t index) {
    if (!(index < mNumSquadTemplates)) KernelFatalError("index < mNumSquadTemplates", __FILE__, __LINE__);
    return *mTemplates[index];
  }
  const CSquadTemplate& GetSquadTemplate(std::uint32_t index) const {
    return const_cast<CSideArena*>(this)->GetSquadTemplate(index);
  }
  const char* GetSquadTemplateName(std::uint32_t index) const;
  const char* GetSquadTypeName(std::uint32_t index) const;
  std::uint32_t GetSideCount() const { return mSides.mArrayCount; }
  std::uint32_t GetSquadTemplateCount() const { return mNumSquadTemplates; }
  const TSideRecord& GetSide(std::uint32_t index) const { return mSides[index]; }

  // Append an attribute name; its index, or -1 when the table is full.
  std::int32_t AddAttrib(const char* name);
  std::int32_t AddAttribArray(const char* name);

  // The player takes the other side of a skirmish: the first two sides change places and
  // every template of side code 1 becomes 2 and of 2 becomes 1. Nothing with fewer sides.
  void SwapSides();

  // One sample of the template's SFX type for the ear only (never the synchronised
  // generator); -1 when the type has none.
  std::int32_t GetRandomSquadSfx(std::uint32_t squadTemplate, std::uint32_t sfxType) const;

  // The templates of the side (0 or 1) and squad type within the cost range that meet every
  // criterion (at most 100); when none reaches the minimum cost, only the dearest one below
  // it. Their number.
  std::uint32_t FindRandomSquadCandidates(std::int32_t side, const char* squadType, std::int32_t minCost,
                                          std::int32_t maxCost, const TSquadCriterion* criteria,
                                          std::uint32_t criterionCount, std::uint32_t (&candidates)[100]) const;
  // One of those candidates, picked by a draw of the battle's synchronised generator (taken
  // only when there is a candidate); the template's name, or null.
  template <typename Draw>
  const char* FindRandomSquad(std::int32_t side, const char* squadType, std::int32_t minCost, std::int32_t maxCost,
                              const TSquadCriterion* criteria, std::uint32_t criterionCount, Draw&& draw) const {
    std::uint32_t candidates[100];
    std::uint32_t count = FindRandomSquadCandidates(side, squadType, minCost, maxCost, criteria, criterionCount, candidates);
    if (count == 0) return nullptr;
    return mTemplateNames[candidates[static_cast<std::uint32_t>(draw()) % count]];
  }

  // Loads the template's unit file "DATA/BATTLE/UNITS/<asset>.TXT" (the campaign's first)
  // once. With a frame table, writes frame count, first frame and 0 per animation.
  void LoadUnitAnimFile(std::uint32_t squadTemplate, std::int32_t (*frameTable)[3] = nullptr);

  // Every template's icon "<IconID>.TGA" and slot icon "<IconID>_SLOT.TGA" of
  // "DATA/UI/TEXTURES/ICONS": from the sub-folder named after the unit texture the map gives
  // the template (its 1-based number in `squadTextures`, 0 none) when the picture lies there,
  // else from the folder itself. A template without a picture keeps handle 0.
  void LoadSideIcons(const std::uint8_t* squadTextures, std::uint32_t count, const CSquadAppearance& appearance);

  // The "[SIDEDATA]" chunk of a battle save: the attribute names a save was made with.
  void SaveSideData(std::FILE* file) const;
  // Takes the attribute names of a save. The chunk comes from files other players send, so
  // a bad one is refused with a warning (false) and the names stay as they were.
  bool LoadSideData(CParserFile& file);

  // Number of sound samples loaded by the sound system; SFX sample numbers must stay below.
  static std::uint32_t sLoadedSampleCount;

  std::uint32_t mChecksum = 0;
  std::uint32_t mNumSquadTemplates = 0;
  std::unique_ptr<CSquadTemplate> mTemplates[MAX_SQUAD_TEMPLATES];
  char mTemplateNames[MAX_SQUAD_TEMPLATES][SQUAD_NAME_SIZE];
  char mSquadTypeNames[MAX_SQUAD_TYPES][ATTRIB_NAME_SIZE];   // squad types keep the terrain file's 31 characters
  std::uint32_t mNumSquadTypes = 0;
  char mAttribNames[MAX_VALUE_ATTRIBS][ATTRIB_NAME_SIZE];
  std::uint32_t mAttribHashes[MAX_VALUE_ATTRIBS] = {};
  std::uint32_t mNumAttribs = 0;
  // The scripts ask for attributes by name many times a turn, so each name is also kept in
  // capitals padded with zeros (compared whole, a word at a time) and reached through 256
  // slots of index + 1 (0 free) by its folded hash, the lower index of two equal names first.
  // AddAttrib and RehashAttribs keep them with the names.
  unsigned char mAttribKeys[MAX_VALUE_ATTRIBS][ATTRIB_NAME_SIZE] = {};
  std::uint8_t mAttribSlots[ATTRIB_SLOT_COUNT] = {};
  char mArrayNames[MAX_ARRAY_ATTRIBS][ATTRIB_NAME_SIZE];
  std::uint32_t mNumArrays = 0;
  CKArray<TSideRecord> mSides{0, 8};
  // Value attribute index of each required attribute esaSpeed .. esaSeasonalMultiplier.
  std::int32_t mSlots[esaNumberOfSquadAttributes] = {};
  std::string mCampaignFolder;

 private:
  // "AUTODOCS/SQUADDEFS.TXT" in the user folder: the columns every squad file knows.
  static void WriteSquadDocs();
  void ReadSides(const char* campaignFolder);
  void ReadSquadFiles(const char* campaignFolder);
  void ReadSquadFilesAt(const std::string& campaignPath);
  CSideArena() = default;
  void Prepare(const char* campaignFolder);
  void ClearTemplates();
  void ReadSquadFile(const char* path, bool master, bool replace);
  void ReadTemplateLine(char* line, char** header, std::uint32_t headerCount, bool master);
  void FinishSquadFile();
  void RehashAttribs();
  void IndexAttrib(std::uint32_t index);
};

extern CSideArena* gSideArena;

// The name of a squad template of the game's arena; an index beyond its templates (or no
// arena) is fatal, as GetSquadTemplateName.
const char* SquadTemplateName(std::uint32_t index);
