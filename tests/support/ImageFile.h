#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Decodes a TGA, PNG or JPEG file into 0xAARRGGBB pixels, top row first; empty when the
// file cannot be read or decoded.
std::vector<std::uint32_t> DecodeImageFile(const std::string& path, int& width, int& height);

}  // namespace testsupport
