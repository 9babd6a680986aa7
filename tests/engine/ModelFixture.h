#pragma once
// A device on the recording backend with the texture cache up and a private model folder as
// its current texture folder, holding SKIN.TGA (2 x 2, 32 bits).

#include "DeviceFixture.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/textures/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/ModelText.h"

#include <string>

class ModelFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    TexCacheInit();
    folder = testsupport::MakeTempDir("models");
    const std::vector<std::uint8_t> skin =
        testsupport::TgaFile({2, 2, 2, 32, 0x20}, std::vector<std::uint8_t>(16, 0xC0));
    testsupport::WriteFileBytes(folder + "/SKIN.TGA", std::string(skin.begin(), skin.end()));
    TexCachePushPath(folder.c_str());
  }
  void TearDown() override {
    TexCachePopPath();
    TexCacheShutdown();
    DeviceFixture::TearDown();
  }

  // Writes a model text and returns its path.
  std::string WriteModel(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    testsupport::WriteFileBytes(path, text);
    return path;
  }

  std::string folder;
};
