// Reading a squad template's unit file, and finding its icons.

#include "world/units/SideArena.h"

#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/content/AnimFile.h"
#include "world/content/WorldAssets.h"
#include "world/units/SquadAppearance.h"

#include <string>

// Reads the template's unit file on the first call and answers later calls from the kept records.
// A caller that passes a frameTable must give it room for mAnimCount rows, which can be as many as
// MAX_UNIT_ANIMS.
void CSideArena::LoadUnitAnimFile(std::uint32_t squadTemplate, std::int32_t (*frameTable)[3]) {
  CSquadTemplate& t = GetSquadTemplate(squadTemplate);
  if (!t.mAnimsLoaded) {
    // Set before the read, so a missing file is warned about once and then stays at zero
    // animations.
    t.mAnimsLoaded = true;
    t.mAnimCount = 0;
    if (!t.mAnims) t.mAnims.reset(new TAnimRecord[MAX_UNIT_ANIMS]());
    std::string path;
    if (!mCampaignFolder.empty()) {
      path = mCampaignFolder + "/DATA/BATTLE/UNITS/" + t.mAssetName + ".TXT";
      // A campaign without its own copy clears the path, and the core file is tried next.
      if (!KernelFileExists(path.c_str())) path.clear();
    }
    if (path.empty()) path = std::string("DATA/BATTLE/UNITS/") + t.mAssetName + ".TXT";

    CParserFile file(path.c_str(), nullptr, false, false);
    if (!file.WasFound()) {
      KernelWarning("WARNING: Missing anim file %s", path.c_str());
    } else {
      // The count is kept in a byte, so the reader's result has to stay within 255.
      t.mAnimCount = static_cast<std::uint8_t>(ReadAnimFile(file, path.c_str(), t.mAnims.get(), MAX_UNIT_ANIMS));
    }
  }
  if (frameTable) {
    for (std::uint32_t a = 0; a < t.mAnimCount; ++a) {
      frameTable[a][0] = t.mAnims[a].frameCount;
      frameTable[a][1] = t.mAnims[a].firstFrame;
      frameTable[a][2] = 0;
    }
  }
}

namespace {

constexpr const char* kIconFolder = "DATA/UI/TEXTURES/ICONS";

// The data path when the campaign has its own copy of the file or the data has it (the texture
// lookup takes the campaign's first); empty when neither has.
std::string ExistingDataFile(const std::string& campaign, const std::string& path) {
  if (!campaign.empty()) {
    const std::string own = campaign + "/" + path;
    if (KernelFileExists(own.c_str())) return path;
  }
  return KernelFileExists(path.c_str()) ? path : std::string();
}

}  // namespace

void CSideArena::LoadSideIcons(const std::uint8_t* squadTextures, std::uint32_t count,
                               const CSquadAppearance& appearance) {
  for (std::uint32_t i = 0; i < mNumSquadTemplates; ++i) {
    CSquadTemplate& t = *mTemplates[i];
    // Templates past the end of the list get 0, which means no variant folder.
    const std::uint8_t number = squadTextures && i < count ? squadTextures[i] : 0;
    const char* variant = number ? appearance.GetTextureName(number) : nullptr;
    // Each suffix is looked up separately. With icon TANK and variant DESERT, "_SLOT" tries
    // ICONS/DESERT/TANK_SLOT.TGA and then ICONS/TANK_SLOT.TGA, so the two icons of one template
    // may come from different folders.
    for (const char* suffix : {"", "_SLOT"}) {
      const std::string file = std::string(t.mIconName) + suffix + ".TGA";
      std::string path;
      if (variant) path = ExistingDataFile(mCampaignFolder, std::string(kIconFolder) + "/" + variant + "/" + file);
      if (path.empty()) path = ExistingDataFile(mCampaignFolder, std::string(kIconFolder) + "/" + file);
      // Texture 0 marks an icon that was found in neither folder.
      const std::uint32_t texture = path.empty() ? 0 : WorldFindTexture(path.c_str(), true);
      (*suffix ? t.mSlotIcon : t.mIcon) = texture;
    }
  }
}
