/*
 * Answers questions about a squad template's look from folder listings, file names and the text of
 * its model. Prepare comes first: it fills the folder table, where a folder's position plus one is
 * its variant number, and empties the per-template tables when the campaign changes. Texture names
 * are then supplied from outside through SetTemplateTextureName, and HasTextureVariant depends on
 * them. GetTurrets finds the model, scans it and keeps the answer until the next listing.
 */
#include "world/units/SquadAppearance.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Kept for its message: a texture name too long for the table is broken developer data.
constexpr const char* kTextureNameTooLong = "strlen(mSquads[index][0]->mTextureName)<SQUAD_ZORVIK_MAX_TEXTURE_NAME";

// With campaign CAMP, asset TANK, level 0 and extension S4F this gives
// "CAMP/DATA/BATTLE/UNITS/TANK_0.S4F". A null or empty campaign gives the core path.
std::string ModelPath(const char* campaign, const char* asset, std::int32_t level, const char* extension) {
  char name[KERNEL_MAX_PATH];
  std::snprintf(name, sizeof name, "%s/%s_%d.%s", SQUAD_MODEL_FOLDER, asset, level, extension);
  return campaign && *campaign ? std::string(campaign) + "/" + name : std::string(name);
}

}  // namespace

std::string FindSquadModelPath(const char* campaignFolder, const char* asset, std::int32_t level, bool* fromCache) {
  if (fromCache) *fromCache = false;
  const bool campaign = campaignFolder && *campaignFolder;
  // The extension is the outer choice, so a core cache is taken before a campaign's source. The
  // order is campaign S4F, core S4F, campaign S3F, core S3F.
  for (const char* extension : {"S4F", "S3F"}) {
    std::string path = campaign ? ModelPath(campaignFolder, asset, level, extension) : std::string();
    if (path.empty() || !KernelFileExists(path.c_str())) path = ModelPath(nullptr, asset, level, extension);
    if (!KernelFileExists(path.c_str())) continue;
    // The digit is the second character from the end, so "TANK_0.S4F" is handed back as
    // "TANK_0.S3F".
    if (extension[1] == '4') {
      // The loader is given the source beside the cache; it reads the cache for it.
      path[path.size() - 2] = '3';
      if (fromCache) *fromCache = true;
    }
    return path;
  }
  return std::string();
}

ESquadTurrets ReadSquadModelTurrets(const char* sourcePath) {
  FILE* file = OpenFile(sourcePath, "rb");
  if (!file) return ESquadTurrets::None;
  ESquadTurrets found = ESquadTurrets::None;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    if (line[0] != '[') continue;
    char* end = std::strchr(line, ']');
    if (!end) continue;
    *end = '\0';
    const char* name = line + 1;
    // Numbered wins over a single turret wherever it stands, so the search can stop here. After a
    // single turret it has to go on, since a numbered one may still follow.
    if (KernelStricmp(name, SQUAD_NUMBERED_TURRET_FRAME) == 0) {
      found = ESquadTurrets::Numbered;
      break;
    }
    if (KernelStricmp(name, SQUAD_TURRET_FRAME) == 0) found = ESquadTurrets::One;
  }
  std::fclose(file);
  return found;
}

// The header's zero initialisation would mean None, and GetTurrets would then not read any model,
// so the table must start as Unknown.
CSquadAppearance::CSquadAppearance() { std::fill(std::begin(mTurrets), std::end(mTurrets), ESquadTurrets::Unknown); }

void CSquadAppearance::Prepare(const char* campaignFolder) {
  const char* campaign = campaignFolder ? campaignFolder : "";
  // Null and "" count as the same campaign, and a repeated call keeps the texture names and turret
  // kinds already gathered.
  if (mPrepared && mCampaign == campaign) return;
  ScanUnitTextures(campaign);
  // Moves on together with the clearing below, so holders of an old count know that their texture
  // names are gone.
  ++mListing;
  std::memset(mTextureNames, 0, sizeof mTextureNames);
  std::fill(std::begin(mTurrets), std::end(mTurrets), ESquadTurrets::Unknown);
}

void CSquadAppearance::ScanUnitTextures(const char* campaignFolder) {
  mCampaign = campaignFolder ? campaignFolder : "";
  mPrepared = true;
  mFolderCount = 0;
  std::memset(mFolders, 0, sizeof mFolders);
  auto scan = [this](const std::string& folder) {
    // The listing may come back null, which the loop condition treats as an empty folder.
    std::unique_ptr<CKArray<KernelFindData>> entries = FindFilesInDir((folder + "/*.*").c_str(), false);
    for (std::uint32_t i = 0; entries && i < entries->mArrayCount; ++i) {
      const KernelFindData& entry = (*entries)[i];
      if (!(entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY)) continue;
      // The core is scanned first, so when the table fills up it is the campaign's folders that
      // are left out.
      if (mFolderCount >= MAX_SQUAD_TEXTURE_FOLDERS) return;
      char name[SQUAD_TEXTURE_FOLDER_SIZE] = {};
      // Stops one short of the size, so the zeroed buffer keeps its terminator.
      for (std::uint32_t c = 0; c + 1 < SQUAD_TEXTURE_FOLDER_SIZE && entry.fileName[c]; ++c)
        name[c] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.fileName[c])));
      bool held = false;
      // A campaign folder with the name of a core one shares its number, and HasTextureVariant
      // looks in both places.
      for (std::uint32_t f = 0; f < mFolderCount && !held; ++f) held = std::strcmp(mFolders[f], name) == 0;
      if (!held) std::memcpy(mFolders[mFolderCount++], name, sizeof name);
    }
  };
  scan(UNIT_TEXTURE_FOLDER);
  if (!mCampaign.empty()) scan(mCampaign + "/" + UNIT_TEXTURE_FOLDER);
}

std::uint8_t CSquadAppearance::FindFolder(const char* name) const {
  if (!name) return 0;
  // The result fits a byte because the table holds at most 32 folders.
  for (std::uint32_t f = 0; f < mFolderCount; ++f)
    if (KernelStricmp(mFolders[f], name) == 0) return static_cast<std::uint8_t>(f + 1);
  return 0;
}

const char* CSquadAppearance::GetTextureName(std::uint32_t variant) const {
  return variant >= 1 && variant <= mFolderCount ? mFolders[variant - 1] : nullptr;
}

// Template numbers beyond the table are ignored. Null, or a name of four characters or fewer,
// leaves the entry empty.
void CSquadAppearance::SetTemplateTextureName(std::uint32_t squadTemplate, const char* fileName) {
  if (squadTemplate >= MAX_SQUAD_APPEARANCES) return;
  const std::size_t length = fileName ? std::strlen(fileName) : 0;
  if (length >= SQUAD_TEXTURE_NAME_SIZE) KernelFatalError(kTextureNameTooLong, __FILE__, __LINE__);
  char* name = mTextureNames[squadTemplate];
  std::memset(name, 0, SQUAD_TEXTURE_NAME_SIZE);
  // Drops the last four characters, whatever they are: "TANK.DDS" has 8, so 4 are kept, "TANK".
  if (length > 4) std::memcpy(name, fileName, length - 4);
}

const char* CSquadAppearance::GetTemplateTextureName(std::uint32_t squadTemplate) const {
  return squadTemplate < MAX_SQUAD_APPEARANCES ? mTextureNames[squadTemplate] : "";
}

bool CSquadAppearance::HasTextureVariant(std::uint32_t squadTemplate, std::uint32_t variant) const {
  if (variant == 0) return true;
  const char* folder = GetTextureName(variant);
  const char* texture = GetTemplateTextureName(squadTemplate);
  // Until the template's texture name is set, no variant but 0 is reported as present.
  if (!folder || !*texture) return false;
  char path[KERNEL_MAX_PATH];
  std::snprintf(path, sizeof path, "%s/%s/%s.DDS", UNIT_TEXTURE_FOLDER, folder, texture);
  if (KernelFileExists(path)) return true;
  if (mCampaign.empty()) return false;
  std::snprintf(path, sizeof path, "%s/%s/%s/%s.DDS", mCampaign.c_str(), UNIT_TEXTURE_FOLDER, folder, texture);
  return KernelFileExists(path);
}

// The asset name matters on the first call for a template; later calls return the kept kind. None
// is kept too, so a missing model is not searched for again until Prepare makes a new listing.
ESquadTurrets CSquadAppearance::GetTurrets(std::uint32_t squadTemplate, const char* asset) {
  if (squadTemplate >= MAX_SQUAD_APPEARANCES) return ESquadTurrets::None;
  ESquadTurrets& turrets = mTurrets[squadTemplate];
  if (turrets == ESquadTurrets::Unknown) {
    const std::string path = FindSquadModelPath(mCampaign.c_str(), asset ? asset : "", 0);
    turrets = path.empty() ? ESquadTurrets::None : ReadSquadModelTurrets(path.c_str());
  }
  return turrets;
}
