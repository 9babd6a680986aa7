/*
 * Runs the asset pass over small folders made for each test and checks what it leaves behind. A
 * test writes models or textures into the fixture's folder, calls RunAssetPass in one mode, then
 * compares the log, filtered by PassLines, and the files on disk with what that mode should give.
 * Models are checked by the caches beside them, textures by their bytes and by pixels decoded
 * again. The captured log keeps growing from call to call, so a test that runs the pass more than
 * once clears it before each run.
 */
#include "shell/AssetPass.h"

#include "engine/ModelFixture.h"
#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxDdsWriter.h"
#include "platform/os/OsAtomicFile.h"
#include "support/ColourNear.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::ColourNear;
using testsupport::GridModel;
using testsupport::GridModelS3F;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
namespace fs = std::filesystem;

TEST(DevModeFromCommandWord, OnlyTheFourWordsInAnyCaseStartAPass) {
  // The misses stand close to the real words, one letter short, one too many, or with a blank in
  // front or inside, so matching by prefix or trimming the word would fail here.
  const struct {
    const char* word;
    EDevMode mode;
  } cases[] = {
      {"BUILD", DEV_MODE_BUILD},       {"build", DEV_MODE_BUILD},     {"BuildPc", DEV_MODE_BUILDPC},
      {"checkdds", DEV_MODE_CHECKDDS}, {"CHECK3D", DEV_MODE_CHECK3D}, {"", DEV_MODE_NONE},
      {"BUILDS", DEV_MODE_NONE},       {"BUIL", DEV_MODE_NONE},       {"CHECK3", DEV_MODE_NONE},
      {" BUILD", DEV_MODE_NONE},       {"BUILD PC", DEV_MODE_NONE},   {"-window", DEV_MODE_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(DevModeFromCommandWord(c.word), c.mode) << '"' << c.word << '"';
}

// A body with an arm below it: one face of three vertices each, so the tree holds six and two.
const char* const kParentChild =
    "VERSION 1\nFRAMES 1\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n"
    "[ARM]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nPARENT BODY\nf [1, 2, 3]\nTVERTS 0\n"
    "[ARM__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [1, 0, 2])\n"
    "v [1, 0, 2] n [0, -1, 0]\nv [1, 1, 2] n [0, -1, 0]\nv [2, 0, 3] n [0, -1, 0]\n"
    "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nf [1, 2, 3]\nTVERTS 0\n"
    "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n"
    "v [0, 0, 0] n [0, -1, 0]\nv [1, 0, 0] n [0, -1, 0]\nv [0, 0, 1] n [0, -1, 0]\n";

class AssetPass : public ModelFixture {
 protected:
  // The lines the pass wrote, in order (the device's and the texture cache's left out).
  std::vector<std::string> PassLines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      // A match counts only at the start of a line, so "INFO ERROR: " is not also taken for
      // "ERROR: ", and the order of these prefixes does not matter.
      for (const char* start : {"Loaded: ", "INFO ERROR: ", "ERROR: ", "MISSING MIPS: ", "REFORMATTING "}) {
        if (line.rfind(start, 0) == 0) {
          out.push_back(line);
          break;
        }
      }
    }
    return out;
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  bool Exists(const std::string& name) const { return fs::exists(Path(name)); }
  // A grid of n columns has 2(n + 1) vertices and 2n faces: two columns give the "[v=6, f=4]"
  // expected in the logs below. Different counts tell the models apart.
  std::string Grid(int columns) const {
    GridModel grid;
    grid.columns = columns;
    return GridModelS3F(grid);
  }
};

TEST_F(AssetPass, BuildPcCachesEveryModelOfTheTreeInListingOrderButNotInDotFolders) {
  WriteModel("A.S3F", Grid(1));
  WriteModel("sub/B.s3f", kParentChild);
  WriteModel("sub/deeper/C.S3F", Grid(2));
  WriteModel("Z.S3F", Grid(3));
  WriteModel(".hidden/D.S3F", Grid(1));
  WriteModel("NOTES.TXT", "not a model");

  RunAssetPass(DEV_MODE_BUILDPC, folder.c_str());

  // Listing order is by upper-cased name, and a folder is walked where it stands in it.
  EXPECT_EQ(PassLines(), (std::vector<std::string>{
                             "Loaded: " + Path("A.S3F") + " [v=4, f=2]",
                             "Loaded: " + Path("sub/B.s3f") + " [v=6, f=2]",
                             "Loaded: " + Path("sub/deeper/C.S3F") + " [v=6, f=4]",
                             "Loaded: " + Path("Z.S3F") + " [v=8, f=6]",
                         }));
  // The cache keeps the case of its model's extension, .s3f giving .s4f, which matters where file
  // names are case-sensitive.
  for (const char* cache : {"A.S4F", "sub/B.s4f", "sub/deeper/C.S4F", "Z.S4F"}) EXPECT_TRUE(Exists(cache)) << cache;
  EXPECT_FALSE(Exists(".hidden/D.S4F"));
}

TEST_F(AssetPass, BuildAndCheck3DLoadEveryCachedModelAndOnlyBuildWritesItsCopy) {
  const struct {
    EDevMode mode;
    bool copy;
  } cases[] = {{DEV_MODE_CHECK3D, false}, {DEV_MODE_BUILD, true}};
  // Both modes start from a tree built afresh, so a copy or cache left by one case cannot satisfy
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove_all(Path("m"));
    fs::remove_all(Path(".old"));
    const std::pair<const char*, std::string> models[] = {
        {"m/ARMY.S3F", kParentChild}, {"m/in/TANK.S3F", Grid(2)}, {".old/GUN.S3F", Grid(2)}};
    for (const auto& [name, text] : models) {
      WriteModel(name, text);
      // Loading with this flag writes the .S4F beside the model, which is how the test gets its
      // shipped caches. It has to come before the source is removed.
      C3DTxtLoader::LoadModel(Path(name).c_str(), C3DTxtLoader::FLAG_CACHE_BESIDE, false);
      fs::remove(Path(name));  // only the shipped cache is left to load
    }
    // Drops what the loads above logged, so that the lines compared are the pass's own.
    lines.clear();

    RunAssetPass(c.mode, folder.c_str());

    EXPECT_EQ(PassLines(), (std::vector<std::string>{
                               "Loaded: " + Path("m/ARMY.S4F") + " [v=6, f=2]",
                               "Loaded: " + Path("m/in/TANK.S4F") + " [v=6, f=4]",
                           }));
    EXPECT_EQ(Exists("m/ARMY.S5F"), c.copy);
    EXPECT_EQ(Exists("m/in/TANK.S5F"), c.copy);
    // The model in the dot folder has a cache too, so its absence from the log and the missing
    // copy show that the folder was skipped.
    EXPECT_FALSE(Exists(".old/GUN.S5F"));
  }
}

// A 16 x 16 picture of four solid quarters, so that every 4 x 4 block of the top two levels is
// one colour and comes back from DXT close to what went in: red, green / blue, white, with the
// alphas given.
GfxDdsImage Quarters(std::uint32_t faces = 1, const std::uint8_t (&alpha)[4] = {255, 255, 255, 255}) {
  // The bytes stand in blue, green, red order, so {0, 0, 255} is red.
  static const std::uint8_t kBgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  GfxDdsImage image;
  image.width = image.height = 16;
  image.faces = faces;
  for (std::uint32_t face = 0; face < faces; ++face) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Quarters count left to right, then down: x = 9, y = 3 gives 0 * 2 + 1 = 1, green, and x
        // = 3, y = 12 gives 1 * 2 + 0 = 2, blue.
        const int quarter = (y / 8) * 2 + x / 8;
        image.pixels.insert(image.pixels.end(), kBgr[quarter], kBgr[quarter] + 3);
        image.pixels.push_back(alpha[quarter]);
      }
    }
  }
  return image;
}

// One level writes the top picture alone, while 0 asks for the full chain, as the textures that
// count as finished below need.
std::string DdsFile(const GfxDdsImage& image, D3DFORMAT format, std::uint32_t levels) {
  std::vector<std::uint8_t> file;
  EXPECT_TRUE(GfxWriteDds(image, format, levels, file));
  return std::string(file.begin(), file.end());
}

// A pixel of a level of a face of a DDS file as 0xAARRGGBB.
std::uint32_t Pixel(const std::string& file, const GfxDdsInfo& info, std::uint32_t face, std::uint32_t level,
                    std::uint32_t x, std::uint32_t y) {
  const std::uint32_t width = GfxDdsLevelWidth(info, level), height = GfxDdsLevelHeight(info, level);
  std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
  EXPECT_TRUE(GfxDdsCopyLevel(info, reinterpret_cast<const std::uint8_t*>(file.data()), face, level, D3DFMT_A8R8G8B8,
                              bgra.data(), std::size_t{width} * 4));
  const std::uint8_t* p = &bgra[(std::size_t{y} * width + x) * 4];
  // Blue goes into the low byte and alpha into the high one, so the bytes 0, 0, 255, 255 become
  // 0xFFFF0000, opaque red.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

TEST_F(AssetPass, CheckDdsGivesEveryTextureItsMipsAndACompressedFormat) {
  // Each alpha is a multiple of 17, which the four-bit alpha of DXT3 holds exactly.
  static const std::uint8_t kFading[4] = {255, 136, 0, 68};
  // Plain colour becomes DXT1 and colour with alpha DXT3; a texture already compressed keeps its
  // format and gains only its mips. The six faces of SKY.DDS check that a cube map is carried
  // through whole.
  const struct {
    const char* name;
    GfxDdsImage image;
    D3DFORMAT format;
    D3DFORMAT result;
    std::vector<std::string> extra;  // logged after the missing mips
  } cases[] = {
      {"RGB.DDS", Quarters(), D3DFMT_R8G8B8, D3DFMT_DXT1, {"REFORMATTING DXT1"}},
      {"ARGB.DDS", Quarters(1, kFading), D3DFMT_A8R8G8B8, D3DFMT_DXT3, {"REFORMATTING DXT3"}},
      {"SKY.DDS", Quarters(6), D3DFMT_R8G8B8, D3DFMT_DXT1, {"REFORMATTING DXT1"}},
      {"FLAT1.DDS", Quarters(), D3DFMT_DXT1, D3DFMT_DXT1, {}},
      {"FLAT5.DDS", Quarters(1, kFading), D3DFMT_DXT5, D3DFMT_DXT5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string("tex/") + c.name);
    WriteFileBytes(path, DdsFile(c.image, c.format, 1));
    lines.clear();

    RunAssetPass(DEV_MODE_CHECKDDS, folder.c_str());

    std::vector<std::string> expected = {"MISSING MIPS: " + path};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(PassLines(), expected);
    const std::string file = ReadFileBytes(path);
    GfxDdsInfo info;
    ASSERT_TRUE(GfxReadDdsHeader(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), info));
    EXPECT_EQ(info.stored, c.result);
    // 16, 8, 4, 2 and 1 pixels wide: five levels.
    EXPECT_EQ(info.levels, 5u);
    EXPECT_EQ(info.faces, c.image.faces);
    for (std::uint32_t face = 0; face < info.faces; ++face) {
      for (std::uint32_t quarter = 0; quarter < 4; ++quarter) {
        const std::uint32_t x = (quarter % 2) * 8, y = (quarter / 2) * 8;
        // Faces follow one another, 256 pixels each: quarter 3 of face 1 starts at pixel 256 + 8 *
        // 16 + 8 = 392, byte 1568.
        const std::uint8_t* p = &c.image.pixels[(face * 256 + y * 16 + x) * 4];
        const std::uint32_t want =
            std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
        // x + 7 is the quarter's last column, next to its neighbour's colour. The tolerance of 10
        // allows for what DXT loses.
        EXPECT_TRUE(ColourNear(Pixel(file, info, face, 0, x + 7, y), want, 10));
        // The level below is made from the picture: each of its quarters is still one colour.
        EXPECT_TRUE(ColourNear(Pixel(file, info, face, 1, x / 2 + 3, y / 2), want, 10));
      }
    }
    // Checked again, the texture needs nothing and stays as it is.
    lines.clear();
    RunAssetPass(DEV_MODE_CHECKDDS, folder.c_str());
    EXPECT_TRUE(PassLines().empty());
    EXPECT_EQ(ReadFileBytes(path), file);
    fs::remove(path);
  }
  // A rewritten texture must leave no temporary file of the atomic write behind.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    EXPECT_FALSE(OsIsAtomicLeftover(entry.path().filename().c_str())) << entry.path();
}

TEST_F(AssetPass, CheckDdsLeavesFinishedBrokenAndForeignTexturesAsTheyAre) {
  std::string cut = DdsFile(Quarters(), D3DFMT_DXT1, 0);
  // One byte short, the file keeps a whole header but its last mip is incomplete.
  cut.resize(cut.size() - 1);
  // XRGB.DDS lacks its mips as well, yet only the format error is expected, and its bytes must
  // stay as they were.
  const struct {
    const char* name;
    std::string bytes;
    const char* line;  // "" for none
  } cases[] = {
      {"DONE5.DDS", DdsFile(Quarters(), D3DFMT_DXT5, 0), ""},
      {"DONE1.dds", DdsFile(Quarters(), D3DFMT_DXT1, 0), ""},
      {"NOTDDS.DDS", "DDS " + std::string(200, 'x'), "INFO ERROR: "},
      {"CUT.DDS", cut, "INFO ERROR: "},
      {"EMPTY.DDS", "", "INFO ERROR: "},
      {"XRGB.DDS", DdsFile(Quarters(), D3DFMT_X8R8G8B8, 1), "ERROR: invalid format and cannot fix! "},
  };
  for (const auto& c : cases) WriteFileBytes(Path(c.name), c.bytes);

  RunAssetPass(DEV_MODE_CHECKDDS, folder.c_str());

  std::vector<std::string> expected;  // in listing order
  // The table is not in listing order, so the names are given sorted here and each row is looked
  // up; rows with an empty line add nothing.
  for (const char* name : {"CUT.DDS", "DONE1.dds", "DONE5.DDS", "EMPTY.DDS", "NOTDDS.DDS", "XRGB.DDS"}) {
    for (const auto& c : cases)
      if (std::string(c.name) == name && *c.line) expected.push_back(c.line + Path(name));
  }
  EXPECT_EQ(PassLines(), expected);
  for (const auto& c : cases) EXPECT_EQ(ReadFileBytes(Path(c.name)), c.bytes) << c.name;
}

// Without a folder the pass walks the working folder and names files from there; a path of
// fewer than five characters is no texture, whatever it ends with.
TEST_F(AssetPass, TheWorkingFolderIsWalkedWithRelativePaths) {
  // Junk bytes make every texture the pass opens log an error, so the log shows which names it
  // took: not b.ddsx, nor the one in the dot folder.
  for (const char* name : {".dds", "a.dds", "sub/x.DDS", ".git/y.dds", "b.ddsx"}) WriteFileBytes(Path(name), "junk");
  testsupport::ScopedWorkingFolder inside(folder);

  RunAssetPass(DEV_MODE_CHECKDDS, nullptr);

  EXPECT_EQ(PassLines(), (std::vector<std::string>{"INFO ERROR: a.dds", "INFO ERROR: sub/x.DDS"}));
}

}  // namespace
