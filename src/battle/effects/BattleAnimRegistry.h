#pragma once
// CBattleAnimRegistry: the battle's animations by name, read from the campaign's "ANIM" folder
// and then "CORE/ANIM" without loading a mesh: each S3F (or cached S4F) file's name, its "$"
// flag, its length in frames, and the particle effects of an FXF file of the same name, given
// effect slots from 2 on. A campaign file hides a core file of the same name. The window
// loads the meshes themselves on first use; the battle times its animations and starts their
// effects from what this holds, so the timing is the same with and without a window.
//
// Listings are sorted by the upper-cased name's bytes before anything is counted or numbered.
// Core and campaign art is developer data: too many animations, a name too long or a broken
// FXF file is a fatal report.
#include "battle/effects/BattleEffectState.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t MAX_BATTLE_ANIMS = 128;
inline constexpr std::uint32_t BATTLE_ANIM_ENTRY_NAME_SIZE = 32;   // names of at most 31 characters
inline constexpr std::int32_t BATTLE_ANIM_FIRST_EFFECT_SLOT = 2;   // slots 0 and 1 are the game's own

struct TBattleAnimEntry {
  char name[BATTLE_ANIM_ENTRY_NAME_SIZE] = {};  // upper case, without "$" and extension
  std::int32_t effect = -1;                     // effect slot of the FXF file, -1 none
  std::uint8_t dollar = 0;                      // the file name began with "$"
  std::uint8_t fromCampaign = 0;                // 1: the campaign's folder, 0: CORE/ANIM
  std::uint32_t frames = 0;                     // animation frames, 30 a second
};

class CBattleAnimRegistry {
 public:
  // Rebuilds the registry from "<campaign>/ANIM" (none when the folder is null or empty) and
  // "CORE/ANIM", under the current data folder.
  void Load(const char* campaignFolder);
  void Clear();

  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(mEntries.size()); }
  const TBattleAnimEntry& GetEntry(std::uint32_t index) const { return mEntries[index]; }
  // The entry of a name, without regard to case; -1 when none has it.
  std::int32_t Find(const char* name) const;
  // The animation's length in battle ticks; -1 when no entry has the name.
  std::int32_t GetAnimTicks(const char* name) const;
  // The model file an entry loads: "<campaign>/ANIM/<file>.S3F" or "CORE/ANIM/<file>.S3F".
  std::string GetModelPath(std::uint32_t index) const;

  // The effects of an FXF file in file order, as the battle keeps them (a missing or broken
  // file is a fatal report).
  static std::vector<TBattleEffectDef> ReadEffectDefs(const std::string& path);
  // The effects an entry's effect slot defines, in file order (none for an unknown slot).
  const std::vector<TBattleEffectDef>& GetEffectDefs(std::int32_t slot) const;
  // The next slot a further FXF file would take.
  std::int32_t GetNextEffectSlot() const {
    return BATTLE_ANIM_FIRST_EFFECT_SLOT + static_cast<std::int32_t>(mSlotEffects.size());
  }

 private:
  void LoadFolder(const std::string& folder, bool campaign);
  void AddEntry(const std::string& folder, const char* fileName, bool campaign);

  std::vector<TBattleAnimEntry> mEntries;
  std::vector<std::vector<TBattleEffectDef>> mSlotEffects;  // slot BATTLE_ANIM_FIRST_EFFECT_SLOT + i
  std::string mCampaignFolder;
};
