// Engine pixel formats into device texture formats: the best match, the pixel copy and the
// texture creation that uses both.
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureFormat.h"
#include "kernel/diagnostics/KernelReport.h"

#include <algorithm>
#include <cstring>

namespace {

// Bit counts wanted for each channel, not channel values.
struct Channels {
  std::uint32_t red, green, blue, alpha;
};

// Each hex digit of the code is one channel's bit count, red first: 0x5650 gives 5, 6, 5 and 0,
// and ENGINE_ALPHA_ONLY gives 0, 0, 0 and 8.
Channels Requested(std::uint32_t code) {
  return {(code >> 12) & 15u, (code >> 8) & 15u, (code >> 4) & 15u, code & 15u};
}

// The counts are unsigned, so the smaller is taken from the larger to keep the result from
// wrapping.
std::uint32_t Difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// The engine layouts that a device format can hold byte for byte.
bool SameLayout(std::uint32_t code, const CMTextureFormat& f) {
  // All four masks must match as well as the size, since a format with red and blue exchanged has
  // the same bit counts.
  auto is = [&](std::uint32_t bytes, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return f.mBytesPerPixel == bytes && f.mRedMask == r && f.mGreenMask == g && f.mBlueMask == b && f.mAlphaMask == a;
  };
  switch (code) {
    case 0x4444:
      return is(2, 0xf00, 0xf0, 0xf, 0xf000);
    case 0x5550:
      return is(2, 0x7c00, 0x3e0, 0x1f, 0);
    case 0x5551:
      return is(2, 0x7c00, 0x3e0, 0x1f, 0x8000);
    case 0x5650:
      return is(2, 0xf800, 0x7e0, 0x1f, 0);
    case 0x8880:
      return is(3, 0xff0000, 0xff00, 0xff, 0);
    case 0x8888:
      return is(4, 0xff0000, 0xff00, 0xff, 0xff000000);
    case ENGINE_ALPHA_ONLY:
      return is(1, 0, 0, 0, 0xff);
    default:
      return false;
  }
}

// Holds for 4 to 8 bits; with fewer, the right shift count would wrap. The repeated top bits make
// full scale reach 255: for 5 bits, 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
std::uint8_t Widen(std::uint32_t value, std::uint32_t bits) {
  return static_cast<std::uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// One pixel of an engine format as B, G, R, A; false for an unknown format.
bool ReadPixel(std::uint32_t code, const std::uint8_t* p, std::uint8_t (&bgra)[4]) {
  // A one-byte pixel first: the last of an image has no second byte to read.
  if (code == ENGINE_ALPHA_ONLY) {
    bgra[0] = bgra[1] = bgra[2] = 255, bgra[3] = p[0];
    return true;
  }
  // Two bytes are read before the code is looked at, so a caller must rule out unknown formats
  // first, as GetPixel does through PixelStep. The low byte comes first.
  const std::uint32_t word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
  switch (code) {
    case 0x8880:
      bgra[0] = p[0], bgra[1] = p[1], bgra[2] = p[2], bgra[3] = 255;
      return true;
    case 0x8888:
      bgra[0] = p[0], bgra[1] = p[1], bgra[2] = p[2], bgra[3] = p[3];
      return true;
    case 0x5650:
      bgra[2] = Widen((word >> 11) & 31, 5), bgra[1] = Widen((word >> 5) & 63, 6), bgra[0] = Widen(word & 31, 5);
      bgra[3] = 255;
      return true;
    case 0x5550:
    case 0x5551:
      bgra[2] = Widen((word >> 10) & 31, 5), bgra[1] = Widen((word >> 5) & 31, 5), bgra[0] = Widen(word & 31, 5);
      // The single alpha bit becomes 255 or 0. In 0x5550 the top bit is unused, so it is ignored
      // and the pixel is opaque.
      bgra[3] = (code == 0x5550 || (word & 0x8000)) ? 255 : 0;
      return true;
    case 0x4444:
      bgra[3] = Widen((word >> 12) & 15, 4), bgra[2] = Widen((word >> 8) & 15, 4);
      bgra[1] = Widen((word >> 4) & 15, 4), bgra[0] = Widen(word & 15, 4);
      return true;
    default:
      bgra[0] = bgra[1] = bgra[2] = bgra[3] = 0;
      return false;
  }
}

// Keeps the top bits of an 8-bit channel and moves them under the mask: 200 for 5 bits at shift 11
// is 25 << 11 = 0xC800. A channel can have at most 8 bits, or the first shift count wraps. Because
// it cuts off what Widen repeated, a 5-bit value widened and packed into 5 bits comes back
// unchanged.
std::uint32_t Pack(std::uint8_t value, std::uint32_t bits, std::uint32_t shift, std::uint32_t mask) {
  if (bits == 0) return 0;
  return ((std::uint32_t{value} >> (8 - bits)) << shift) & mask;
}

// Four bytes a pixel, B, G, R and then A (or a byte left zero): what most images load into, and
// where each channel read is its byte as it stands.
bool ByteChannels(const CMTextureFormat& f) {
  return f.mBytesPerPixel == 4 && f.mRedMask == 0xff0000 && f.mGreenMask == 0xff00 && f.mBlueMask == 0xff &&
         (f.mAlphaMask == 0xff000000u || f.mAlphaMask == 0);
}

// Rows of one engine format into byte channels, the format fixed for the whole image so that
// reading a pixel is no longer a choice made for each.
template <std::uint32_t kCode, std::uint32_t kStep>
void CopyToByteChannels(const std::uint8_t* image, std::uint32_t width, std::uint32_t height, bool alpha,
                        std::uint8_t* destination, std::size_t pitch) {
  // The pointer runs on from row to row, because image rows are packed without padding; only the
  // destination rows are found by pitch.
  const std::uint8_t* p = image;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* out = destination + y * pitch;
    for (std::uint32_t x = 0; x < width; ++x, p += kStep, out += 4) {
      std::uint8_t bgra[4];
      ReadPixel(kCode, p, bgra);
      // Without an alpha mask the fourth byte is written as 0, the same value the general loop in
      // GetPixel gives it.
      out[0] = bgra[0], out[1] = bgra[1], out[2] = bgra[2], out[3] = alpha ? bgra[3] : 0;
    }
  }
}

// Bytes a pixel of an engine format takes in an image; 0 for a format it does not know.
constexpr std::uint32_t PixelStep(std::uint32_t code) {
  // Must know the same codes as ReadPixel: a code missing here counts as unknown in GetPixel and
  // is never read. It is constexpr because the steps are template arguments.
  switch (code) {
    case ENGINE_ALPHA_ONLY:
      return 1;
    case 0x8880:
      return 3;
    case 0x8888:
      return 4;
    case 0x5650:
    case 0x5550:
    case 0x5551:
    case 0x4444:
      return 2;
    default:
      return 0;
  }
}

// The formats an image may come in, each with its own copy of the rows; false for another.
template <std::uint32_t... kCodes>
bool CopyToByteChannelsFrom(std::uint32_t pixelFormat, const std::uint8_t* image, std::uint32_t width,
                            std::uint32_t height, bool alpha, std::uint8_t* destination, std::size_t pitch) {
  // The fold tries the codes in turn. The comma makes a finished copy count as true, so the first
  // match ends the search; with no match nothing is written and the result is false.
  return ((pixelFormat == kCodes &&
           (CopyToByteChannels<kCodes, PixelStep(kCodes)>(image, width, height, alpha, destination, pitch), true)) ||
          ...);
}

bool CopyToByteChannels(const std::uint8_t* image, std::uint32_t width, std::uint32_t height,
                        std::uint32_t pixelFormat, bool alpha, std::uint8_t* destination, std::size_t pitch) {
  // A format known to ReadPixel and PixelStep but absent from this list still converts, through
  // the general loop of GetPixel.
  return CopyToByteChannelsFrom<ENGINE_ALPHA_ONLY, 0x8880, 0x8888, 0x5650, 0x5550, 0x5551, 0x4444>(
      pixelFormat, image, width, height, alpha, destination, pitch);
}

}  // namespace

const CMTextureFormat* GetBestMatchFormat(const std::vector<CMTextureFormat>& formats, std::uint32_t pixelFormat,
                                          bool alphaFromColour, bool needAlpha) {
  Channels want = Requested(pixelFormat);
  // This comes before needAlpha, which acts only if alpha is still 0. For 0x5650, alphaFromColour
  // asks for 6 alpha bits, while needAlpha alone asks for 1.
  if (want.alpha == 0 && alphaFromColour) want.alpha = std::max({want.red, want.green, want.blue});
  if (needAlpha && want.alpha == 0) want.alpha = 1;
  const bool alpha = want.alpha != 0;

  const CMTextureFormat* best = nullptr;
  std::uint32_t bestExcess = 0;
  for (const CMTextureFormat& f : formats) {
    if ((f.mAlphaBits != 0) != alpha) continue;
    if (f.mRedBits == want.red && f.mGreenBits == want.green && f.mBlueBits == want.blue && f.mAlphaBits == want.alpha) {
      return &f;
    }
    // Besides choosing covering formats, this keeps the unsigned subtractions below from wrapping.
    // For 0x5650, a format of 8, 8, 8 and 0 bits passes with an excess of max(3, 2, 3, 0) = 3.
    if (f.mRedBits < want.red || f.mGreenBits < want.green || f.mBlueBits < want.blue || f.mAlphaBits < want.alpha) {
      continue;
    }
    const std::uint32_t excess = std::max({f.mRedBits - want.red, f.mGreenBits - want.green, f.mBlueBits - want.blue,
                                           f.mAlphaBits - want.alpha});
    if (!best || excess < bestExcess) {
      best = &f;
      bestExcess = excess;
    }
  }
  if (best) return best;
  // Reached only when no format covers the request, with best still null. If 0x8888 can choose
  // only between 4444 and 5551 layouts, their largest differences are 4 and 7, so 4444 wins.
  std::uint32_t bestDifference = 0;
  for (const CMTextureFormat& f : formats) {
    if ((f.mAlphaBits != 0) != alpha) continue;
    const std::uint32_t difference =
        std::max({Difference(f.mRedBits, want.red), Difference(f.mGreenBits, want.green),
                  Difference(f.mBlueBits, want.blue), Difference(f.mAlphaBits, want.alpha)});
    if (!best || difference < bestDifference) {
      best = &f;
      bestDifference = difference;
    }
  }
  if (best) return best;
  KernelWarning("GetBestMatchFormat::Failed to find matching format");
  // The result points into the caller's vector, so it holds only until that list changes.
  return formats.empty() ? nullptr : &formats.front();
}

void GetPixel(const std::uint8_t* image, std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
              const CMTextureFormat& format, std::uint8_t* destination, std::size_t pitch) {
  // Tested before the byte-channel path, which would also accept 0x8888 into the same layout but
  // go pixel by pixel. Rows are copied one at a time because the pitch may be larger than a row.
  if (SameLayout(pixelFormat, format)) {
    const std::size_t rowBytes = std::size_t{width} * format.mBytesPerPixel;
    for (std::uint32_t y = 0; y < height; ++y) std::memcpy(destination + y * pitch, image + y * rowBytes, rowBytes);
    return;
  }
  // A false result from the copy means an unknown format with nothing written yet, so the general
  // loop can still fill the whole level.
  if (ByteChannels(format) &&
      CopyToByteChannels(image, width, height, pixelFormat, format.mAlphaMask != 0, destination, pitch))
    return;
  const std::uint32_t step = PixelStep(pixelFormat);
  const bool known = step != 0;
  // An image of an unknown format has no pixels to read: each converts from transparent black.
  if (!known) KernelWarning("GetPixel::Unknown format %X", pixelFormat);
  const std::uint8_t* p = image;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* out = destination + y * pitch;
    for (std::uint32_t x = 0; x < width; ++x, p += step, out += format.mBytesPerPixel) {
      std::uint8_t bgra[4] = {0, 0, 0, 0};
      if (known) ReadPixel(pixelFormat, p, bgra);
      const std::uint32_t packed = Pack(bgra[2], format.mRedBits, format.mRedShift, format.mRedMask) |
                                   Pack(bgra[1], format.mGreenBits, format.mGreenShift, format.mGreenMask) |
                                   Pack(bgra[0], format.mBlueBits, format.mBlueShift, format.mBlueMask) |
                                   Pack(bgra[3], format.mAlphaBits, format.mAlphaShift, format.mAlphaMask);
      // Written byte by byte, lowest first, so one loop serves formats of 1 to 4 bytes without
      // writing past the pixel.
      for (std::uint32_t b = 0; b < format.mBytesPerPixel; ++b) out[b] = static_cast<std::uint8_t>(packed >> (8 * b));
    }
  }
}

bool CMDevice::OffersExactly(std::uint32_t pixelFormat) const {
  // The best match may be merely the nearest format, so its masks are checked too: if 0x5650 finds
  // only a 32-bit format, the answer is false.
  const CMTextureFormat* format = GetBestMatchFormat(mTextureFormats, pixelFormat, false, false);
  return format && SameLayout(pixelFormat, *format);
}

void CMDevice::CreateTexture(CMTexture* texture, bool releaseImage) {
  if (!texture) return;
  CreateTexture(texture, texture->GetImage());
  if (releaseImage) texture->ReleaseImage();
}

void CMDevice::CreateTexture(CMTexture* texture, const std::uint8_t* image) {
  // A texture that already has its device texture is left alone. An image is required even for a
  // render target, whose pixels are not copied from it.
  if (!texture || texture->mD3DTexture || !image || !mD3DDevice) return;
  const CMTextureFormat* format = GetBestMatchFormat(mTextureFormats, texture->mPixelFormat, false, false);
  if (!format) return;
  std::uint32_t usage = 0;
  D3DPOOL pool = D3DPOOL_MANAGED;
  const bool target = (texture->mFlags & CMTexture::FLAG_RENDERTARGET) != 0;
  // The dynamic flag decides usage and pool when both flags are set, but such a texture still
  // counts as a target below and gets no pixels.
  if (texture->mFlags & CMTexture::FLAG_DYNAMIC) {
    usage = D3DUSAGE_DYNAMIC;
    pool = D3DPOOL_DEFAULT;
  } else if (target) {
    usage = D3DUSAGE_RENDERTARGET;
    pool = D3DPOOL_DEFAULT;
  }
  // One level only; a count of 0 would ask Direct3D for a full mipmap chain.
  HRESULT hr = mD3DDevice->CreateTexture(texture->mWidth, texture->mHeight, 1, usage, format->mFormat, pool,
                                         &texture->mD3DTexture);
  if (GfxFailed(hr)) {
    texture->mD3DTexture = nullptr;
    KernelDebugPrint("Failed D3D call: %X", static_cast<unsigned>(hr));
    return;
  }
  // Direct3D 9 wants default-pool resources released before a device reset, whereas managed ones
  // are restored by the runtime, so only the former are registered with the device.
  if (pool == D3DPOOL_DEFAULT) AddTexture(texture);
  // A render target gets its contents by being drawn to, and a default-pool target texture cannot
  // be locked.
  if (!target) {
    D3DLOCKED_RECT locked{};
    if (LockTexture(texture, &locked, false)) {
      GetPixel(image, texture->mWidth, texture->mHeight, texture->mPixelFormat, *format,
               static_cast<std::uint8_t*>(locked.pBits), static_cast<std::size_t>(locked.Pitch));
      UnlockTexture(texture);
    }
  }
}
