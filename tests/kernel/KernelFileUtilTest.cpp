/*
 * Checks the lookups for texture and model files that may exist under more than one extension.
 * Files are created in a temporary folder and asked for in another case or with another extension.
 * A replaceable check function can take over the search for models, and it is held globally, so
 * the fixture clears it after each test.
 */
#include "kernel/files/KernelFileUtil.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::WriteFileBytes;

class KernelFileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::MakeTempDir("fileutil"); }
  // Without this the fake loader would go on answering in later tests.
  void TearDown() override { KernelSetModelFileCheck(nullptr); }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  std::string root_;
};

TEST_F(KernelFileUtilTest, TextureFoundAsTgaOrDds) {
  WriteFileBytes(At("tex/Tank.tga"), "");
  WriteFileBytes(At("tex/Smoke.dds"), "");
  // The extension asked for does not matter: it gives way to .tga and .dds, so TANK.PNG finds
  // Tank.tga.
  EXPECT_TRUE(DoesTextureFileExist(At("TEX/TANK.PNG").c_str()));
  EXPECT_TRUE(DoesTextureFileExist(At("TEX/SMOKE.BMP").c_str()));
  EXPECT_FALSE(DoesTextureFileExist(At("TEX/FIRE.TGA").c_str()));
  EXPECT_FALSE(DoesTextureFileExist("abc"));
  EXPECT_FATAL(DoesTextureFileExist(nullptr), "baseName && \"DoesTextureFileExist\"");
}

TEST_F(KernelFileUtilTest, ModelListingPrefersSourceFilesAndNamesCachedOnesAsSources) {
  for (const char* name : {"a.s3f", "B.S3F", "a.s4f", "c.s4f", "C.S4F.bak", "readme.txt"}) WriteFileBytes(At(std::string("Anim/") + name), "");
  // A folder whose name ends in the model extension must not be listed as a model.
  std::filesystem::create_directories(At("Anim/d.s3f"));
  auto models = ScanS3FFiles(At("ANIM").c_str());
  std::vector<std::string> names;
  for (const KernelFindData& entry : *models) names.emplace_back(entry.fileName);
  // "a" exists in both forms and appears once. "c" exists only as .s4f and is returned under its
  // .s3f name, so a returned name need not exist on disk.
  EXPECT_EQ(names, (std::vector<std::string>{"a.s3f", "B.S3F", "c.s3f"}));
  // A missing folder gives an empty list and not a null pointer.
  EXPECT_EQ(ScanS3FFiles(At("None").c_str())->mArrayCount, 0u);
}

bool gLoaderSaysFound = false;
// Ignores the name it is given, so the test alone decides the answer.
bool FakeLoader(const char*) { return gLoaderSaysFound; }

TEST_F(KernelFileUtilTest, RequiredModelFileMissingIsFatal) {
  WriteFileBytes(At("anim/Tank.s3f"), "");
  EXPECT_TRUE(CheckRequiredS3FFile(At("ANIM/TANK.S3F").c_str(), true));
  EXPECT_FALSE(CheckRequiredS3FFile(At("ANIM/JEEP.S3F").c_str(), false));
  EXPECT_FATAL(CheckRequiredS3FFile(At("ANIM/JEEP.S3F").c_str(), true),
               "Missing required S3F/S4F file: " + At("ANIM/JEEP.S3F"));

  // Once a check is installed its answer replaces the disk search both ways: a name with no file
  // is found, and Tank.s3f, which does exist, is reported missing.
  KernelSetModelFileCheck(&FakeLoader);
  gLoaderSaysFound = true;
  EXPECT_TRUE(CheckRequiredS3FFile("ANYTHING.S3F", true));
  gLoaderSaysFound = false;
  EXPECT_FALSE(CheckRequiredS3FFile(At("ANIM/TANK.S3F").c_str(), false));
}

}  // namespace
