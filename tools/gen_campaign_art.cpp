// Writes the pictures of the Aster Valley campaign of data/CAMPAIGNS/ASTERVALLEY:
//
//   BACKDROP.TGA                       the campaign view's background (256 square, as every
//                                      texture of data/): the valley at evening,
//                                      hills behind hills and the river through the fields
//   ICON.TGA                           the campaign's page in the campaign list: the valley
//                                      in a frame, an aster in its corner
//   DATA/UI/TEXTURES/CAMPAIGNICON.TGA  the aster alone, the campaign's icon in lists
//   SCENARIOS/<S>.TGA                  each mission's page: a sketch of its ground (the ford
//                                      and chapel of the Crossing, the trees and farm of the
//                                      Orchard, the contours of the Ridge at dusk)
//   data/DATA/UI/TEXTURES/<S>_MAP.TGA  the picture each mission's briefing shows: the same
//                                      ground with the Valdoran attacks drawn as blue arrows
//                                      and the Kessian positions and approaches in orange (a
//                                      briefing's pictures come from the game's UI textures)
//
// Pictures are drawn through tools/art/ArtImage in integer arithmetic with fixed seeds: every
// run writes the same bytes.
//
//   gen_campaign_art <repository root>           writes the files
//   gen_campaign_art <repository root> --check   exits 1 when a file differs from them
#include "tools/art/ArtImage.h"
#include "tools/art/ArtOutput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr TArtColour kSkyTop{58, 72, 118};
constexpr TArtColour kSkyLow{226, 160, 104};
constexpr TArtColour kFarHill{92, 96, 126};
constexpr TArtColour kNearHill{64, 104, 62};
constexpr TArtColour kField{118, 140, 70};
constexpr TArtColour kRiver{86, 128, 168};
constexpr TArtColour kPetal{168, 128, 214};
constexpr TArtColour kHeart{240, 196, 64};
constexpr TArtColour kInk{40, 36, 30};
constexpr TArtColour kPaper{214, 200, 160};
// The sides' colours of SIDES.TXT.
constexpr TArtColour kValdora{64, 96, 160};
constexpr TArtColour kKessia{160, 128, 48};

// Eight directions, 256 long: the aster's petals.
constexpr int kDirections[8][2] = {{256, 0}, {181, 181}, {0, 256}, {-181, 181}, {-256, 0}, {-181, -181}, {0, -256}, {181, -181}};

// A band of hills whose crest rises and falls through `peaks` (x, height) pairs across the width.
void Hills(CArtImage& image, const std::vector<TArtPoint>& crest, TArtColour colour) {
  std::vector<TArtPoint> shape = crest;
  shape.push_back({ArtSub(image.Width()), ArtSub(image.Height())});
  shape.push_back({0, ArtSub(image.Height())});
  image.Polygon(shape, colour);
}

CArtImage Valley(int size) {
  CArtImage image(size, size, kSkyTop);
  const int horizon = size * 9 / 16;
  for (int y = 0; y < horizon; ++y) image.Fill(0, y, size, y + 1, ArtMix(kSkyTop, kSkyLow, y * 256 / horizon));
  const auto at = [size](int x, int y) { return TArtPoint{ArtSub(x) * size / 64, ArtSub(y) * size / 64}; };
  Hills(image, {at(0, 30), at(10, 24), at(22, 28), at(34, 20), at(48, 27), at(64, 23)}, kFarHill);
  Hills(image, {at(0, 38), at(14, 33), at(28, 37), at(42, 31), at(54, 36), at(64, 33)}, kNearHill);
  image.Rect(0, ArtSub(size * 42 / 64), ArtSub(size), ArtSub(size), kField);
  image.Grain(0, size * 42 / 64, size, size, 64, 0xA57E2u, 18);
  // The river winds from the far hills to the front.
  const std::vector<TArtPoint> river = {at(30, 38), at(26, 44), at(33, 50), at(24, 57), at(28, 64)};
  for (std::size_t i = 1; i < river.size(); ++i) image.Line(river[i - 1], river[i], ArtSub(1 + size / 64), kRiver);
  image.Grain(0, 0, size, horizon, 32, 0x5C1u, 6);
  return image;
}

void Aster(CArtImage& image, int cx, int cy, int radius) {
  for (const auto& d : kDirections) {
    const std::int64_t px = ArtSub(cx) + ArtSub(d[0]) * radius * 11 / (256 * 16);
    const std::int64_t py = ArtSub(cy) + ArtSub(d[1]) * radius * 11 / (256 * 16);
    image.Ellipse(px, py, ArtSub(radius) * 5 / 16, ArtSub(radius) * 5 / 16, kPetal);
  }
  image.Ellipse(ArtSub(cx), ArtSub(cy), ArtSub(radius) * 5 / 16, ArtSub(radius) * 5 / 16, kHeart);
}

CArtImage CampaignIcon() {
  CArtImage image(64, 64);
  Aster(image, 32, 32, 28);
  return image;
}

CArtImage Icon() {
  CArtImage image(256, 256, kInk);
  image.Paste(Valley(240), 8, 8);
  Aster(image, 212, 212, 34);
  return image;
}

// A mission's sketch on paper: the ground first, then what `draw` adds.
template <class Draw>
CArtImage Sketch(Draw draw) {
  CArtImage image(256, 256, kPaper);
  image.Grain(0, 0, 256, 256, 64, 0x7A9Eu, 10);
  image.Rect(ArtSub(6), ArtSub(6), ArtSub(250), ArtSub(250), ArtMix(kPaper, kField, 96));
  draw(image);
  return image;
}

void Objective(CArtImage& image, int x, int y) {
  image.Ellipse(ArtSub(x), ArtSub(y), ArtSub(9), ArtSub(9), kInk);
  image.Ellipse(ArtSub(x), ArtSub(y), ArtSub(6), ArtSub(6), {196, 52, 40});
}

CArtImage Crossing() {
  return Sketch([](CArtImage& image) {
    image.Line({ArtSub(150), ArtSub(6)}, {ArtSub(120), ArtSub(250)}, ArtSub(16), kRiver);
    image.Rect(ArtSub(110), ArtSub(150), ArtSub(160), ArtSub(162), ArtMix(kRiver, kPaper, 128));  // the ford
    image.Rect(ArtSub(182), ArtSub(86), ArtSub(206), ArtSub(112), kInk);                          // the chapel
    image.Rect(ArtSub(150), ArtSub(196), ArtSub(170), ArtSub(214), kInk);                         // the mill
    Objective(image, 136, 156);
    Objective(image, 194, 99);
    Objective(image, 160, 205);
  });
}

CArtImage Orchard() {
  return Sketch([](CArtImage& image) {
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column)
        image.Ellipse(ArtSub(48 + column * 18), ArtSub(92 + row * 18), ArtSub(7), ArtSub(7), kNearHill);
    image.Rect(ArtSub(140), ArtSub(60), ArtSub(164), ArtSub(80), kInk);  // the farm
    image.Rect(ArtSub(6), ArtSub(176), ArtSub(250), ArtSub(186), ArtMix(kInk, kPaper, 160));  // the road
    Objective(image, 75, 119);
    Objective(image, 152, 70);
  });
}

CArtImage Ridge() {
  return Sketch([](CArtImage& image) {
    for (int ring = 0; ring < 4; ++ring) {
      const std::int64_t inset = ArtSub(26 + ring * 18);
      image.Ellipse(ArtSub(150), ArtSub(110), ArtSub(120) - inset, ArtSub(70) - inset / 2,
                    ArtMix(kPaper, kFarHill, 80 + ring * 40));
    }
    image.Rect(ArtSub(6), ArtSub(6), ArtSub(250), ArtSub(40), ArtMix(kSkyLow, kSkyTop, 140));  // dusk
    Objective(image, 150, 110);
    Objective(image, 60, 200);
    Objective(image, 210, 210);
  });
}

// An arrow from `from` to `to` (pixels), its head a triangle at `to`. The head's length stands
// along an octagonal estimate of the arrow's length, which keeps to integers.
void Arrow(CArtImage& image, TArtPoint from, TArtPoint to, TArtColour colour) {
  from = {ArtSub(from.x), ArtSub(from.y)};
  to = {ArtSub(to.x), ArtSub(to.y)};
  const std::int64_t dx = to.x - from.x;
  const std::int64_t dy = to.y - from.y;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  const std::int64_t length = (ax > ay ? ax + ay / 2 : ay + ax / 2) + 1;
  const std::int64_t head = ArtSub(18);
  const TArtPoint base{to.x - dx * head / length, to.y - dy * head / length};
  const std::int64_t sideX = -dy * head / (2 * length);
  const std::int64_t sideY = dx * head / (2 * length);
  image.Line(from, base, ArtSub(6), colour);
  image.Polygon({{base.x + sideX, base.y + sideY}, to, {base.x - sideX, base.y - sideY}}, colour);
}

// A position held: a small block of the side's colour.
void Held(CArtImage& image, int x, int y, TArtColour colour) {
  image.Rect(ArtSub(x - 9), ArtSub(y - 5), ArtSub(x + 9), ArtSub(y + 5), kInk);
  image.Rect(ArtSub(x - 7), ArtSub(y - 3), ArtSub(x + 7), ArtSub(y + 3), colour);
}

CArtImage CrossingMap() {
  CArtImage image = Crossing();
  Held(image, 200, 120, kKessia);
  Held(image, 178, 200, kKessia);
  Arrow(image, {28, 160}, {118, 156}, kValdora);
  Arrow(image, {40, 90}, {176, 98}, kValdora);
  Arrow(image, {40, 226}, {146, 208}, kValdora);
  Arrow(image, {244, 40}, {212, 84}, kKessia);  // the carriers down the valley road
  return image;
}

CArtImage OrchardMap() {
  CArtImage image = Orchard();
  Held(image, 75, 102, kValdora);
  Held(image, 152, 88, kValdora);
  Arrow(image, {8, 181}, {60, 181}, kValdora);  // the scout car's group up the road
  Arrow(image, {236, 120}, {100, 124}, kKessia);
  Arrow(image, {236, 40}, {172, 64}, kKessia);
  Arrow(image, {248, 181}, {178, 181}, kKessia);  // the heavy tank
  return image;
}

CArtImage RidgeMap() {
  CArtImage image = Ridge();
  Held(image, 150, 128, kKessia);
  Held(image, 204, 196, kKessia);
  Arrow(image, {20, 110}, {128, 110}, kValdora);
  Arrow(image, {14, 140}, {50, 188}, kValdora);
  Arrow(image, {26, 226}, {194, 216}, kValdora);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  if (!ArtParseArguments(argc, argv, "gen_campaign_art", root, check)) return 2;
  CArtOutput out(root, check);
  const std::string campaign = "data/CAMPAIGNS/ASTERVALLEY/";
  out.Put(campaign + "BACKDROP.TGA", Valley(256).Tga(false, true));
  out.Put(campaign + "ICON.TGA", Icon().Tga(false, true));
  out.Put(campaign + "DATA/UI/TEXTURES/CAMPAIGNICON.TGA", CampaignIcon().Tga(true, true));
  out.Put(campaign + "SCENARIOS/CROSSING.TGA", Crossing().Tga(false, true));
  out.Put(campaign + "SCENARIOS/ORCHARD.TGA", Orchard().Tga(false, true));
  out.Put(campaign + "SCENARIOS/RIDGE.TGA", Ridge().Tga(false, true));
  out.Put("data/DATA/UI/TEXTURES/CROSSING_MAP.TGA", CrossingMap().Tga(false, true));
  out.Put("data/DATA/UI/TEXTURES/ORCHARD_MAP.TGA", OrchardMap().Tga(false, true));
  out.Put("data/DATA/UI/TEXTURES/RIDGE_MAP.TGA", RidgeMap().Tga(false, true));
  return out.Finish("gen_campaign_art");
}
