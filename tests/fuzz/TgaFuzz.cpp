// TGA images as campaigns and downloads bring them: the bytes are decoded into a texture's
// image. A decoded image must have the size and format its header gives, within the limits,
// and a refused one must leave the texture as it was.
#include "FuzzSupport.h"

#include "engine/textures/DecodeTGA.h"
#include "engine/textures/Texture.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CMTexture texture(1, 1, 0x8880);
  std::memset(texture.GetImage(), 0x5A, 3);
  if (!DecodeTGA(texture, data, size)) {
    if (texture.mWidth != 1 || texture.mPixelFormat != 0x8880 || texture.GetImage()[0] != 0x5A)
      fuzzsupport::Fault("a refused file changed the texture");
    return 0;
  }
  const std::uint32_t headerWidth = data[12] | data[13] << 8u;
  const std::uint32_t headerHeight = data[14] | data[15] << 8u;
  if (texture.mWidth != headerWidth || texture.mHeight != headerHeight)
    fuzzsupport::Fault("the image is not the header's size");
  if (texture.mWidth == 0 || texture.mHeight == 0 || texture.mWidth > 8192 || texture.mHeight > 8192)
    fuzzsupport::Fault("an image outside the limits was accepted");
  const std::size_t bytes = std::size_t{texture.mWidth} * texture.mHeight * BytesPerPixel(texture.mPixelFormat);
  // Touch the whole image: the sanitizers see any byte that was not made.
  unsigned sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) sum += texture.GetImage()[i];
  if (bytes == 0 || sum == 0xFFFFFFFFu) fuzzsupport::Fault("an empty image was accepted");
  return 0;
}
