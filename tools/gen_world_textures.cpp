// Writes the pictures of the sample tile sets and object sets under data/:
//
//   DATA/TILES/<SET>/TEX0.TGA, TEX1.TGA   256 x 256 atlases of 8 x 8 cells of 32 pixels
//   DATA/TILES/<SET>/TEX0_M.TGA, ...       their masks (what a layer-1 overlay covers)
//   DATA/TILES/<SET>/CRATERS.TGA, _M       four craters of 64 pixels
//   DATA/OBJECTS/<SET>/2D_<NAME>.TGA       2D objects, 64 x 64, with _M, _D and _D_M
//
// Everything is drawn from integer value noise with fixed seeds, so every run writes the
// same bytes on every machine. Colours are 24-bit and uncompressed, masks 24-bit grey (the
// ground atlases' and the objects' masks 32-bit, their grey in the alpha too) and run-length encoded, with the
// first row at the top. The cell layout here is what the sets'
// TILES.TXT files name in their TEXX, TEXY and TEXTURE tags: change both together.
//
//   gen_world_textures <repository root>           writes the files
//   gen_world_textures <repository root> --check   exits 1 when a file differs from them
#include "tools/art/ArtNoise.h"
#include "tools/art/ArtOutput.h"
#include "tools/art/ArtTga.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  bool grey = false;
  std::vector<uint8_t> pixels;  // RGB triples, or one byte per pixel for a mask

  Image(int w, int h, bool isGrey) : width(w), height(h), grey(isGrey), pixels(size_t(w) * h * (isGrey ? 1 : 3)) {}

  void Set(int x, int y, Rgb c) {
    uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    p[0] = Clamp(c.r);
    p[1] = Clamp(c.g);
    p[2] = Clamp(c.b);
  }
  Rgb Get(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void SetGrey(int x, int y, int v) { pixels[size_t(y) * width + x] = Clamp(v); }
  int GetGrey(int x, int y) const { return pixels[size_t(y) * width + x]; }

  static uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
};

// ---- palettes ------------------------------------------------------------------------------

struct Palette {
  Rgb base;
  int spread;  // how far the noise moves each channel
};

Rgb Shade(const Palette& p, int noise) {
  int d = (noise - 128) * p.spread / 128;
  return {p.base.r + d, p.base.g + d, p.base.b + d * 2 / 3};
}

Rgb Mix(Rgb a, Rgb b, int t256) {
  return {a.r + (b.r - a.r) * t256 / 256, a.g + (b.g - a.g) * t256 / 256, a.b + (b.b - a.b) * t256 / 256};
}

// The ground of one look: every kind of terrain the atlases show.
struct Look {
  const char* set;
  uint32_t seed;
  Palette ground, ground2, fields, rough, brush, woods, canopy, mud, craters, rubble;
  Palette water, marsh, sand, track, road, street, hill;
};

const Look kTemperate = {
    "TEMPERATE", 1001,
    {{92, 132, 58}, 22},   {{108, 146, 66}, 18},  {{170, 156, 78}, 20}, {{118, 112, 88}, 30},
    {{84, 110, 52}, 26},   {{58, 84, 40}, 20},    {{38, 70, 30}, 24},   {{104, 84, 58}, 18},
    {{96, 86, 70}, 24},    {{128, 122, 114}, 30}, {{52, 86, 118}, 12},  {{78, 98, 72}, 20},
    {{196, 178, 128}, 16}, {{138, 112, 80}, 14},  {{112, 108, 104}, 10}, {{148, 144, 138}, 8},
    {{40, 52, 30}, 10},
};

const Look kWinter = {
    "WINTER", 2002,
    {{226, 230, 236}, 10}, {{236, 238, 242}, 8},  {{210, 206, 196}, 12}, {{190, 190, 196}, 18},
    {{176, 186, 180}, 16}, {{196, 204, 208}, 12}, {{70, 90, 82}, 16},    {{150, 140, 130}, 14},
    {{160, 156, 152}, 18}, {{170, 168, 166}, 20}, {{150, 186, 210}, 10}, {{170, 180, 176}, 14},
    {{214, 206, 188}, 10}, {{178, 170, 160}, 10}, {{150, 150, 154}, 8},  {{176, 176, 180}, 6},
    {{90, 100, 120}, 10},
};

// ---- cells ---------------------------------------------------------------------------------

constexpr int kCell = 32;

struct Atlas {
  Image colour{256, 256, false};
  Image mask{256, 256, true};
};

void FillCell(Atlas& a, int cx, int cy, const Palette& p, uint32_t seed, int period = kCell) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      int gx = cx * kCell + x, gy = cy * kCell + y;
      // A multi-cell picture (period > 32) takes its noise from the whole block.
      int px = period > kCell ? gx % period : x, py = period > kCell ? gy % period : y;
      a.colour.Set(gx, gy, Shade(p, ArtFractal(px, py, period, seed)));
      a.mask.SetGrey(gx, gy, 255);
    }
}

// Dots of a second colour: tree crowns, bushes, stones.
void Speckle(Atlas& a, int cx, int cy, const Palette& p, uint32_t seed, int density, int radius) {
  for (int i = 0; i < density; ++i) {
    uint32_t h = ArtHash(i, cx * 8 + cy, seed);
    int ox = h % kCell, oy = (h >> 8) % kCell, r = radius + int((h >> 16) % 3);
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) {
        if (x * x + y * y > r * r) continue;
        // Wrap so that the cell still tiles with itself.
        int px = (ox + x + kCell) % kCell, py = (oy + y + kCell) % kCell;
        int light = 128 + (-(x + y) * 40) / (r + 1);
        a.colour.Set(cx * kCell + px, cy * kCell + py, Shade(p, light));
      }
  }
}

// Furrows of a field, across the cell.
void Furrows(Atlas& a, int cx, int cy, int darken) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (y % 4 != 0) continue;
      Rgb c = a.colour.Get(cx * kCell + x, cy * kCell + y);
      a.colour.Set(cx * kCell + x, cy * kCell + y, {c.r - darken, c.g - darken, c.b - darken});
    }
}

// Connections of a path through a cell at rotation 0.
enum : int { N = 1, E = 2, S = 4, W = 8 };

// Whether a pixel lies on a path of half-width w that joins the centre to every side in
// `sides`; an end (one side) stops in a round cap at the centre.
bool OnPath(int x, int y, int sides, int w) {
  int c = kCell / 2;
  int dx = 2 * x + 1 - 2 * c, dy = 2 * y + 1 - 2 * c;  // in half pixels from the centre
  int hw = 2 * w;
  if ((sides & N) && dy <= 0 && dx >= -hw && dx < hw) return true;
  if ((sides & S) && dy >= 0 && dx >= -hw && dx < hw) return true;
  if ((sides & W) && dx <= 0 && dy >= -hw && dy < hw) return true;
  if ((sides & E) && dx >= 0 && dy >= -hw && dy < hw) return true;
  return dx * dx + dy * dy < hw * hw;
}

// A path of one width joining `sides`, and optionally a second, narrower or wider one.
void Path(Atlas& a, int cx, int cy, const Palette& p, int sides, int w, uint32_t seed, const Palette* p2 = nullptr,
          int sides2 = 0, int w2 = 0) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const Palette* use = nullptr;
      if (OnPath(x, y, sides, w)) use = &p;
      if (p2 && OnPath(x, y, sides2, w2)) use = p2;
      a.mask.SetGrey(cx * kCell + x, cy * kCell + y, use ? 255 : 0);
      if (!use) continue;
      a.colour.Set(cx * kCell + x, cy * kCell + y, Shade(*use, ArtFractal(x, y, kCell, seed)));
    }
}

// A shape of the overlay masks, 0..255 at a pixel of a cell at rotation 0.
enum class Shape {
  Edge, OuterCorner, InnerCorner, Band, Indented, IndentedTip,
  Half, HalfOuter, HalfInner, HalfT, StreamStraight, StreamBend, StreamEnd
};

int ShapeAt(Shape shape, int x, int y, uint32_t seed) {
  auto ramp = [](int d, int from, int to) {  // 255 before `from`, 0 after `to`
    if (d <= from) return 255;
    if (d >= to) return 0;
    return 255 * (to - d) / (to - from);
  };
  int wobble = (ArtValueNoise(x, 0, kCell, 4, seed) - 128) / 40;  // +-3 pixels along the edge
  switch (shape) {
    case Shape::Edge:  // covers the top, fading by the middle
      return ramp(y + wobble, 8, 20);
    case Shape::OuterCorner: {  // only the top-left corner
      int d = (x * x + y * y);
      return ramp(d + wobble * 8, 120, 500);
    }
    case Shape::InnerCorner: {  // all but the bottom-right corner
      int rx = kCell - 1 - x, ry = kCell - 1 - y;
      return 255 - ramp(rx * rx + ry * ry + wobble * 8, 120, 500);
    }
    case Shape::Band:  // a thin rim along the top
      return ramp(y + wobble / 2, 2, 7);
    case Shape::Indented:
      return ramp(y + ((x / 8) % 2) * 6 + wobble, 8, 16);
    case Shape::IndentedTip:
      return x < kCell / 2 ? ramp(y + wobble, 8, 16) : ramp(y + 6 + wobble, 8, 16);
    case Shape::Half:  // the top half, a sharp bank
      return ramp(y + wobble, 13, 17);
    case Shape::HalfOuter:
      return ramp((x * x + y * y) / 16 + wobble, 13, 17);
    case Shape::HalfInner: {
      int rx = kCell - 1 - x, ry = kCell - 1 - y;
      return 255 - ramp((rx * rx + ry * ry) / 16 + wobble, 13, 17);
    }
    case Shape::HalfT:  // a bank with a stream leaving it to the bottom
      return std::max(ramp(y + wobble, 13, 17), OnPath(x, y, S, 4) ? 255 : 0);
    case Shape::StreamStraight:
      return OnPath(x, y, W | E, 5) ? 255 : 0;
    case Shape::StreamBend:
      return OnPath(x, y, W | S, 5) ? 255 : 0;
    case Shape::StreamEnd:
      return OnPath(x, y, W, 5) ? 255 : 0;
  }
  return 0;
}

// A layer-1 overlay: its colour everywhere, its shape in the mask.
void Overlay(Atlas& a, int cx, int cy, const Palette& p, Shape shape, uint32_t seed) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      a.colour.Set(cx * kCell + x, cy * kCell + y, Shade(p, ArtFractal(x, y, kCell, seed)));
      a.mask.SetGrey(cx * kCell + x, cy * kCell + y, ShapeAt(shape, x, y, seed));
    }
}

// Banks laid over a water tile: the picture shows ground and water, the mask only the ground,
// so the water below shows through.
void Banks(Atlas& a, int cx, int cy, const Palette& water, Shape shape, uint32_t seed) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      int t = ShapeAt(shape, x, y, seed);
      Rgb ground = a.colour.Get(cx * kCell + x, cy * kCell + y);
      a.colour.Set(cx * kCell + x, cy * kCell + y, Mix(ground, Shade(water, ArtFractal(x, y, kCell, seed + 7)), t));
      a.mask.SetGrey(cx * kCell + x, cy * kCell + y, 255 - t);
    }
}

// TEX0: the ground. Row 0: ground x4, fields x2, rough x2. Row 1: brush x2, woods x2,
// broken woods, mud, craters, rubble. Row 2: water x2, marsh, sand, second ground x4.
// Rows 3-4: 2 x 2 pictures: meadow, field, wood, pond. Row 5: overlays over fields and
// woods (BLEND, BLEND_CORNER_1, BLEND_CORNER_2, BLENDING, EDGE, EDGE_CORNER_1,
// EDGE_CORNER_2, EDGING). Row 6: hill shading (HILL, HILL_CORNER, HILL_CORNER_2),
// INDENTED_EDGE, INDENTED_EDGE_TIP.
Atlas Ground(const Look& k) {
  Atlas a;
  uint32_t s = k.seed;
  for (int i = 0; i < 4; ++i) FillCell(a, i, 0, k.ground, s + i * 10);
  for (int i = 0; i < 2; ++i) {
    FillCell(a, 4 + i, 0, k.fields, s + 40 + i * 10);
    Furrows(a, 4 + i, 0, 14);
    FillCell(a, 6 + i, 0, k.rough, s + 60 + i * 10);
    Speckle(a, 6 + i, 0, k.rubble, s + 61 + i, 6, 1);
    FillCell(a, i, 1, k.brush, s + 80 + i * 10);
    Speckle(a, i, 1, k.canopy, s + 81 + i, 7, 2);
    FillCell(a, 2 + i, 1, k.woods, s + 100 + i * 10);
    Speckle(a, 2 + i, 1, k.canopy, s + 101 + i, 14, 3);
  }
  FillCell(a, 4, 1, k.woods, s + 120);
  Speckle(a, 4, 1, k.canopy, s + 121, 6, 2);
  Speckle(a, 4, 1, k.rubble, s + 122, 5, 1);
  FillCell(a, 5, 1, k.mud, s + 130);
  FillCell(a, 6, 1, k.ground, s + 140);
  Speckle(a, 6, 1, k.craters, s + 141, 4, 4);
  FillCell(a, 7, 1, k.rubble, s + 150);
  Speckle(a, 7, 1, k.rough, s + 151, 10, 2);
  for (int i = 0; i < 2; ++i) FillCell(a, i, 2, k.water, s + 160 + i * 10);
  FillCell(a, 2, 2, k.marsh, s + 180);
  Speckle(a, 2, 2, k.water, s + 181, 6, 2);
  FillCell(a, 3, 2, k.sand, s + 190);
  for (int i = 0; i < 4; ++i) FillCell(a, 4 + i, 2, k.ground2, s + 200 + i * 10);

  // 2 x 2 pictures: their noise spans the whole block.
  for (int by = 3; by <= 4; ++by)
    for (int bx = 0; bx < 8; ++bx) {
      int block = bx / 2;
      const Palette& p = block == 0 ? k.ground2 : block == 1 ? k.fields : block == 2 ? k.woods : k.ground;
      FillCell(a, bx, by, p, s + 300 + block * 10, 2 * kCell);
    }
  for (int bx = 2; bx <= 3; ++bx)
    for (int by = 3; by <= 4; ++by) Furrows(a, bx, by, 14);
  for (int bx = 4; bx <= 5; ++bx)
    for (int by = 3; by <= 4; ++by) Speckle(a, bx, by, k.canopy, s + 320 + bx * 2 + by, 14, 3);
  // The pond: water in the middle of the 2 x 2 block.
  for (int y = 0; y < 2 * kCell; ++y)
    for (int x = 0; x < 2 * kCell; ++x) {
      int dx = x - kCell, dy = y - kCell, d = dx * dx + dy * dy;
      if (d > 26 * 26) continue;
      int t = d < 22 * 22 ? 256 : 256 * (26 * 26 - d) / (26 * 26 - 22 * 22);
      int gx = 6 * kCell + x, gy = 3 * kCell + y;
      a.colour.Set(gx, gy, Mix(a.colour.Get(gx, gy), Shade(k.water, ArtFractal(x, y, 2 * kCell, s + 340)), t));
    }

  const Shape blends[4] = {Shape::Edge, Shape::OuterCorner, Shape::InnerCorner, Shape::Band};
  for (int i = 0; i < 4; ++i) {
    Overlay(a, i, 5, k.fields, blends[i], s + 400 + i);
    Overlay(a, 4 + i, 5, k.woods, blends[i], s + 410 + i);
    Speckle(a, 4 + i, 5, k.canopy, s + 420 + i, 10, 2);
  }
  Overlay(a, 0, 6, k.hill, Shape::Edge, s + 430);
  Overlay(a, 1, 6, k.hill, Shape::OuterCorner, s + 431);
  Overlay(a, 2, 6, k.hill, Shape::InnerCorner, s + 432);
  Overlay(a, 3, 6, k.rough, Shape::Indented, s + 433);
  Overlay(a, 4, 6, k.rough, Shape::IndentedTip, s + 434);
  for (int x = 5; x < 8; ++x) FillCell(a, x, 6, k.ground, s + 440 + x);
  for (int x = 0; x < 8; ++x) FillCell(a, x, 7, k.ground2, s + 460 + x);
  return a;
}

// TEX1: paths and water, every piece at rotation 0 and drawn over the layer below: roads show
// only the way, stream and river pieces only their banks. Row 0: TRACK, TRACK_CORNER,
// TRACK_CROSSROAD, TRACK_END, TRACK_T, TRACK_ROAD, TRACK_ROAD_T. Row 1: the same for ROAD,
// then ROAD_STREET, ROAD_STREET_T. Row 2: STREET, STREET_CORNER, STREET_CROSSROAD,
// STREET_END, STREET_T. Row 3: STREAM, STREAM_BEND, STREAM_END, RIVER_EDGE, RIVER_BEND_1,
// RIVER_BEND_2, RIVER_T.
Atlas Paths(const Look& k) {
  Atlas a;
  uint32_t s = k.seed + 5000;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) FillCell(a, x, y, k.ground, s + y * 8 + x);
  // At rotation 0 the pieces open the way the map's road joining expects: straight west-east,
  // the corner west and north, the end west, the T west, east and north.
  const int pieces[5] = {W | E, W | N, N | E | S | W, W, W | E | N};
  const Palette* kinds[3] = {&k.track, &k.road, &k.street};
  const int widths[3] = {4, 7, 10};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 5; ++i) Path(a, i, row, *kinds[row], pieces[i], widths[row], s + 100 + row * 10 + i);
  // Joins: the narrower way to the north, the wider one to the south; a T joins from the east.
  Path(a, 5, 0, k.track, N, 4, s + 120, &k.road, S, 7);
  Path(a, 6, 0, k.road, N | S, 7, s + 121, &k.track, E, 4);
  Path(a, 5, 1, k.road, N, 7, s + 130, &k.street, S, 10);
  Path(a, 6, 1, k.street, N | S, 10, s + 131, &k.road, E, 7);
  Banks(a, 0, 3, k.water, Shape::StreamStraight, s + 140);
  Banks(a, 1, 3, k.water, Shape::StreamBend, s + 141);
  Banks(a, 2, 3, k.water, Shape::StreamEnd, s + 142);
  Banks(a, 3, 3, k.water, Shape::Half, s + 143);
  Banks(a, 4, 3, k.water, Shape::HalfOuter, s + 144);
  Banks(a, 5, 3, k.water, Shape::HalfInner, s + 145);
  Banks(a, 6, 3, k.water, Shape::HalfT, s + 146);
  return a;
}

Image Craters(const Look& k, Image& mask) {
  Image c(128, 128, false);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      int qx = x / 64, qy = y / 64, dx = x % 64 - 32, dy = y % 64 - 32;
      int r = 14 + 4 * (qx + 2 * qy), d2 = dx * dx + dy * dy;
      int n = ArtFractal(x % 64, y % 64, 64, k.seed + 900 + qx + 2 * qy);
      Rgb col = Shade(k.craters, n);
      if (d2 < (r - 4) * (r - 4)) col = Shade(k.mud, n - 40 + (dx + dy));  // the hole, lit from the top left
      c.Set(x, y, col);
      int rim = r + (n - 128) / 16;
      mask.SetGrey(x, y, d2 >= rim * rim ? 0 : d2 <= (rim - 6) * (rim - 6) ? 255 : 255 * (rim * rim - d2) / (rim * rim - (rim - 6) * (rim - 6)));
    }
  return c;
}

// ---- 2D objects ----------------------------------------------------------------------------

constexpr int kObj = 64;

enum class Draw { Fence, Hedge, StoneWall, Bocage, Trench, House, StoneHouse, Barn, Chapel, WallRuin, Smoke };

struct ObjectPicture {
  const char* set;
  const char* name;
  Draw draw;
  Palette main, detail;
};

// Edge objects run left to right through the middle of the picture (the edge they stand on);
// buildings fill the tile seen from above.
const ObjectPicture kObjects[] = {
    {"DEFENCES", "2D_FENCE", Draw::Fence, {{120, 92, 60}, 14}, {{90, 68, 44}, 10}},
    {"DEFENCES", "2D_HEDGE", Draw::Hedge, {{52, 96, 40}, 24}, {{36, 70, 28}, 20}},
    {"DEFENCES", "2D_STONEWALL", Draw::StoneWall, {{140, 136, 126}, 20}, {{96, 92, 86}, 10}},
    {"DEFENCES", "2D_BOCAGE", Draw::Bocage, {{40, 76, 32}, 26}, {{96, 82, 58}, 16}},
    {"DEFENCES", "2D_TRENCH", Draw::Trench, {{104, 82, 56}, 16}, {{70, 54, 36}, 10}},
    {"BUILDINGS", "2D_HOUSE_SMALL", Draw::House, {{164, 70, 52}, 16}, {{214, 200, 170}, 10}},
    {"BUILDINGS", "2D_HOUSE_STONE", Draw::StoneHouse, {{92, 96, 106}, 14}, {{150, 144, 132}, 16}},
    {"BUILDINGS", "2D_BARN", Draw::Barn, {{128, 60, 44}, 18}, {{110, 84, 56}, 12}},
    {"BUILDINGS", "2D_CHAPEL", Draw::Chapel, {{120, 118, 124}, 12}, {{180, 170, 150}, 12}},
    {"BUILDINGS", "2D_WALL_RUIN", Draw::WallRuin, {{150, 144, 132}, 22}, {{100, 96, 90}, 12}},
    {"EFFECTS", "2D_SMOKE", Draw::Smoke, {{200, 200, 196}, 20}, {{150, 150, 148}, 16}},
};

// Colour and cover (0..255) of one pixel of an object picture, whole or damaged.
void ObjectPixel(const ObjectPicture& o, int x, int y, bool damaged, uint32_t seed, Rgb& colour, int& alpha) {
  int n = ArtFractal(x, y, kObj, seed);
  int mid = kObj / 2;
  int ay = y - mid < 0 ? mid - y : y - mid;
  bool broken = damaged && (ArtHash(x / 6, y / 6, seed + 99) & 3) == 0;  // holes knocked out of it
  colour = Shade(o.main, n);
  alpha = 0;
  switch (o.draw) {
    case Draw::Fence:
      if (ay <= 1 && (y != mid || x % 2 == 0)) alpha = 255;
      if (x % 12 < 3 && ay <= 3) alpha = 255, colour = Shade(o.detail, n);
      break;
    case Draw::Hedge:
      if (ay + (n - 128) / 24 <= 6) alpha = 255;
      if ((ArtHash(x / 3, y / 3, seed) & 7) == 0) colour = Shade(o.detail, n);
      break;
    case Draw::StoneWall:
      if (ay <= 4) alpha = 255;
      if ((x + (y / 3 % 2) * 4) % 8 == 0 || y % 3 == 0) colour = Shade(o.detail, n);
      break;
    case Draw::Bocage:
      if (ay <= 5) alpha = 255, colour = Shade(o.detail, n);  // the bank
      if (ay + (n - 128) / 16 <= 9 && (ArtHash(x / 4, y / 4, seed) & 3) != 0) alpha = 255, colour = Shade(o.main, n);
      break;
    case Draw::Trench: {
      int zig = (x / 8) % 2 ? x % 8 : 8 - x % 8;  // a zigzag run along the edge
      int d = y - (mid - 4 + zig);
      if (d >= -3 && d <= 3) alpha = 255, colour = Shade(o.detail, n - (d <= 0 ? 30 : 0));
      else if (d >= -6 && d <= 6) alpha = 200;
      break;
    }
    case Draw::House:
    case Draw::StoneHouse:
    case Draw::Barn:
    case Draw::Chapel: {
      int inset = o.draw == Draw::Barn ? 4 : 8;
      if (x >= inset && x < kObj - inset && y >= inset && y < kObj - inset) {
        alpha = 255;
        // A ridged roof: lit on the upper slope, shaded on the lower.
        bool upper = y < mid;
        colour = Shade(o.main, n + (upper ? 30 : -30));
        if (y == mid || y == mid - 1) colour = Shade(o.detail, n);
        if (o.draw == Draw::Chapel && x >= mid - 5 && x < mid + 5 && y >= inset && y < inset + 14)
          colour = Shade(o.detail, n + 20);  // the tower
        if (o.draw == Draw::StoneHouse && (x + y) % 7 == 0) colour = Shade(o.detail, n);
      }
      break;
    }
    case Draw::WallRuin:
      // Walls along the top and right sides of the tile.
      if (y < 6 || x >= kObj - 6) alpha = 255;
      if ((x + y) % 5 == 0) colour = Shade(o.detail, n);
      if (alpha && (ArtHash(x / 5, y / 5, seed + 7) & 7) == 0) alpha = 0;
      break;
    case Draw::Smoke: {
      // A billowing cloud over the whole tile, thinning out at its ragged rim.
      int dx = x - mid, dy = y - mid;
      int edge = mid * mid - (dx * dx + dy * dy) + (n - 128) * 4;
      if (edge > 0) alpha = std::min(230, edge / 3);
      if ((ArtHash(x / 4, y / 4, seed) & 3) == 0) colour = Shade(o.detail, n);
      break;
    }
  }
  if (damaged && alpha) {
    colour = Mix(colour, {40, 36, 32}, 110);  // scorched
    if (broken) alpha = 0;
  }
}

// ---- files ---------------------------------------------------------------------------------

// Colours are written raw; masks run-length encoded, since a mask is mostly long runs.
void Put(CArtOutput& out, const std::string& relative, const Image& image) {
  out.Put(relative, ArtEncodeTga(image.width, image.height, image.grey ? 1 : 3, image.pixels.data(), image.grey));
}

// A ground atlas's or an object picture's mask carries its grey in the alpha channel too: the
// terrain's upper layers and the flat objects are blended by their mask's alpha, and the
// drawing cannot turn a grey level into alpha.
void PutAlphaMask(CArtOutput& out, const std::string& relative, const Image& mask) {
  std::vector<uint8_t> rgba(mask.pixels.size() * 4);
  for (size_t i = 0; i < mask.pixels.size(); ++i)
    for (size_t c = 0; c < 4; ++c) rgba[i * 4 + c] = mask.pixels[i];
  out.Put(relative, ArtEncodeTga(mask.width, mask.height, 4, rgba.data(), true));
}

void TileSet(CArtOutput& out, const Look& k) {
  std::string folder = std::string("data/DATA/TILES/") + k.set + "/";
  Atlas ground = Ground(k);
  Put(out, folder + "TEX0.TGA", ground.colour);
  PutAlphaMask(out, folder + "TEX0_M.TGA", ground.mask);
  Atlas paths = Paths(k);
  Put(out, folder + "TEX1.TGA", paths.colour);
  PutAlphaMask(out, folder + "TEX1_M.TGA", paths.mask);
  Image craterMask(128, 128, true);
  Image craters = Craters(k, craterMask);
  Put(out, folder + "CRATERS.TGA", craters);
  Put(out, folder + "CRATERS_M.TGA", craterMask);
}

void Objects(CArtOutput& out) {
  uint32_t seed = 7000;
  for (const ObjectPicture& o : kObjects) {
    ++seed;
    std::string base = std::string("data/DATA/OBJECTS/") + o.set + "/" + o.name;
    for (int damaged = 0; damaged < 2; ++damaged) {
      Image colour(kObj, kObj, false), mask(kObj, kObj, true);
      for (int y = 0; y < kObj; ++y)
        for (int x = 0; x < kObj; ++x) {
          Rgb c;
          int alpha;
          ObjectPixel(o, x, y, damaged != 0, seed * 16, c, alpha);
          colour.Set(x, y, alpha ? c : Rgb{0, 0, 0});
          mask.SetGrey(x, y, alpha);
        }
      std::string suffix = damaged ? "_D" : "";
      Put(out, base + suffix + ".TGA", colour);
      PutAlphaMask(out, base + suffix + "_M.TGA", mask);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  if (!ArtParseArguments(argc, argv, "gen_world_textures", root, check)) return 2;
  CArtOutput out(root, check);
  TileSet(out, kTemperate);
  TileSet(out, kWinter);
  Objects(out);
  return out.Finish("gen_world_textures");
}
