/*
 * Checks that a font atlas written to a cache file comes back equal to the one built from the
 * faces, and that a file which does not match is refused. A cache is described by its path and by
 * the faces and heights added to it; Store writes a built atlas under that description and Load
 * fills an empty atlas only if the description still fits. Each store and load here uses a cache
 * object of its own, so the file is all that links them. The last test goes the same way through
 * the font manager, with the cache folder taken from the environment.
 */
#include "engine/fonts/FontAtlasCache.h"

#include "FontTestFolder.h"
#include "engine/textures/Texture.h"
#include "engine/fonts/FontAtlas.h"
#include "engine/fonts/FontManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

using TFaces = std::vector<std::pair<const char*, int32_t>>;

// The faces added here are the key, so a Store and the Load meant to find it need the same list.
CFontAtlasCache CacheOf(const std::string& path, const TFaces& faces) {
  CFontAtlasCache cache(path);
  for (const auto& [face, height] : faces) cache.AddFace(face, height);
  return cache;
}

// KeepImages comes before Build so that the coverage is still in memory afterwards, to be stored
// and compared.
std::unique_ptr<CFontAtlas> Built(const TFaces& faces) {
  auto atlas = std::make_unique<CFontAtlas>();
  for (const auto& [face, height] : faces) atlas->LoadFace(face, height);
  atlas->KeepImages(true);
  atlas->Build();
  return atlas;
}

// Every cell field, texture coordinates included, and the order of the cells.
void ExpectSameCells(const CFontAtlas& a, const CFontAtlas& b) {
  // The sizes must agree before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(a.GetCells().size(), b.GetCells().size());
  for (size_t i = 0; i < a.GetCells().size(); ++i) {
    const FTBitmapChar& x = *a.GetCells()[i];
    const FTBitmapChar& y = *b.GetCells()[i];
    // The comparison is of raw bytes and ends where glyph begins, so a field placed after glyph
    // would go unchecked.
    EXPECT_EQ(std::memcmp(&x, &y, offsetof(FTBitmapChar, glyph)), 0) << "cell " << i;
  }
}

TEST(FontAtlasCache, AKeptAtlasIsTheSameAtlasAsABuiltOne) {
  FontTestFolder folder("atlas-cache-same");
  const std::string file = folder.Root() + "/cache/font-atlas.bin";
  const TFaces faces = {{"CORE/BOX.TTF", 16}, {"CORE/BOX.TTF", 32}, {"CORE/BOX.TTF", 11}};
  const std::unique_ptr<CFontAtlas> built = Built(faces);
  ASSERT_TRUE(CacheOf(file, faces).Store(*built));

  CFontAtlas kept;
  // The restored atlas needs its images kept as well, or there would be no coverage to compare
  // with the built one.
  kept.KeepImages(true);
  ASSERT_TRUE(CacheOf(file, faces).Load(kept));
  EXPECT_EQ(kept.GetWidth(), built->GetWidth());
  EXPECT_EQ(kept.GetCoverage(), built->GetCoverage());
  EXPECT_EQ(kept.GetOutlineCoverage(), built->GetOutlineCoverage());
  EXPECT_EQ(kept.Save(), built->Save());
  ExpectSameCells(kept, *built);
  for (const auto& [face, height] : faces) {
    const FTBitmapFont* a = built->FindFont(face, height);
    const FTBitmapFont* b = kept.FindFont(face, height);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetLineHeight(), a->GetLineHeight());
    EXPECT_EQ(b->GetCellCount(), a->GetCellCount());
    // A code without a glyph has to stay without one, so the check is that both fonts have a cell
    // or both have none.
    for (uint32_t code = 0; code < FONT_CHAR_SLOTS; ++code) EXPECT_EQ(b->GetChar(code) != nullptr, a->GetChar(code) != nullptr);
  }
  // The textures uploaded are the same pixels.
  const size_t bytes = static_cast<size_t>(built->GetWidth()) * built->GetHeight() * 4;
  // No device is present, so both textures keep their images in memory, at four bytes a pixel, and
  // can be compared directly.
  for (auto texture : {&CFontAtlas::GetTexture, &CFontAtlas::GetOutlineTexture}) {
    EXPECT_EQ(std::memcmp(((*built).*texture)()->GetImage(), (kept.*texture)()->GetImage(), bytes), 0);
  }
  EXPECT_FLOAT_EQ(kept.GetWholeAtlas().uMax, built->GetWholeAtlas().uMax);
}

// One good file is stored, and then each case changes one thing: the faces asked for, the font
// file behind them or the bytes of the cache file. Only the unchanged case may load.
TEST(FontAtlasCache, AnotherKeyOrADamagedFileIsPassedOver) {
  FontTestFolder folder("atlas-cache-miss");
  const std::string file = folder.Root() + "/cache/font-atlas.bin";
  const TFaces faces = {{"CORE/BOX.TTF", 16}};
  ASSERT_TRUE(CacheOf(file, faces).Store(*Built(faces)));
  const std::string good = testsupport::ReadFileBytes(file);
  // The bytes are those of BOX.TTF, so only the name can tell the two faces apart.
  folder.Write("CORE/OTHER.TTF", testsupport::BuildBoxFont());
  std::string changedFace = testsupport::BuildBoxFont();
  // One bit changes and the length stays the same, so the font's size alone would not reveal it.
  changedFace.back() ^= 1;

  const struct {
    const char* what;
    TFaces faces;
    std::string fileBytes;
    std::string boxFace;
    bool loads;
  } cases[] = {
      {"the same faces", faces, good, testsupport::BuildBoxFont(), true},
      {"another height", {{"CORE/BOX.TTF", 17}}, good, testsupport::BuildBoxFont(), false},
      {"another face of the same bytes", {{"CORE/OTHER.TTF", 16}}, good, testsupport::BuildBoxFont(), false},
      {"one face more", {{"CORE/BOX.TTF", 16}, {"CORE/BOX.TTF", 20}}, good, testsupport::BuildBoxFont(), false},
      {"the face's file changed", faces, good, changedFace, false},
      {"a missing face", {{"CORE/NONE.TTF", 16}}, good, testsupport::BuildBoxFont(), false},
      {"a cut file", faces, good.substr(0, good.size() / 2), testsupport::BuildBoxFont(), false},
      {"a changed byte", faces, std::string(good).replace(good.size() / 2, 1, 1, '\x7F'), testsupport::BuildBoxFont(), false},
      {"no file", faces, "", testsupport::BuildBoxFont(), false},
  };
  for (const auto& c : cases) {
    // The font file is put in place before the cache is made, because its contents are part of
    // what must match.
    folder.Write("CORE/BOX.TTF", c.boxFace);
    // Without this the case that writes no file would find the one left by the case before.
    std::filesystem::remove(file);
    if (!c.fileBytes.empty()) testsupport::WriteFileBytes(file, c.fileBytes);
    CFontAtlas atlas;
    EXPECT_EQ(CacheOf(file, c.faces).Load(atlas), c.loads) << c.what;
    // A refused load has to leave the atlas empty, so that it can still be built from the faces.
    EXPECT_EQ(atlas.GetCells().empty(), !c.loads) << c.what;
  }
  // A folder where the file should be is no file to read.
  folder.Write("CORE/BOX.TTF", testsupport::BuildBoxFont());
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  CFontAtlas atlas;
  EXPECT_FALSE(CacheOf(file, faces).Load(atlas));
  std::filesystem::remove(file);
  // A cache that cannot be written costs only the build.
  EXPECT_FALSE(CacheOf(folder.Root() + "/CORE/BOX.TTF/atlas.bin", faces).Store(*Built(faces)));
  EXPECT_FALSE(CacheOf("", faces).Store(*Built(faces)));
}

TEST(FontAtlasCache, TheFontsKeepTheirAtlasInTheCacheFolderAndTakeItBack) {
  FontTestFolder folder("atlas-cache-fonts");
  folder.Write("SYSTEM/FONT.TXT", "[BODY]\nNAME box\nHEIGHT 16\n[TITLE]\nNAME box\nHEIGHT 30\n");
  folder.Write("CORE/FONT2_ITAL.TTF", testsupport::BuildBoxFont());
  const std::string cacheHome = folder.Root() + "/xdg-cache";
  // The value is copied into a string, as the pointer from getenv may not survive the setenv that
  // follows.
  const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  // The variable has to be set before the fonts load, since the default cache path is derived from
  // it.
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  EXPECT_EQ(CFontAtlasCache::DefaultPath(), cacheHome + "/salient/font-atlas.bin");
  CFontManager first;
  first.LoadFonts("SYSTEM/FONT");
  struct stat written {};
  ASSERT_EQ(stat((cacheHome + "/salient/font-atlas.bin").c_str(), &written), 0);
  // A second start restores it (and so writes no new file): the same cells and pixels.
  CFontManager second;
  // The second manager shares nothing with the first but the folder and the cache file.
  second.LoadFonts("SYSTEM/FONT");
  if (saved.empty()) {
    unsetenv("XDG_CACHE_HOME");
  } else {
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  }
  struct stat after {};
  ASSERT_EQ(stat((cacheHome + "/salient/font-atlas.bin").c_str(), &after), 0);
  // A store that put a new file in place of the old would show as another inode.
  EXPECT_EQ(after.st_ino, written.st_ino);
  ExpectSameCells(*second.GetAtlas(), *first.GetAtlas());
  // The byte count below comes from the first atlas, so the second must be as large before its
  // image is read to that length.
  ASSERT_EQ(second.GetAtlas()->GetWidth(), first.GetAtlas()->GetWidth());
  const size_t bytes = static_cast<size_t>(first.GetAtlas()->GetWidth()) * first.GetAtlas()->GetHeight() * 4;
  EXPECT_EQ(std::memcmp(second.GetTexture()->GetImage(), first.GetTexture()->GetImage(), bytes), 0);
  EXPECT_EQ(second.GetFont(1).extentHeight, first.GetFont(1).extentHeight);
  // The restored atlas also answers for the TITLE font: the name box at height 30 is the face
  // CORE/BOX.TTF at 30.
  EXPECT_NE(second.GetAtlas()->FindFont("CORE/BOX.TTF", 30), nullptr);
}

}  // namespace
