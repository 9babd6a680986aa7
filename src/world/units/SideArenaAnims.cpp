// Reading a squad template's unit file.

#include "world/units/SideArena.h"

#include "data/ParserFile.h"
#include "kernel/KernelFileSystem.h"
#include "kernel/KernelReport.h"
#include "world/content/AnimFile.h"

#include <string>

void CSideArena::LoadUnitAnimFile(std::uint32_t squadTemplate, std::int32_t (*frameTable)[3]) {
  CSquadTemplate& t = GetSquadTemplate(squadTemplate);
  if (!t.mAnimsLoaded) {
    t.mAnimsLoaded = true;
    t.mAnimCount = 0;
    if (!t.mAnims) t.mAnims.reset(new TAnimRecord[MAX_UNIT_ANIMS]());
    std::string path;
    if (!mCampaignFolder.empty()) {
      path = mCampaignFolder + "/DATA/BATTLE/UNITS/" + t.mAssetName + ".TXT";
      if (!KernelFileExists(path.c_str())) path.clear();
    }
    if (path.empty()) path = std::string("DATA/BATTLE/UNITS/") + t.mAssetName + ".TXT";

    CParserFile file(path.c_str(), nullptr, false, false);
    if (!file.WasFound()) {
      KernelWarning("WARNING: Missing anim file %s", path.c_str());
    } else {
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
