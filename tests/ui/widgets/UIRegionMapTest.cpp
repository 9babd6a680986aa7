/*
 * Checks the region map: an image whose pixels carry region numbers is composed with owner colours
 * and a selection into a picture, copied to a square texture and hit by the mouse. A map is made
 * by Load, BuildMask and UpdateTexture, which the fixture's Make runs in that order. Images are
 * given in memory, while the data file with owners, colours and centres is written to a temporary
 * folder. Load's second argument decides whether a fault is fatal or a warning.
 */
#include "ui/widgets/UIRegionMap.h"

#include "platform/os/WinMessages.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::ScopedWorkingFolder;
using testsupport::WriteFileBytes;

constexpr const char* kRegionFolder = "DATA/UI/TEXTURES";

// A 4 x 4 map: regions 1 and 2 on top, 3 and 12 below; red the shading, green the
// selection's weight.
const std::vector<uint32_t> kRegionPixels = {
    0x01FF0000u, 0x0180FF00u, 0x02FF0000u, 0x02408000u,  //
    0x01000000u, 0x01FFFF00u, 0x02C83200u, 0x02FFFF00u,  //
    0x03FF0000u, 0x03FF0000u, 0x0CFF8000u, 0x0C640000u,  //
    0x03FF0000u, 0x03FF0000u, 0x0CFF0000u, 0x0CFFFF00u};

// Owner 1 is 804020, owner 2 is 102030, region 3 belongs to nobody (255), region 12 to owner 1.
constexpr const char* kRegionData =
    "SELECT 00FF00\n"
    "COL1 804020\n"
    "COL2 102030\n"
    "[3]\nOWNER 255\n"
    "[12]\nOWNER 1\nX 3\nY 2\nDATA 5 6 7 8\n";

TUIImagePixels RegionImage(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
  return TUIImagePixels{width, height, std::move(pixels)};
}

class UIRegionMapTest : public ::testing::Test {
 protected:
  UIRegionMapTest() : mRoot(MakeTempDir("region_map")), mHere(mRoot) {
    ui.textures.onlyListedImages = true;
    screen = ui.Screen("Campaign", 0);
    Image("MAP.TGA", RegionImage(4, 4, kRegionPixels));
  }
  void Image(const char* name, TUIImagePixels pixels) {
    // Load turns file names into capitals, so an image must be listed here in capitals: map.tga is
    // looked up as MAP.TGA.
    ui.textures.images[std::string(kRegionFolder) + "/" + name] = std::move(pixels);
  }
  // The data file has the map's name with DAT for TGA. A map without one still loads, as SIZE.TGA
  // does.
  void Data(const char* name, const std::string& text) { WriteFileBytes(mRoot + "/" + kRegionFolder + "/" + name, text); }
  // A map as the UI file loader makes it, over 400 x 400 virtual units from (100, 100).
  CUIRegionMap* Make(const char* file = "map.tga", bool fatal = true) {
    auto* map = ui.Widget<CUIRegionMap>("Regions", screen, KernelRect{100, 100, 500, 500});
    map->Load(file, fatal);
    map->BuildMask();
    map->UpdateTexture(-1);
    return map;
  }
  // The recording textures number their handles from kSquareHandleBase, so the difference is the
  // square's index; at() throws if the map has no such texture.
  const std::vector<uint32_t>& Texels(CUIRegionMap* map) {
    return ui.textures.squares.at(map->GetTextureHandle() - CRecordingUITextures::kSquareHandleBase).pixels;
  }

  // Members are built in this order: the folder must exist before it becomes the working one, and
  // ui comes after both so that it starts there and is gone before the old folder returns.
  std::string mRoot;
  ScopedWorkingFolder mHere;
  CUIDriver ui;
  CUIObject* screen = nullptr;
};

// The longer side decides: 65 x 10 needs 128 and 500 x 100 needs 512. 4096 is the largest side
// taken, so 4097 fails.
TEST_F(UIRegionMapTest, TheTextureIsTheSmallestPowerOfTwoFrom64ThatHoldsTheImage) {
  struct Case {
    int32_t width, height, side;
  };
  for (const Case& c : {Case{1, 1, 64}, Case{64, 64, 64}, Case{65, 10, 128}, Case{500, 100, 512},
                        Case{100, 4096, 4096}}) {
    Image("SIZE.TGA", RegionImage(c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height)));
    CUIRegionMap* map = Make("SIZE.TGA");
    EXPECT_EQ(map->GetTextureSide(), c.side) << c.width << " x " << c.height;
    EXPECT_EQ(ui.textures.squares.back().side, c.side);
    delete map;
  }
  Image("WIDE.TGA", RegionImage(4097, 10, std::vector<uint32_t>(4097 * 10)));
  auto* map = ui.Widget<CUIRegionMap>("Wide", screen, KernelRect{0, 0, 10, 10});
  EXPECT_FATAL(map->Load("WIDE.TGA"), "RegionMap: Trying to create a map too large for a texture");
  // A campaign's map from the user's folder is refused with a warning and stays empty.
  EXPECT_FALSE(map->Load("WIDE.TGA", false));
  EXPECT_EQ(map->GetTextureHandle(), 0u);
  EXPECT_NE(ui.NewLogLines().find("too large for a texture"), std::string::npos);
}

TEST_F(UIRegionMapTest, AMissingMapIsFatalForTheGameAndAWarningForAUserCampaign) {
  auto* map = ui.Widget<CUIRegionMap>("Regions", screen, KernelRect{0, 0, 10, 10});
  EXPECT_FATAL(map->Load("nothere.tga"), "Cannot find map file for Region Map: NOTHERE.TGA");
  EXPECT_FALSE(map->Load("../MAP.TGA", false));
  // Make ignores Load's result, so both steps must cope with a map that has no pixels. A click
  // inside it is still taken but selects nothing.
  map->BuildMask();
  map->UpdateTexture(-1);
  EXPECT_TRUE(map->GetPicture().empty());
  EXPECT_TRUE(map->HandleMouse(WM_LBUTTONUP, map->GetX() + 1, map->GetY() + 1, 0, 0));
  EXPECT_EQ(map->GetSelected(), UI_REGION_NONE);
}

TEST_F(UIRegionMapTest, ComposesPlainHandDrawnDrawnAndSelectedPixels) {
  Data("MAP.DAT", kRegionData);
  CUIRegionMap* plain = Make();
  // Owner colour times red over 255, rounded down: pixel 6 has red C8 (200), so 102030 gives 16 *
  // 200 / 255 = 12, then 25 and 37, which is 0C1925. Region 3 is black because its owner is 255.
  const std::vector<uint32_t> expectPlain = {
      0xFF804020u, 0xFF402010u, 0xFF102030u, 0xFF04080Cu,  //
      0xFF000000u, 0xFF804020u, 0xFF0C1925u, 0xFF102030u,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF32190Cu,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF804020u};
  EXPECT_EQ(plain->GetPicture(), expectPlain);
  EXPECT_EQ(plain->GetSelected(), UI_REGION_NONE);
  // The texture holds the picture in its top-left corner.
  const std::vector<uint32_t>& texels = Texels(plain);
  for (int32_t y = 0; y < 4; ++y) {
    // Texture rows are 64 long and picture rows 4, so picture pixel 9 (x 1, y 2) is texel 129.
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(texels[y * 64 + x], expectPlain[y * 4 + x]);
  }
  plain->UpdateTexture(1);
  // Green FF puts the selection colour in whole, even where red is 80; green 0 keeps the pixel as
  // it was. Region 12 does not change although owner 1 holds it too: a region is selected, not an
  // owner.
  const std::vector<uint32_t> expectSelected = {
      0xFF804020u, 0xFF00FF00u, 0xFF102030u, 0xFF04080Cu,  //
      0xFF000000u, 0xFF00FF00u, 0xFF0C1925u, 0xFF102030u,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF32190Cu,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF804020u};
  EXPECT_EQ(plain->GetPicture(), expectSelected);
  delete plain;

  // A hand-drawn overlay: multiplied in, and laid over by its own alpha.
  std::vector<uint32_t> hand(16, 0x00808080u);
  hand[0] = 0xFFFF0000u;
  hand[5] = 0x800000FFu;
  hand[6] = 0x00FFFFFFu;
  Image("HAND.TGA", RegionImage(4, 4, hand));
  Data("MAP.DAT", "HANDDRAWN hand.tga\n" + std::string(kRegionData));
  CUIRegionMap* handDrawn = Make();
  handDrawn->UpdateTexture(12);
  // The overlay takes the place of the red shading: pixel 4 has red 00, yet 804020 times 808080
  // gives 402010. Pixel 5 multiplies to 000020, then takes 0000FF at alpha 80: (32 * 127 + 255 *
  // 128) / 255 = 143, or 8F.
  const std::vector<uint32_t> expectHand = {
      0xFFFF0000u, 0xFF402010u, 0xFF081018u, 0xFF081018u,  //
      0xFF402010u, 0xFF00008Fu, 0xFF102030u, 0xFF081018u,  //
      0xFF000000u, 0xFF000000u, 0xFF1F8F07u, 0xFF402010u,  //
      0xFF000000u, 0xFF000000u, 0xFF402010u, 0xFF00FF00u};
  EXPECT_EQ(handDrawn->GetPicture(), expectHand);
  delete handDrawn;

  // Owner 2's drawn image replaces its colour, and still takes the selection.
  std::vector<uint32_t> drawn(16);
  for (uint32_t i = 0; i < 16; ++i) drawn[i] = 0x00123456u + i;
  Image("OWNER2.TGA", RegionImage(4, 4, drawn));
  Data("MAP.DAT", "DRAWN2 owner2.tga\n" + std::string(kRegionData));
  CUIRegionMap* drawnMap = Make();
  drawnMap->UpdateTexture(2);
  // Drawn pixels are not shaded by red either: pixel 3 has red 40, but its 123459 enters the blend
  // whole. With green 80 its blue byte becomes 89 * 127 / 255 = 44, or 2C.
  const std::vector<uint32_t> expectDrawn = {
      0xFF804020u, 0xFF402010u, 0xFF123458u, 0xFF08992Cu,  //
      0xFF000000u, 0xFF804020u, 0xFF0E5B49u, 0xFF00FF00u,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF32190Cu,  //
      0xFF000000u, 0xFF000000u, 0xFF804020u, 0xFF804020u};
  EXPECT_EQ(drawnMap->GetPicture(), expectDrawn);
}

TEST_F(UIRegionMapTest, ARegionOfNobodyAtLoadStaysBlackWhateverItsOwnerBecomes) {
  Data("MAP.DAT", kRegionData);
  CUIRegionMap* map = Make();
  // Runs after Load and BuildMask, which have already settled that region 3 is black. Region 1 had
  // an owner then, so its change does show after UpdateTexture.
  map->SetOwner(3, 2);
  map->SetOwner(1, UI_REGION_NONE);
  map->UpdateTexture(3);
  EXPECT_EQ(map->GetPicture()[8], 0xFF000000u);
  EXPECT_EQ(map->GetPicture()[13], 0xFF000000u);
  // A region given to nobody later is still drawn, in owner 255's colour.
  const uint32_t nobody = CUIRegionMap::DefaultOwnerColour(255);
  EXPECT_EQ(map->GetPicture()[0], nobody);
  EXPECT_EQ(map->GetOwnerColour(255) & 0xFFFFFFu, nobody & 0xFFFFFFu);
  // Owner 255's colour keeps a top byte of 0, while picture pixels carry FF there, so the check
  // above compares the low 24 bits.
  EXPECT_EQ(map->GetOwnerColour(255) >> 24, 0u);
}

TEST_F(UIRegionMapTest, TheDataFileGivesColoursCentresDataAndOwnersAndTheRestKeepsItsDefaults) {
  Data("MAP.DAT", kRegionData);
  CUIRegionMap* map = Make();
  EXPECT_EQ(map->GetSelectionColour(), 0x00FF00u);
  EXPECT_EQ(map->GetOwnerColour(1), 0xFF804020u);
  EXPECT_EQ(map->GetOwnerColour(7), CUIRegionMap::DefaultOwnerColour(7));
  EXPECT_EQ(CUIRegionMap::DefaultOwnerColour(7), 0xFFB784EAu);  // computed in 32 bits
  EXPECT_EQ(map->GetOwner(12), 1);
  EXPECT_EQ(map->GetOwner(5), 5);
  for (int32_t i = 0; i < UI_REGION_DATA_VALUES; ++i) EXPECT_EQ(map->GetData(12, i), 5 + i);
  // Centres scale from image pixels to the 400 x 400 client rectangle; none is 0, 0.
  int32_t x = -1, y = -1;
  // X 3 and Y 2 give 300 and 200, measured from the map's own corner: its place at (100, 100) is
  // not added.
  map->GetRegionCentre(12, x, y);
  EXPECT_EQ(x, 400 * 3 / 4);
  EXPECT_EQ(y, 400 * 2 / 4);
  map->GetRegionCentre(2, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(UIRegionMapTest, AUserCampaignsBrokenDataFileWarnsAndLeavesTheDefaults) {
  struct Case {
    const char* extra;
    const char* warning;
  };
  for (const Case& c : {Case{"HANDDRAWN missing.tga\n", "Cannot find hand drawn file for Region Map: MISSING.TGA"},
                        Case{"DRAWN4 ../map.tga\n", "Cannot find drawn file for Region Map: ../MAP.TGA"},
                        Case{"HANDDRAWN small.tga\n", "handdrawn different size to source"},
                        Case{"[unclosed\n", "DATA/UI/TEXTURES/MAP.DAT"}}) {
    Image("SMALL.TGA", RegionImage(2, 2, std::vector<uint32_t>(4)));
    // The good lines follow the fault, so the checks below would see owner 255, colour 804020 or
    // data 5 if those lines had been kept.
    Data("MAP.DAT", c.extra + std::string(kRegionData));
    ui.NewLogLines();
    CUIRegionMap* map = Make("MAP.TGA", false);
    EXPECT_NE(ui.NewLogLines().find(c.warning), std::string::npos) << c.extra;
    EXPECT_EQ(map->GetOwner(3), 3) << c.extra;
    EXPECT_EQ(map->GetOwnerColour(1), CUIRegionMap::DefaultOwnerColour(1)) << c.extra;
    EXPECT_EQ(map->GetData(12, 0), 0) << c.extra;
    delete map;
  }
  // The game's own data stops at the same faults.
  Data("MAP.DAT", "HANDDRAWN small.tga\n" + std::string(kRegionData));
  auto* map = ui.Widget<CUIRegionMap>("Core", screen, KernelRect{0, 0, 10, 10});
  EXPECT_FATAL(map->Load("MAP.TGA"),
               "Images must be the same size: handdrawn different size to source\nSMALL.TGA\nMAP.TGA");
}

TEST_F(UIRegionMapTest, AClickSelectsTheRegionUnderItAndFiresItsButtonWithTheRegion) {
  Data("MAP.DAT", kRegionData);
  CUIRegionMap* map = Make();
  ui.RecordEvents(map);
  ui.Show("Campaign");
  ui.Tick();
  // Each image pixel covers 100 x 100 screen pixels from (100, 100): (350, 350) is region 12.
  EXPECT_TRUE(ui.Click(350, 350, true));
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].ID, map->GetId().value);
  // EVENT tells the button, 1 with Click's third argument set and 0 without it, and DATA is the
  // region: (350 - 100) / 100 is 2 both ways, which is pixel 10.
  EXPECT_EQ(ui.events[0].EVENT, 1);
  EXPECT_EQ(ui.events[0].DATA, 12);
  EXPECT_EQ(map->GetSelected(), 12);
  EXPECT_EQ(map->GetPicture()[15], 0xFF00FF00u);  // drawn selected at once
  EXPECT_TRUE(ui.Click(150, 150));
  EXPECT_EQ(ui.events.back().EVENT, 0);
  EXPECT_EQ(ui.events.back().DATA, 1);

  // Disabled: the click is taken and nothing is chosen.
  map->SetEnabled(false, false);
  // This point is on pixel 6, region 2, so a click that got through would move the selection away
  // from 1.
  EXPECT_TRUE(map->HandleMouse(WM_LBUTTONUP, 350, 250, 0, 0));
  EXPECT_EQ(map->GetSelected(), 1);
  EXPECT_EQ(ui.events.size(), 2u);
  // Hidden: the click is not the map's.
  map->SetEnabled(true, false);
  map->SetVisible(false, false);
  EXPECT_FALSE(map->HandleMouse(WM_LBUTTONUP, 350, 250, 0, 0));
}

TEST_F(UIRegionMapTest, TheMouseRegionFollowsTheMouseAndShowsThatRegionsTooltip) {
  Data("MAP.DAT", kRegionData);
  CUIRegionMap* map = Make();
  ui.Show("Campaign");
  map->SetRegionTooltip(2, u"Hill country");
  ui.input.mouseX = 450;
  ui.input.mouseY = 150;
  // Tick works out the region from the input's position, without a mouse message: (450, 150) is
  // pixel 3, region 2. Later x 50 is left of the map and gives -1.
  ui.Tick();
  EXPECT_EQ(map->GetMouseRegion(), 2);
  EXPECT_EQ(std::u16string(map->GetTooltipText(0).GetText()), u"Hill country");
  ui.input.mouseX = 50;
  ui.Tick();
  EXPECT_EQ(map->GetMouseRegion(), -1);
}

TEST_F(UIRegionMapTest, DrawsOneQuadOfTheImagesPartOfTheTexture) {
  CUIRegionMap* map = Make();
  ui.renderer.quads.clear();
  map->Render(0.0f);
  ASSERT_EQ(ui.renderer.quads.size(), 1u);
  const TUIQuad& quad = ui.renderer.quads[0];
  EXPECT_EQ(quad.texture, map->GetTextureHandle());
  EXPECT_EQ(quad.colour, 0xFFFFFFFFu);
  // 4 of 64 texels, less the half texel at each end.
  EXPECT_NEAR(quad.u[2], 4.0f / 64.0f - 0.5f / 64.0f, 1e-5);
  EXPECT_NEAR(quad.v[2], 4.0f / 64.0f - 0.5f / 64.0f, 1e-5);
}

TEST_F(UIRegionMapTest, AUIFileMakesAMapWithNothingSelected) {
  Data("MAP.DAT", kRegionData);
  WriteFileBytes(mRoot + "/MAPSCREEN.TXT",
                 "[MapScreen]\nTYPE OBJECT\nLEVEL 1\nX 0\nY 0\nWIDTH 1024\nHEIGHT 768\n"
                 "[TheMap]\nTYPE REGIONMAP\nPARENT MapScreen\nX 0\nY 0\nWIDTH 512\nHEIGHT 512\nFILE map.tga\n");
  // The test calls neither BuildMask nor UpdateTexture, so loading the file has to compose the
  // picture by itself for the pixel checks below to hold.
  ASSERT_TRUE(ui.LoadFile("MAPSCREEN.TXT")) << ui.Loader().GetLastError();
  auto* map = dynamic_cast<CUIRegionMap*>(ui.Find("TheMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetSelected(), UI_REGION_NONE);
  EXPECT_EQ(map->GetFile(), "MAP.TGA");
  EXPECT_EQ(map->GetPicture()[8], 0xFF000000u);
  EXPECT_EQ(map->GetPicture()[0], 0xFF804020u);
}

}  // namespace
