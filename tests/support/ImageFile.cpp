/*
 * Decodes images with stb_image, compiled here with internal linkage, and repacks its bytes into
 * colour words.
 */
#include "support/ImageFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testsupport {

std::vector<std::uint32_t> DecodeImageFile(const std::string& path, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  int channels = 0;
  // The final 4 forces four bytes a pixel whatever the file stores, which the loop's stride relies
  // on.
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!data) return pixels;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const unsigned char* p = data + i * 4;
    // Bytes arrive in R, G, B, A order: 10 20 30 FF becomes 0xFF102030.
    pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  stbi_image_free(data);
  return pixels;
}

}  // namespace testsupport
