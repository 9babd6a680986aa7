/*
 * Answers questions about the size and kind of pixel formats, and converts single colours to and
 * from packed pixels. Everything is computed from the arguments, with no state. Size lookups
 * answer 0 for a format they do not list, while the colour functions return false. Pitch and row
 * count both depend on GfxFormatBlockBytes to tell block formats from plain ones, and packing and
 * unpacking share Layout16, so their bit positions agree.
 */
#include "platform/gfx/GfxFormats.h"

// DXT formats also give 0 here, because their size is counted per block; GfxFormatPitch asks for
// the block size first.
std::uint32_t GfxFormatBitsPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
    case D3DFMT_INDEX32:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
      return 32;
    case D3DFMT_R8G8B8:
      return 24;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
    case D3DFMT_R16F:
      return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      return 8;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      return 64;
    case D3DFMT_A32B32G32R32F:
      return 128;
    default:
      return 0;
  }
}

// The size of one 4 x 4 block. A result of 0 also serves as the test for a format not stored in
// blocks, so a block format added here changes pitch and row count as well.
std::uint32_t GfxFormatBlockBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 16;
    default:
      return 0;
  }
}

bool GfxIsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
      return true;
    default:
      return false;
  }
}

std::uint32_t GfxFormatPitch(D3DFORMAT format, std::uint32_t width) {
  // Rounds up to whole blocks: a width of 10 in DXT1 gives 3 blocks, 24 bytes. Plain rows are not
  // padded to any alignment, and an unlisted format gives 0.
  if (std::uint32_t block = GfxFormatBlockBytes(format)) return ((width + 3) / 4) * block;
  return width * (GfxFormatBitsPerPixel(format) / 8);
}

std::uint32_t GfxFormatRows(D3DFORMAT format, std::uint32_t height) {
  // Counts rows of blocks for DXT, so a height of 10 gives 3. Multiplied by GfxFormatPitch it
  // gives the bytes of the whole image.
  return GfxFormatBlockBytes(format) ? (height + 3) / 4 : height;
}

namespace {

// The bit layout of a packed 16-bit format: widths of alpha, red, green and blue from the
// top bit down; alpha of width 0 reads as opaque.
struct Packed16 {
  std::uint32_t alpha, red, green, blue;
  // Separates formats with equal widths: A1R5G5B5 and X1R5G5B5 both have a top bit, but only the
  // first uses it as alpha.
  bool hasAlpha;
};

bool Layout16(D3DFORMAT format, Packed16& layout) {
  switch (format) {
    case D3DFMT_R5G6B5:
      layout = {0, 5, 6, 5, false};
      return true;
    case D3DFMT_X1R5G5B5:
      layout = {1, 5, 5, 5, false};
      return true;
    case D3DFMT_A1R5G5B5:
      layout = {1, 5, 5, 5, true};
      return true;
    case D3DFMT_A4R4G4B4:
      layout = {4, 4, 4, 4, true};
      return true;
    case D3DFMT_X4R4G4B4:
      layout = {4, 4, 4, 4, false};
      return true;
    default:
      return false;
  }
}

// Repeats the top bits below the value so that full scale reaches 255: the 5-bit value 21 becomes
// 168 | 5 = 173. A single bit is handled apart because 2 * bits - 8 would wrap; the formula itself
// needs 4 to 8 bits.
std::uint32_t Widen(std::uint32_t value, std::uint32_t bits) {
  if (bits == 0) return 0xFF;
  if (bits == 1) return value ? 0xFF : 0;
  return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

}  // namespace

// Writes 4, 3 or 2 bytes at pixel, depending on the format, and nothing when it returns false.
// Narrow channels keep only their top bits, so 0x87 stored in 5 bits comes back from
// GfxUnpackColour as 0x84.
bool GfxPackColour(D3DFORMAT format, D3DCOLOR colour, std::uint8_t* pixel) {
  const std::uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      // The fourth byte is set only for the 32-bit formats; the fall through then shares the other
      // three with R8G8B8, whose pixel has no such byte.
      pixel[3] = static_cast<std::uint8_t>(format == D3DFMT_A8R8G8B8 ? a : 0xFF);
      [[fallthrough]];
    case D3DFMT_R8G8B8:
      pixel[0] = static_cast<std::uint8_t>(b);
      pixel[1] = static_cast<std::uint8_t>(g);
      pixel[2] = static_cast<std::uint8_t>(r);
      return true;
    default:
      break;
  }
  Packed16 layout;
  if (!Layout16(format, layout)) return false;
  // Channels are placed from blue at the bottom upwards. Opaque red in R5G6B5 is 31 << 11 =
  // 0xF800, stored as the bytes 00 F8.
  std::uint32_t word = b >> (8 - layout.blue);
  word |= (g >> (8 - layout.green)) << layout.blue;
  word |= (r >> (8 - layout.red)) << (layout.blue + layout.green);
  // Unused top bits are written as ones.
  const std::uint32_t alpha = layout.hasAlpha ? a : 0xFF;
  // For R5G6B5, which has no alpha bits, this puts 0xFF above bit 15, and storing only the two low
  // bytes drops it. With one alpha bit, 128 and above give 1.
  word |= (alpha >> (8 - (layout.alpha ? layout.alpha : 8))) << (layout.blue + layout.green + layout.red);
  pixel[0] = static_cast<std::uint8_t>(word & 0xFF);
  pixel[1] = static_cast<std::uint8_t>(word >> 8);
  return true;
}

// Leaves colour unchanged when it returns false.
bool GfxUnpackColour(D3DFORMAT format, const std::uint8_t* pixel, D3DCOLOR& colour) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8: {
      const std::uint32_t a = format == D3DFMT_A8R8G8B8 ? pixel[3] : 0xFF;
      colour = D3DCOLOR_ARGB(a, pixel[2], pixel[1], pixel[0]);
      return true;
    }
    default:
      break;
  }
  Packed16 layout;
  if (!Layout16(format, layout)) return false;
  const std::uint32_t word = std::uint32_t{pixel[0]} | (std::uint32_t{pixel[1]} << 8);
  // Each mask has as many ones as the channel has bits: 6 bits of green give 0x3F, so the word
  // 0x07E0 yields g = 63, which Widen turns into 255.
  const std::uint32_t b = word & ((1u << layout.blue) - 1);
  const std::uint32_t g = (word >> layout.blue) & ((1u << layout.green) - 1);
  const std::uint32_t r = (word >> (layout.blue + layout.green)) & ((1u << layout.red) - 1);
  const std::uint32_t a = layout.hasAlpha ? (word >> (layout.blue + layout.green + layout.red)) & ((1u << layout.alpha) - 1) : 0;
  // Formats without alpha read as opaque whatever their unused bit or bits hold.
  colour = D3DCOLOR_ARGB(layout.hasAlpha ? Widen(a, layout.alpha) : 0xFF, Widen(r, layout.red), Widen(g, layout.green),
                         Widen(b, layout.blue));
  return true;
}
