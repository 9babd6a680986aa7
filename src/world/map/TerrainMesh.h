#pragma once
// The ground of the battle map as one mesh, for drawing and for picking: a vertex on every
// tile corner (world x 32 cx, height, world z -32 cy) and two triangles a tile. Indices are
// 32-bit: a 256 x 256 map has 66049 corners.
#include <cstdint>
#include <vector>

struct CTerrainMesh {
  std::int32_t width = 0;    // in tiles
  std::int32_t height = 0;
  std::vector<float> positions;          // x, y, z per vertex, row by row
  std::vector<std::uint32_t> indices;    // three per triangle; tile (x, y) has triangles 2i, 2i + 1

  std::uint32_t VertexIndex(std::int32_t cx, std::int32_t cy) const {
    return static_cast<std::uint32_t>(cy) * static_cast<std::uint32_t>(width + 1) + static_cast<std::uint32_t>(cx);
  }
  void SetVertexHeight(std::int32_t cx, std::int32_t cy, float y) {
    if (cx < 0 || cy < 0 || cx > width || cy > height) return;
    positions[VertexIndex(cx, cy) * 3 + 1] = y;
  }
};

