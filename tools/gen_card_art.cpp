// Writes the pictures of the card screen and of the campaign's region map:
//
//   data/CORE/CARDS/ICON<n>.TGA          the card-type buttons (64 square): a coloured badge
//                                        with n + 1 pips
//   data/CORE/CARDS/TYPE<n>.TGA          each type's large picture (256 square): a card in a
//                                        frame, the type's colour and pips
//   data/DATA/UI/TEXTURES/REGIONMAP.TGA  the region map (256 square): alpha is the region of the
//                                        pixel (0 the sea, 1 to 7 the provinces round seven
//                                        seats), red the shading of the ground, green how much
//                                        of the selection colour shows (borders most)
//
// Everything is integer arithmetic with fixed seats and noise: every run writes the same bytes.
//
//   gen_card_art <repository root>           writes the files
//   gen_card_art <repository root> --check   exits 1 when a file differs from them
#include "tools/art/ArtImage.h"
#include "tools/art/ArtOutput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kCardTypes = 3;
constexpr TArtColour kTypeColours[kCardTypes] = {{196, 64, 48}, {64, 132, 196}, {88, 168, 72}};
constexpr TArtColour kInk{36, 32, 28};
constexpr TArtColour kPaper{222, 208, 172};

constexpr int kMapWidth = 256;
constexpr int kMapHeight = 256;
// Province seats (x, y); the sea lies beyond the coast.
constexpr int kSeats[][2] = {{52, 64}, {120, 48}, {196, 80}, {72, 160}, {140, 139}, {208, 187}, {120, 219}};
constexpr int kProvinces = static_cast<int>(sizeof kSeats / sizeof kSeats[0]);

std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

CArtImage Icon(int type) {
  CArtImage image(64, 64, {24, 24, 28, 255});
  image.Ellipse(ArtSub(32), ArtSub(28), ArtSub(22), ArtSub(22), kTypeColours[type]);
  image.Ellipse(ArtSub(32), ArtSub(28), ArtSub(14), ArtSub(14), ArtShade(kTypeColours[type], 48));
  for (int pip = 0; pip <= type; ++pip) {
    const int x = 32 + (pip * 2 - type) * 7;
    image.Ellipse(ArtSub(x), ArtSub(56), ArtSub(3), ArtSub(3), kPaper);
  }
  return image;
}

CArtImage Card(int type) {
  CArtImage image(256, 256, {0, 0, 0, 0});
  image.Rect(ArtSub(40), ArtSub(8), ArtSub(216), ArtSub(248), kInk);
  image.Rect(ArtSub(46), ArtSub(14), ArtSub(210), ArtSub(242), kPaper);
  image.Grain(46, 14, 210, 242, 32, 0xCA4D5u + static_cast<std::uint32_t>(type), 10);
  image.Rect(ArtSub(58), ArtSub(26), ArtSub(198), ArtSub(150), kTypeColours[type]);
  image.Ellipse(ArtSub(128), ArtSub(88), ArtSub(44), ArtSub(44), ArtShade(kTypeColours[type], 56));
  for (int pip = 0; pip <= type; ++pip) {
    const int x = 128 + (pip * 2 - type) * 22;
    image.Ellipse(ArtSub(x), ArtSub(196), ArtSub(10), ArtSub(10), kInk);
  }
  return image;
}

// The province of a point, or 0 for the sea (far from every seat, or off the coast's wobble).
int Province(int x, int y) {
  int best = 0;
  std::int64_t bestDistance = 0;
  for (int i = 0; i < kProvinces; ++i) {
    const std::int64_t dx = x - kSeats[i][0], dy = y - kSeats[i][1];
    const std::int64_t distance = dx * dx + dy * dy;
    if (best == 0 || distance < bestDistance) {
      best = i + 1;
      bestDistance = distance;
    }
  }
  const int coast = 14 + static_cast<int>(Hash(static_cast<std::uint32_t>(x / 8), static_cast<std::uint32_t>(y / 8)) % 6);
  const bool nearEdge = x < coast || y < coast || x >= kMapWidth - coast || y >= kMapHeight - coast;
  return nearEdge || bestDistance > 72 * 72 ? 0 : best;
}

CArtImage RegionMap() {
  std::vector<int> provinces(static_cast<std::size_t>(kMapWidth) * kMapHeight);
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) provinces[static_cast<std::size_t>(y) * kMapWidth + x] = Province(x, y);
  }
  const auto at = [&](int x, int y) {
    x = x < 0 ? 0 : x >= kMapWidth ? kMapWidth - 1 : x;
    y = y < 0 ? 0 : y >= kMapHeight ? kMapHeight - 1 : y;
    return provinces[static_cast<std::size_t>(y) * kMapWidth + x];
  };
  CArtImage image(kMapWidth, kMapHeight);
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const int province = at(x, y);
      const bool border = at(x - 1, y) != province || at(x + 1, y) != province || at(x, y - 1) != province ||
                          at(x, y + 1) != province;
      const int noise = static_cast<int>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 40);
      const int shade = border ? 96 : 196 + noise;
      const int weight = border ? 255 : 88;
      image.Set(x, y, TArtColour{shade, weight, 0, province});
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  if (!ArtParseArguments(argc, argv, "gen_card_art", root, check)) return 2;
  CArtOutput out(root, check);
  for (int type = 0; type < kCardTypes; ++type) {
    out.Put("data/CORE/CARDS/ICON" + std::to_string(type) + ".TGA", Icon(type).Tga(true, true));
    out.Put("data/CORE/CARDS/TYPE" + std::to_string(type) + ".TGA", Card(type).Tga(true, true));
  }
  out.Put("data/DATA/UI/TEXTURES/REGIONMAP.TGA", RegionMap().Tga(true, true));
  return out.Finish("gen_card_art");
}
