/*
 * Shows a map image as a picture coloured by the owner of each region, and turns mouse positions
 * back into region numbers. The alpha of an image pixel is its region, which leads through the
 * owner table to a colour. Load takes the image apart and reads the data file but does not fill
 * the picture. BuildMask then blacks out and masks the pixels without an owner, and UpdateTexture,
 * which relies on that mask, colours the rest and uploads them. A mouse release over a region
 * selects it, redraws the picture and fires an event.
 */
#include "ui/widgets/UIRegionMap.h"

#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/WinMessages.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextures.h"
#include "ui/files/UITypeFactories.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

uint32_t Clamp255(int32_t value) { return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Each colour channel times the red channel of the map pixel, / 255.
uint32_t Scale(uint32_t colour, uint32_t map) {
  const uint32_t level = Channel(map, 16);
  uint32_t out = kOpaque;
  // The shift binds more loosely than the product and the quotient, so the channel is finished
  // before it moves into place: 200 at level 128 gives 100.
  for (int shift = 0; shift <= 16; shift += 8) out |= Channel(colour, shift) * level / 255u << shift;
  return out;
}

// The colour multiplied by the hand-drawn pixel, then the hand-drawn pixel laid over it by
// its own alpha.
uint32_t Blend(uint32_t colour, uint32_t hand) {
  const uint32_t alpha = hand >> 24;
  uint32_t out = kOpaque;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t product = Channel(colour, shift) * Channel(hand, shift) / 255u;
    // Alpha 255 gives the hand-drawn channel itself. With a colour of 200, a hand-drawn 100 and
    // alpha 128, the product is 78 and the result (100 * 128 + 78 * 127) / 255 = 89.
    if (alpha > 0) product = (Channel(hand, shift) * alpha + product * (255u - alpha)) / 255u;
    out |= product << shift;
  }
  return out;
}

// The selection colour over the colour, weighted by the green channel of the map pixel.
uint32_t Mix(uint32_t colour, uint32_t map, uint32_t selection) {
  const uint32_t weight = Channel(map, 8);
  uint32_t out = kOpaque;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Weight 0 keeps the colour and 255 gives the selection: 170 over 100 at weight 51 gives 114.
    out |= (Channel(selection, shift) * weight + Channel(colour, shift) * (255u - weight)) / 255u << shift;
  }
  return out;
}

// A fatal report, or a warning and false.
bool Fail(bool fatal, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Fail(bool fatal, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes through a plain string format, so a percent sign in a file name is not
  // read as a format again.
  if (fatal) KernelFatalErrorF("%s", text);
  KernelWarning("%s", text);
  return false;
}

CUITextures* Textures() {
  CUIManager* manager = GetUIManager();
  return manager ? &manager->Textures() : nullptr;
}

}  // namespace

CUIRegionMap::CUIRegionMap(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_REGIONMAP;
  SetVirtualRect(rect, false);
  // Until a data file says otherwise, each region is its own owner and so has its own colour.
  for (int32_t i = 0; i < UI_REGION_COUNT; ++i) mOwners[i] = static_cast<uint8_t>(i);
  SetDefaultColours();
  BuildShades();
}

CUIRegionMap::~CUIRegionMap() {
  if (mTexture) {
    if (CUITextures* textures = Textures()) textures->ReleaseSquareTexture(mTexture);
  }
}

uint32_t CUIRegionMap::DefaultOwnerColour(uint32_t owner) {
  // The product and the shifted product are joined by OR, then cut to 24 bits. Owner 0 is black;
  // owner 1 gives 0x0002A546 | 0x26F30000, which becomes 0xFFF3A546.
  return ((owner * 173382u | owner * 0x26F30000u) & 0xFFFFFFu) | kOpaque;
}

void CUIRegionMap::SetDefaultColours() {
  for (uint32_t i = 0; i < UI_REGION_COUNT; ++i) mOwnerColours[i] = DefaultOwnerColour(i);
}

// Has to run after each change of the owner colours, since the picture is coloured from these
// shades and not from the colours themselves.
void CUIRegionMap::BuildShades() {
  for (int32_t owner = 0; owner < UI_REGION_COUNT; ++owner) {
    const uint32_t colour = mOwnerColours[owner];
    const uint32_t alpha = owner == UI_REGION_NONE ? 0u : kOpaque;
    for (int32_t k = 0; k < UI_REGION_SHADES; ++k) {
      // Steps of 8 from -72, with the unchanged colour at k = 9. At k = 0 a channel of 255 becomes
      // 183 and one of 50 is held at 0.
      const int32_t d = 8 * k - 72;
      mShades[owner][k] = alpha | Clamp255(static_cast<int32_t>(Channel(colour, 16)) + d) << 16 |
                          Clamp255(static_cast<int32_t>(Channel(colour, 8)) + d) << 8 |
                          Clamp255(static_cast<int32_t>(Channel(colour, 0)) + d);
    }
  }
}

// Undoes a data file that was read only in part. The image, its region ids and the texture stay,
// so the map can still be shown with default owners and colours.
void CUIRegionMap::ResetData() {
  for (int32_t i = 0; i < UI_REGION_COUNT; ++i) {
    mOwners[i] = static_cast<uint8_t>(i);
    mCentres[i][0] = mCentres[i][1] = 0;
    for (int32_t& value : mData[i]) value = 0;
    mDrawn[i].clear();
  }
  mHandDrawn.clear();
  mSelectionColour = 0xAAAAAA;
  SetDefaultColours();
  BuildShades();
}

// The campaign's folder comes first, so its image wins over one of the same name in the common
// folder. The folder is reported only on success.
bool CUIRegionMap::FindImage(const char* name, TUIImagePixels& out, std::string* foundFolder) {
  CUIManager* manager = GetUIManager();
  if (!manager) return false;
  std::string folders[2];
  int count = 0;
  if (const char* campaign = manager->GetCampaignFolder(); campaign && *campaign) {
    folders[count++] = std::string(campaign) + "/" + UI_TEXTURE_FOLDER;
  }
  folders[count++] = UI_TEXTURE_FOLDER;
  for (int i = 0; i < count; ++i) {
    if (manager->Textures().LoadImagePixels(folders[i].c_str(), name, out)) {
      if (foundFolder) *foundFolder = folders[i];
      return true;
    }
  }
  return false;
}

// With `fatal` a failure is a fatal report; without it the name is checked first and a failure is
// a warning and false. A missing data file is no failure in either case.
bool CUIRegionMap::Load(const char* fileName, bool fatal) {
  mFile = fileName ? fileName : "";
  KernelStrUpr(mFile.data());
  if (!fatal && !UIIsSafeFileName(mFile.c_str())) {
    return Fail(fatal, "Cannot find map file for Region Map: %s", mFile.c_str());
  }
  TUIImagePixels image;
  if (mFile.empty() || !FindImage(mFile.c_str(), image, &mFolder)) {
    return Fail(fatal, "Cannot find map file for Region Map: %s", mFile.c_str());
  }
  // The side doubles until both dimensions of the image fit; the size check comes before the
  // picture and its dimensions are replaced.
  int32_t side = UI_REGION_TEXTURE_MIN;
  while (side < image.width || side < image.height) side *= 2;
  if (side > UI_REGION_TEXTURE_MAX) return Fail(fatal, "RegionMap: Trying to create a map too large for a texture");

  mWidth = image.width;
  mHeight = image.height;
  mSource = std::move(image.pixels);
  const size_t count = mSource.size();
  mPicture.assign(count, 0u);
  // The mask must start at zero, because BuildMask only sets bits.
  mMask.assign(count, 0u);
  mRegionIds.resize(count);
  for (size_t i = 0; i < count; ++i) mRegionIds[i] = static_cast<uint8_t>(mSource[i] >> 24);
  mTextureSide = side;
  if (CUITextures* textures = Textures()) mTexture = textures->CreateSquareTexture(side);

  // The data file sits beside the image: its name with "DAT" for the last three characters.
  std::string dataName = mFile;
  // MAP.TGA becomes MAP.DAT. The folder is the one the image was found in, so an image from the
  // campaign is not paired with the common data.
  if (dataName.size() >= 3) dataName.replace(dataName.size() - 3, 3, "DAT");
  const std::string dataPath = mFolder + "/" + dataName;
  if (fatal) {
    CParserFile file(dataPath.c_str(), false, false);
    if (file.WasFound()) ReadDataFile(file, true);
    return true;
  }
  std::vector<char> bytes;
  if (!ReadWholeFile(dataPath.c_str(), bytes)) return true;
  return ReadUserDataFile(bytes.data(), bytes.size(), dataPath.c_str());
}

bool CUIRegionMap::ReadUserDataFile(const char* data, size_t size, const char* path) {
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  // A parse error ends here before any of the map's data has changed, so no reset is needed,
  // unlike a failure in ReadDataFile.
  if (file.HasError()) return Fail(false, "%s: %s", path, file.GetError());
  if (!ReadDataFile(file, false)) {
    ResetData();
    return false;
  }
  return true;
}

// `missing` must take one string, the overlay's name, and `mismatch` two, the overlay's name and
// the map's. `out` changes only on success.
bool CUIRegionMap::LoadOverlay(const char* name, const char* missing, const char* mismatch,
                               std::vector<uint32_t>& out, bool fatal) {
  TUIImagePixels image;
  std::string upper = name;
  KernelStrUpr(upper.data());
  if ((!fatal && !UIIsSafeFileName(upper.c_str())) || !FindImage(upper.c_str(), image, nullptr)) {
    return Fail(fatal, missing, upper.c_str());
  }
  // ComposePixel reads overlays with the map's own pixel index, so another size would give wrong
  // pixels or reach past the end.
  if (image.width != mWidth || image.height != mHeight) return Fail(fatal, mismatch, upper.c_str(), mFile.c_str());
  out = std::move(image.pixels);
  return true;
}

// Needs the map's dimensions set, as the overlays are compared with them. Colours start again from
// the defaults, while a region without a chunk or an OWNER keeps the owner it had.
bool CUIRegionMap::ReadDataFile(CParserFile& file, bool fatal) {
  CParserChunk* global = file.GetDefaultChunk();
  char tag[32];
  uint32_t hex = 0;
  if (global->GetHex("SELECT", hex)) mSelectionColour = hex & 0xFFFFFFu;
  SetDefaultColours();
  for (int32_t i = 0; i < UI_REGION_COUNT; ++i) {
    std::snprintf(tag, sizeof tag, "COL%d", i);
    // The alpha in the file is dropped: 0x12336699 becomes 0xFF336699.
    if (global->GetHex(tag, hex)) mOwnerColours[i] = (hex & 0xFFFFFFu) | kOpaque;
  }
  const char* name = nullptr;
  if (global->GetString("HANDDRAWN", name) &&
      !LoadOverlay(name, "Cannot find hand drawn file for Region Map: %s",
                   "Images must be the same size: handdrawn different size to source\n%s\n%s", mHandDrawn, fatal)) {
    return false;
  }
  for (int32_t i = 0; i < UI_REGION_COUNT; ++i) {
    std::snprintf(tag, sizeof tag, "DRAWN%d", i);
    if (global->GetString(tag, name) &&
        !LoadOverlay(name, "Cannot find drawn file for Region Map: %s",
                     "Images must be the same size: drawn different size to source\n%s\n%s", mDrawn[i], fatal)) {
      return false;
    }
  }
  for (int32_t region = 0; region < UI_REGION_COUNT; ++region) {
    std::snprintf(tag, sizeof tag, "%d", region);
    CParserChunk* chunk = file.FindChunk(tag);
    if (!chunk) continue;
    chunk->GetValue("X", mCentres[region][0]);
    chunk->GetValue("Y", mCentres[region][1]);
    chunk->GetValueArray("DATA", mData[region], UI_REGION_DATA_VALUES);
    int32_t owner = 0;
    if (chunk->GetValue("OWNER", owner)) mOwners[region] = static_cast<uint8_t>(owner);
  }
  // A broken number in a file from outside is kept as the file's error, not reported.
  if (!fatal && file.HasError()) return Fail(false, "%s", file.GetError());
  // Comes last because the shades are worked out from the colours read above.
  BuildShades();
  return true;
}

// Fills the picture with flat owner colours, without the shading of the image, until UpdateTexture
// runs. Ownerless pixels become black here and stay so, since UpdateTexture skips masked ones.
void CUIRegionMap::BuildMask() {
  const size_t count = mSource.size();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t owner = mOwners[mRegionIds[i]];
    if (owner == UI_REGION_NONE) {
      mMask[i] |= 1u;
      mPicture[i] = kOpaque;
    } else {
      mPicture[i] = mShades[owner][UI_REGION_SHADE_OWN];
    }
  }
  UploadPicture();
}

uint32_t CUIRegionMap::ComposePixel(uint32_t index, bool selected) const {
  const uint8_t owner = mOwners[mRegionIds[index]];
  const uint32_t map = mSource[index];
  const uint32_t own = mShades[owner][UI_REGION_SHADE_OWN];
  // Chosen by owner, not by region: all regions of one owner show parts of the same drawn image.
  // It goes before the common hand-drawn image, and the shaded map is used when neither is there.
  const std::vector<uint32_t>& drawn = mDrawn[owner];
  uint32_t colour;
  if (!drawn.empty()) {
    colour = drawn[index] | kOpaque;
  } else if (!mHandDrawn.empty()) {
    colour = Blend(own, mHandDrawn[index]);
  } else {
    colour = Scale(own, map);
  }
  return selected ? Mix(colour, map, mSelectionColour) : colour;
}

// Composes each unmasked pixel anew, so the former selection disappears without a separate step.
// Only the selected region is highlighted, not the others of its owner.
void CUIRegionMap::UpdateTexture(int32_t selected) {
  mSelected = static_cast<uint8_t>(selected);
  const bool anySelected = mSelected != UI_REGION_NONE;
  const size_t count = mSource.size();
  for (size_t i = 0; i < count; ++i) {
    if (mMask[i] & 1u) continue;
    mPicture[i] = ComposePixel(static_cast<uint32_t>(i), anySelected && mRegionIds[i] == mSelected);
  }
  UploadPicture();
}

void CUIRegionMap::UploadPicture() {
  if (!mTexture || mPicture.empty()) return;
  if (CUITextures* textures = Textures()) textures->FillSquareTexture(mTexture, mPicture.data(), mWidth, mHeight);
}

void CUIRegionMap::GetRegionCentre(uint8_t region, int32_t& x, int32_t& y) {
  // Scales from image pixels to the client size: 200 in an image 800 wide gives 100 in a client
  // width of 400. The product is 64-bit so that it cannot overflow, and without an image the
  // result is 0.
  x = mWidth > 0 ? static_cast<int32_t>(int64_t{GetClientWidth()} * mCentres[region][0] / mWidth) : 0;
  y = mHeight > 0 ? static_cast<int32_t>(int64_t{GetClientHeight()} * mCentres[region][1] / mHeight) : 0;
}

int32_t CUIRegionMap::RegionAt(int32_t x, int32_t y) {
  const int32_t width = GetWidth(), height = GetHeight();
  if (mSource.empty() || width <= 0 || height <= 0 || !HitTest(x, y)) return -1;
  const int32_t dx = x - GetX(), dy = y - GetY();
  // Keeps the scaled position inside the image whatever the hit test accepts: with dx below the
  // width, px is below mWidth. At a width of 400 and an image of 800, dx = 399 gives 798.
  if (dx < 0 || dy < 0 || dx >= width || dy >= height) return -1;
  const auto px = static_cast<int32_t>(int64_t{dx} * mWidth / width);
  const auto py = static_cast<int32_t>(int64_t{dy} * mHeight / height);
  return mRegionIds[static_cast<size_t>(py) * mWidth + px];
}

void CUIRegionMap::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  // Cleared first, so an inactive map does not keep the region of an earlier update.
  mMouseRegion = -1;
  CUIManager* manager = GetUIManager();
  if (!active || !manager) return;
  int32_t x = 0, y = 0;
  manager->Input().GetMousePosition(x, y);
  mMouseRegion = RegionAt(x, y);
  if (mMouseRegion >= 0) SetTooltipText(mTooltips[mMouseRegion].GetText(), 0);
}

void CUIRegionMap::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  if (!manager || !IsVisible() || !mTexture || mTextureSide == 0) return;
  const float side = static_cast<float>(mTextureSide);
  // The image covers only part of the square texture, so the quad stops at its share: 600 x 300 in
  // a side of 1024 ends at about 0.586 and 0.293.
  manager->DrawQuad(mRect, TUITexture{mTexture, mTextureSide, mTextureSide}, 0.0f, 0.0f,
                    static_cast<float>(mWidth) / side, static_cast<float>(mHeight) / side, 0xFFFFFFFFu);
}

bool CUIRegionMap::IsFocusable() { return true; }

bool CUIRegionMap::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)wParam, (void)lParam;
  if (!IsVisible() || (message != WM_LBUTTONUP && message != WM_RBUTTONUP)) return false;
  // A disabled map still takes the release, but selects nothing and fires no event.
  if (!IsEnabled()) return true;
  if (CUIManager* manager = GetUIManager()) manager->ReleaseFocus();
  const int32_t region = RegionAt(x, y);
  if (region >= 0) {
    // The selection is stored and drawn before the event, so its receiver finds the new state. The
    // event is 0 for the left button and 1 for the right, with the region as its value.
    UpdateTexture(region);
    FireEvent(GetId(), message == WM_LBUTTONUP ? 0 : 1, region);
  }
  return true;
}
