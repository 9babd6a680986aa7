#pragma once
// CUIRegionMap (TYPE REGIONMAP): a campaign's map of up to 256 regions, each filled with its
// owner's colour, and a region the player selects by clicking.
//
// The map image says which region each pixel belongs to (alpha), how dark the owner's colour
// is drawn there (red) and how strongly the selection colour shows when the region is
// selected (green). Its data file (the image's name with "DAT" for the last three characters)
// gives the owners' colours, images drawn over whole owners' lands, a hand-drawn overlay and
// per region a centre, four data values and the first owner. The picture is composed in
// memory and drawn as one square texture.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CParserFile;
struct TUIImagePixels;

inline constexpr int32_t UI_REGION_COUNT = 256;
inline constexpr int32_t UI_REGION_DATA_VALUES = 4;
inline constexpr int32_t UI_REGION_SHADES = 19;
inline constexpr uint8_t UI_REGION_NONE = 255;  // the selection when none is selected
inline constexpr int32_t UI_REGION_TEXTURE_MIN = 64;
inline constexpr int32_t UI_REGION_TEXTURE_MAX = 4096;

class CUIRegionMap : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIRegionMap(UIObjectId id, CUIObject* parent, const KernelRect& rect);
  ~CUIRegionMap() override;

  // Reads the map image of that name and its data file. With `fatal` (the game's own UI
  // files) a missing or unusable file stops the program; otherwise (a campaign from the
  // user's folder) it is a warning and false: without the image the map stays empty, and a
  // data file that fails leaves the defaults.
  bool Load(const char* fileName, bool fatal = true);
  // The data file of a map from the user's folder, as its bytes (Load reads it so): false,
  // after a warning, when it is refused; the defaults then stand.
  bool ReadUserDataFile(const char* data, size_t size, const char* path);
  // Once after loading: pixels of regions that belong to owner 255 now are black for good;
  // the others take their owner's colour. Then the texture is filled.
  void BuildMask();
  // Selects the region (-1 or 255: none) and composes the picture again.
  void UpdateTexture(int32_t selected);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  // Left and right button releases over a visible map are always taken.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;
  // The map is clicked on whether or not its regions have tooltips (the UI's hit test finds
  // only objects that take the focus or show a tooltip).
  bool IsFocusable() override;

  uint8_t GetOwner(uint8_t region) const { return mOwners[region]; }
  void SetOwner(uint8_t region, uint8_t owner) { mOwners[region] = owner; }
  void SetRegionTooltip(uint8_t region, const char16_t* text) { mTooltips[region] = text ? text : u""; }
  const CKString& GetRegionTooltip(uint8_t region) const { return mTooltips[region]; }
  uint8_t GetSelected() const { return mSelected; }
  int32_t GetMouseRegion() const { return mMouseRegion; }
  int32_t GetData(uint8_t region, int32_t index) const { return mData[region][index]; }
  void SetData(uint8_t region, int32_t index, int32_t value) { mData[region][index] = value; }
  // The region's centre in client pixels: its image position scaled to the client rectangle.
  void GetRegionCentre(uint8_t region, int32_t& x, int32_t& y);

  const std::string& GetFile() const { return mFile; }
  int32_t GetTextureSide() const { return mTextureSide; }
  uint32_t GetTextureHandle() const { return mTexture; }
  // The composed picture, image width x height pixels of 0xAARRGGBB.
  const std::vector<uint32_t>& GetPicture() const { return mPicture; }
  uint32_t GetOwnerColour(uint8_t owner) const { return mShades[owner][UI_REGION_SHADE_OWN]; }
  uint32_t GetSelectionColour() const { return mSelectionColour; }

  // The colour of an owner that its data file does not name, with alpha 255.
  static uint32_t DefaultOwnerColour(uint32_t owner);

 private:
  static constexpr int32_t UI_REGION_SHADE_OWN = 9;  // the shade that is the colour itself

  // Finds and reads an image of the map's folders; false when there is none.
  bool FindImage(const char* name, TUIImagePixels& out, std::string* foundFolder);
  // Applies a parsed data file; false after reporting the first problem.
  bool ReadDataFile(CParserFile& file, bool fatal);
  // An overlay image named by the data file, which must match the map's size.
  bool LoadOverlay(const char* name, const char* missing, const char* mismatch, std::vector<uint32_t>& out,
                   bool fatal);
  void SetDefaultColours();
  void BuildShades();
  void ResetData();
  uint32_t ComposePixel(uint32_t index, bool selected) const;
  void UploadPicture();
  // The region under a point in client pixels; -1 outside the map or without an image.
  int32_t RegionAt(int32_t x, int32_t y);

  int32_t mData[UI_REGION_COUNT][UI_REGION_DATA_VALUES] = {};
  std::vector<uint32_t> mSource;                   // the map image
  uint32_t mTexture = 0;                           // the square texture, 0 for none
  std::vector<uint32_t> mHandDrawn;                // empty when none
  std::vector<uint32_t> mDrawn[UI_REGION_COUNT];   // per owner; empty when none
  std::vector<uint32_t> mPicture;
  std::vector<uint8_t> mMask;                      // bit 0: never composed again
  std::vector<uint8_t> mRegionIds;
  int32_t mTextureSide = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mMouseRegion = -1;
  uint8_t mOwners[UI_REGION_COUNT] = {};
  uint32_t mShades[UI_REGION_COUNT][UI_REGION_SHADES] = {};
  uint32_t mOwnerColours[UI_REGION_COUNT] = {};
  CKString mTooltips[UI_REGION_COUNT];
  int32_t mCentres[UI_REGION_COUNT][2] = {};
  uint32_t mSelectionColour = 0xAAAAAA;
  uint8_t mSelected = UI_REGION_NONE;
  std::string mFile;
  std::string mFolder;  // where the map image was found
};
