#pragma once
// Sizes of fixed-function vertex formats.

#include <cstdint>

// The bytes of one vertex of the format: XYZRHW 16, XYZ 12, NORMAL 12, DIFFUSE 4, SPECULAR 4
// (each counted when all its bits are present), then each texture-coordinate set by its
// size code: 2 floats 8 bytes, 3 floats 12, 4 floats 16, 1 float 4.
std::uint32_t FVFVertexSize(std::uint32_t fvf);
