#pragma once
// What a squad template looks like on the battle map, as far as it can be known without a
// device: the unit texture variants a scenario may pick (the sub-folders of the unit texture
// folder), the texture name each template's model wears, and whether the model carries a
// turret. The map reads and writes its variant choices by folder name through it, and the
// battle sets a unit's has-turret byte from it, so both come out the same with or without a
// window. The window's squad meshes fill in the texture names as they load.
#include <cstdint>
#include <string>

inline constexpr std::uint32_t MAX_SQUAD_TEXTURE_FOLDERS = 32;
inline constexpr std::uint32_t SQUAD_TEXTURE_FOLDER_SIZE = 260;
// A texture name, extension included, must be shorter than this.
inline constexpr std::uint32_t SQUAD_TEXTURE_NAME_SIZE = 32;
inline constexpr std::uint32_t MAX_SQUAD_APPEARANCES = 1024;
inline constexpr const char* UNIT_TEXTURE_FOLDER = "DATA/BATTLE/UNITTEXTURES";
inline constexpr const char* SQUAD_MODEL_FOLDER = "DATA/BATTLE/UNITS";
// Frame names a squad model's turret goes by: one turret, or numbered turrets.
inline constexpr const char* SQUAD_TURRET_FRAME = "_1turret";
inline constexpr const char* SQUAD_NUMBERED_TURRET_FRAME = "_1Turret00_XX";

enum class ESquadTurrets : std::int8_t { Unknown = -1, None = 0, One = 1, Numbered = 2 };

// The model file of a template's asset at a level of detail, campaign first: when a binary
// cache "<asset>_<level>.S4F" exists, the source path beside it (".S3F") whether or not the
// source exists, since the loader reads the cache for it; else the source that exists. Empty
// when there is neither. `fromCache` tells which case it was.
std::string FindSquadModelPath(const char* campaignFolder, const char* asset, std::int32_t level,
                               bool* fromCache = nullptr);

// The turret kind of a squad model's source file, from its frame names (the names of its
// "[object]" sections): numbered when a "_1Turret00_XX" frame exists, else one turret for
// "_1turret", else none. Frame names are matched without regard to case. A source that cannot
// be read has none.
ESquadTurrets ReadSquadModelTurrets(const char* sourcePath);

class CSquadAppearance {
 public:
  CSquadAppearance();
  // Lists the folder table again for the campaign when it differs from the one listed last
  // (or nothing was listed yet); the per-template tables start again with it.
  void Prepare(const char* campaignFolder);
  // Forgets the listing: the next Prepare lists again.
  void Forget() { mPrepared = false; }
  // Counts the listings: what was built on the texture names of one listing is out of date
  // once the count moves on.
  std::uint32_t GetListing() const { return mListing; }
  // The campaign folder of the listing ("" none).
  const std::string& GetCampaignFolder() const { return mCampaign; }
  // The unit texture folders: the core's sub-folders, upper-cased, in listing order, then
  // the campaign's that are not already held; at most 32.
  void ScanUnitTextures(const char* campaignFolder);

  std::uint32_t GetFolderCount() const { return mFolderCount; }
  // The 1-based variant of a folder found without regard to case; 0 when absent.
  std::uint8_t FindFolder(const char* name) const;
  // The folder of a 1-based variant; null out of range.
  const char* GetTextureName(std::uint32_t variant) const;

  // The texture file name a template's model wears ("TANK.DDS"): kept without its extension.
  // A name of SQUAD_TEXTURE_NAME_SIZE characters or more is a fatal data error.
  void SetTemplateTextureName(std::uint32_t squadTemplate, const char* fileName);
  // "" until the template's model was loaded.
  const char* GetTemplateTextureName(std::uint32_t squadTemplate) const;
  // Variant 0 (the template's own texture) always; 1..count when "<folder>/<texture>.DDS"
  // lies in the unit texture folder, or else in the campaign's; never beyond the count.
  bool HasTextureVariant(std::uint32_t squadTemplate, std::uint32_t variant) const;

  // The turret kind of the template's model (asset name as the template gives it), read once.
  ESquadTurrets GetTurrets(std::uint32_t squadTemplate, const char* asset);

 private:
  bool mPrepared = false;
  std::uint32_t mListing = 0;
  std::string mCampaign;
  char mFolders[MAX_SQUAD_TEXTURE_FOLDERS][SQUAD_TEXTURE_FOLDER_SIZE] = {};
  std::uint32_t mFolderCount = 0;
  char mTextureNames[MAX_SQUAD_APPEARANCES][SQUAD_TEXTURE_NAME_SIZE] = {};
  ESquadTurrets mTurrets[MAX_SQUAD_APPEARANCES] = {};
};
