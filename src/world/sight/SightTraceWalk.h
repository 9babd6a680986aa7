#pragma once
// The tiles a line of sight passes, shared by the traces, the fans built from them and the
// routes drawn along a line.

#include <cstdint>
#include <cstdlib>

// The walk of a line from tile to tile, one step in x or in y at a time. When the line
// passes exactly through a corner, the tile beside it (x + stepX, y) is visited between the
// tiles before and after the corner.
struct TSightTraceWalk {
  TSightTraceWalk(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty)
      : x(sx), y(sy), dx(std::abs(tx - sx)), dy(std::abs(ty - sy)), count(dx + dy + 1),
        stepX(tx > sx ? 1 : -1), stepY(ty > sy ? 1 : -1), error(dx - dy) {}
  bool Done() const { return count <= 0; }
  bool AtCorner() const { return error == 0; }
  void Step() {
    if (error >= 1) {
      x += stepX;
      error -= 2 * dy;
    } else {
      y += stepY;
      error += 2 * dx;
    }
    --count;
  }

  std::int32_t x, y;
  std::int32_t dx, dy, count, stepX, stepY, error;
};
