// The battle's textures through the UI's texture seam.
#include "battleview/BattleViewAssets.h"

#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BattleViewAssetsTest, TexturesAreFoundInThePushedFolderThenTheFallback) {
  CUIDriver ui;
  CBattleViewAssets assets(ui.Manager());
  ui.textures.sizes["/DATA/A.TGA"] = {128, 32};
  const std::uint32_t plain = assets.LoadTexture("DATA/A.TGA");
  ASSERT_NE(plain, 0u);
  std::int32_t width = 0, height = 0;
  EXPECT_TRUE(assets.GetTextureSize(plain, width, height));
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 32);

  // A folder pushed is searched first; a texture it lacks (no size) comes from the fallback.
  assets.SetTextureFallbackFolder("CORE");
  assets.PushTextureFolder("CAMPAIGN");
  ui.textures.sizes["CAMPAIGN/B.TGA"] = {0, 0};
  const std::uint32_t fromFallback = assets.LoadTexture("B.TGA");
  const std::uint32_t fromFolder = assets.LoadTexture("C.TGA");
  assets.PopTextureFolder();
  assets.LoadTexture("D.TGA");
  EXPECT_EQ(ui.textures.requests,
            (std::vector<std::string>{"/DATA/A.TGA", "CAMPAIGN/B.TGA", "CORE/B.TGA", "CAMPAIGN/C.TGA", "/D.TGA"}));
  EXPECT_EQ(fromFallback, ui.textures.handles["CORE/B.TGA"]);
  EXPECT_EQ(fromFolder, ui.textures.handles["CAMPAIGN/C.TGA"]);

  // Nothing named, an unknown handle, and plain textures without the engine's table.
  EXPECT_EQ(assets.LoadTexture(""), 0u);
  EXPECT_FALSE(assets.GetTextureSize(999, width, height));
  EXPECT_EQ(width, 0);
  EXPECT_EQ(assets.CreateSolidTexture(0xFFFFFFFFu, 16, 16), 0u);
  // The battle's fonts are font 0, as the headless runner answers.
  EXPECT_EQ(assets.FindFont("BattleTextFont"), 0);
}

}  // namespace
