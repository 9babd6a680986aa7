// Writes the battle's markers, animations, effect pages, icons and interface pictures of data/:
//
//   DATA/UI/3D/QUESTION_MARK.S3F, AI_POINT.S3F   the editor's and the set-up's marker models,
//                                                 with MARKER3D.TGA beside them
//   CORE/ANIM/<NAME>.S3F                          the battle animations played by name:
//                                                 EXPLOSION (with EXPLOSION.FXF), SMOKE_SCREEN,
//                                                 OBJFLAG0/1/2, MAPPIN_MARKER and $FLASH, with
//                                                 their textures beside them
//   FXTEXTUREPAGE.DDS, ALPHATEXTUREPAGE.DDS       the particle pages of CORE/EXPLOSIONS.FXF,
//                                                 4 x 4 cells, where the texture cache looks
//                                                 for a bare name
//   DATA/WATER256.DDS                             the water's reflection cube
//   DATA/BATTLE/TEXTURES/REFLECTION(_M).TGA       the water's sky and its mask
//   DATA/GFX/SNOW.TGA                             a falling-snow layer
//   DATA/UI/TEXTURES/...                          the battle screen's tile marks, tracers and
//                                                 reaction display, frames, buttons, stars
//                                                 (an achievement's announcement's among them),
//                                                 the loading cursor, the scenario title
//                                                 screen's box (TEXT_WINDOW.DDS), unit icon
//                                                 sheets, the squads' icons and slots, order
//                                                 icons, the barrage card's icon, side icons and
//                                                 the sides' heads
//   DATA/UI/MOUSE/MOUSE.TGA                       the pointer
//   DATA/OBJECTS/STRUCTURES/                      a stone wall, a hedge and a farmhouse as
//                                                 models, their texture with its _M, _D and
//                                                 _D_M beside it, and their OBJECTS.TXT
//
// Models are written through tools/art/ArtModel (S3F text), pictures through
// tools/art/ArtImage. Everything is integer arithmetic with fixed seeds: every run writes the
// same bytes.
//
//   gen_battle_art <repository root>           writes the files
//   gen_battle_art <repository root> --check   exits 1 when a file differs from them
#include "platform/gfx/GfxDdsWriter.h"
#include "tools/art/ArtImage.h"
#include "tools/art/ArtModel.h"
#include "tools/art/ArtNoise.h"
#include "tools/art/ArtOutput.h"

#include <string>
#include <vector>

namespace {

const TArtColour kValdoraBlue = {64, 96, 160, 255};
const TArtColour kKessiaOchre = {160, 128, 48, 255};
const TArtColour kNeutral = {200, 200, 196, 255};
const TArtColour kInk = {24, 24, 28, 255};
const TArtColour kClear = {0, 0, 0, 0};

// ---- shared drawing ------------------------------------------------------------------------

// A soft round spot: alpha (and, for `glow`, brightness) falls from the middle to the rim.
void Spot(CArtImage& image, int cx, int cy, int radius, TArtColour c, bool glow) {
  const int r2 = radius * radius;
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 >= r2) continue;
      const int fall = 255 - 255 * d2 / r2;  // 255 in the middle, 0 at the rim
      TArtColour p = c;
      p.a = c.a * fall / 255;
      if (glow) p = {c.r * fall / 255, c.g * fall / 255, c.b * fall / 255, p.a};
      image.Blend(x, y, p);
    }
}

// A puff of smoke: a spot whose edge is broken by noise.
void Puff(CArtImage& image, int x0, int y0, int size, TArtColour c, std::uint32_t seed) {
  const int half = size / 2, r2 = half * half;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int d2 = (x - half) * (x - half) + (y - half) * (y - half);
      const int noise = ArtFractal(x, y, size, seed);
      const int fall = (255 - 255 * d2 / r2 - (255 - noise) / 2) * 2;
      if (fall <= 0) continue;
      TArtColour p = ArtShade(c, (noise - 128) / 4);
      p.a = c.a * (fall > 255 ? 255 : fall) / 255;
      image.Set(x0 + x, y0 + y, p);
    }
}

// A frame of `size`: a border of `edge` pixels in `rim` around `fill`; nine-part frames are cut
// from it in thirds.
CArtImage Frame(int size, int edge, TArtColour rim, TArtColour fill) {
  CArtImage image(size, size, rim);
  image.Fill(1, 1, size - 1, size - 1, ArtShade(rim, 40));
  image.Fill(edge, edge, size - edge, size - edge, fill);
  return image;
}

// A button in four states (normal, highlighted, pressed, disabled) as a 2 x 2 atlas, each cell
// a rounded plate with the sign drawn by `sign` at the cell's offset.
template <class Sign>
CArtImage ButtonAtlas(int size, bool round, TArtColour plate, Sign sign) {
  CArtImage image(size, size);
  const int cell = size / 2;
  const int shades[4] = {0, 36, -30, 0};
  for (int state = 0; state < 4; ++state) {
    const int x = (state % 2) * cell, y = (state / 2) * cell;
    TArtColour c = ArtShade(plate, shades[state]);
    if (state == 3) c = ArtMix(c, {110, 110, 110, 200}, 190);
    const std::int64_t m = ArtSub(2);
    if (round) {
      image.Ellipse(ArtSub(x + cell / 2), ArtSub(y + cell / 2), ArtSub(cell / 2) - m, ArtSub(cell / 2) - m, ArtShade(c, -50));
      image.Ellipse(ArtSub(x + cell / 2), ArtSub(y + cell / 2), ArtSub(cell / 2) - 3 * m, ArtSub(cell / 2) - 3 * m, c);
    } else {
      image.Rect(ArtSub(x) + m, ArtSub(y) + m, ArtSub(x + cell) - m, ArtSub(y + cell) - m, ArtShade(c, -50));
      image.Rect(ArtSub(x) + 2 * m, ArtSub(y) + 2 * m, ArtSub(x + cell) - 2 * m, ArtSub(y + cell) - 2 * m, c);
    }
    sign(image, x, y, cell, state == 3 ? TArtColour{150, 150, 150, 255} : TArtColour{240, 236, 220, 255});
  }
  return image;
}

// A five-pointed star filling a cell.
void Star(CArtImage& image, int x, int y, int cell, TArtColour c) {
  std::vector<TArtPoint> points;
  for (int i = 0; i < 10; ++i) {
    const std::int64_t r = i % 2 == 0 ? ArtSub(cell) * 45 / 100 : ArtSub(cell) * 18 / 100;
    const std::int64_t angle = 2700 + 360 * i;  // tenths of a degree, the first point up
    points.push_back({ArtSub(x) + ArtSub(cell) / 2 + r * ArtCos(angle) / 10000,
                      ArtSub(y) + ArtSub(cell) / 2 + r * ArtSin(angle) / 10000});
  }
  image.Polygon(points, c);
}

// ---- markers and battle animations ---------------------------------------------------------

// The marker texture shared by the 3D markers and animations: a 64 x 64 grid of 4 x 4
// swatches of 16 pixels; models take colours from a swatch's middle.
enum MarkerSwatch { POLE, VALDORA, KESSIA, NEUTRAL, GOLD, RED, WHITE, DARK, FIRE_CORE, FIRE_EDGE, GREEN, STEEL };

TArtUv MarkerUv(MarkerSwatch s) {
  const int col = s % 4, row = s / 4;
  auto at = [](int pixels) { return std::int64_t{pixels} * 10000 / 64; };
  return {at(col * 16 + 4), at(row * 16 + 4), at(col * 16 + 12), at(row * 16 + 12)};
}

CArtImage MarkerTexture() {
  static const TArtColour kSwatches[12] = {{90, 70, 50, 255},   kValdoraBlue,       kKessiaOchre,     kNeutral,
                                           {230, 190, 60, 255}, {200, 40, 30, 255}, {240, 240, 236, 255}, {40, 40, 44, 255},
                                           {255, 230, 150, 255}, {230, 110, 30, 255}, {60, 170, 70, 255}, {140, 144, 150, 255}};
  CArtImage image(64, 64, {128, 128, 128, 255});
  for (int s = 0; s < 12; ++s) image.Fill((s % 4) * 16, (s / 4) * 16, (s % 4) * 16 + 16, (s / 4) * 16 + 16, kSwatches[s]);
  image.Grain(0, 0, 64, 64, 32, 4401, 6);
  return image;
}

// A quad standing in the x-z plane, facing -y and +y both (two faces), centred on `at`.
void Card(CArtModel& m, int object, TArtVec at, std::int64_t half, const TArtUv& uv, std::int64_t turn = 0) {
  const TArtTransform place = ArtThen(ArtRotateZ(turn), ArtTranslate(at.x, at.y, at.z));
  auto p = [&](std::int64_t x, std::int64_t z) { return ArtApply(place, {x, 0, z}); };
  m.Quad(object, p(-half, -half), p(half, -half), p(half, half), p(-half, half), uv);
  m.Quad(object, p(half, -half), p(-half, -half), p(-half, half), p(half, half), uv);
}

// Three cards crossed about the vertical, so that the shape reads from every side.
void CrossedCards(CArtModel& m, int object, TArtVec at, std::int64_t half, const TArtUv& uv) {
  for (int i = 0; i < 3; ++i) Card(m, object, at, half, uv, 600 * i);
}

// The question mark over an unset place: a hook, a stem and a dot of boxes, turning slowly.
std::string QuestionMark() {
  constexpr int kFrames = 32;
  CArtModel m(kFrames);
  m.AddMaterial("MARKER", "MARKER3D.TGA");
  const int mark = m.AddObject("MARK", -1, "MARKER");
  const TArtUv gold = MarkerUv(GOLD);
  m.Box(mark, {-400, -400, 0}, {400, 400, 800}, gold);          // the dot
  m.Box(mark, {-400, -400, 1400}, {400, 400, 3200}, gold);      // the stem
  m.Box(mark, {-400, -400, 3200}, {2000, 400, 4000}, gold);     // the hook's lower bar
  m.Box(mark, {1200, -400, 4000}, {2000, 400, 5600}, gold);     // its right side
  m.Box(mark, {-1600, -400, 5600}, {2000, 400, 6400}, gold);    // its top
  m.Box(mark, {-1600, -400, 4800}, {-800, 400, 5600}, gold);    // its left tip
  for (int f = 0; f < kFrames; ++f) m.SetLocal(mark, f, ArtThen(ArtRotateZ(3600 * f / kFrames), ArtTranslate(0, 0, 6000)));
  return m.Text();
}

// The computer's points: a post with a green diamond on top. The battle sinks the model six
// units into the ground, so the post's first six units stand below it: what shows is a post
// one and a half men tall under a diamond as wide as a man is tall, to be found on a whole map.
std::string AiPoint() {
  CArtModel m(1);
  m.AddMaterial("MARKER", "MARKER3D.TGA");
  const int post = m.AddObject("POST", -1, "MARKER");
  m.Box(post, {-250, -250, 0}, {250, 250, 14000}, MarkerUv(POLE));
  const TArtTransform diamond = ArtThen(ArtRotateY(450), ArtTranslate(0, 0, 16500));
  m.Box(post, {-2000, -400, -2000}, {2000, 400, 2000}, MarkerUv(GREEN), &diamond);
  return m.Text();
}

// An objective's flag: a pole and a cloth of four strips that wave, in a side's colour (2:
// nobody's). The cloth flies along y, across the battle's first view (which looks along x), so
// that it shows its face rather than its edge.
std::string ObjectiveFlag(int side) {
  constexpr int kFrames = 24;
  const MarkerSwatch colour = side == 0 ? VALDORA : side == 1 ? KESSIA : NEUTRAL;
  CArtModel m(kFrames);
  m.AddMaterial("MARKER", "MARKER3D.TGA");
  const int pole = m.AddObject("POLE", -1, "MARKER");
  m.Box(pole, {-150, -150, 0}, {150, 150, 14000}, MarkerUv(POLE));
  m.Box(pole, {-300, -300, 14000}, {300, 300, 14500}, MarkerUv(GOLD));
  int parent = pole;
  std::vector<int> strips;
  for (int i = 0; i < 4; ++i) {
    const int strip = m.AddObject("CLOTH" + std::to_string(i), parent, "MARKER");
    m.Quad(strip, {0, 0, -3600}, {0, 1600, -3600}, {0, 1600, 0}, {0, 0, 0}, MarkerUv(colour));
    m.Quad(strip, {0, 1600, -3600}, {0, 0, -3600}, {0, 0, 0}, {0, 1600, 0}, MarkerUv(colour));
    strips.push_back(strip);
    parent = strip;
  }
  for (int f = 0; f < kFrames; ++f) {
    for (int i = 0; i < 4; ++i) {
      // Each strip turns a little against the one before it, the wave running outwards.
      const std::int64_t swing = 120 * ArtSin(3600LL * f / kFrames - 900 * i) / 10000;
      const TArtTransform at = i == 0 ? ArtTranslate(0, 150, 13800) : ArtTranslate(0, 1600, 0);
      m.SetLocal(strips[static_cast<std::size_t>(i)], f, ArtThen(ArtRotateZ(swing), at));
    }
  }
  return m.Text();
}

// The map pin a script places: a pin head over a needle, bobbing.
std::string MapPin() {
  constexpr int kFrames = 24;
  CArtModel m(kFrames);
  m.AddMaterial("MARKER", "MARKER3D.TGA");
  const int pin = m.AddObject("PIN", -1, "MARKER");
  m.Box(pin, {-120, -120, 0}, {120, 120, 5000}, MarkerUv(STEEL));
  m.Prism(pin, {0, 0, 5000}, 1100, 1800, 8, MarkerUv(RED));
  for (int f = 0; f < kFrames; ++f) m.SetLocal(pin, f, ArtTranslate(0, 0, 400 + 400 * ArtSin(3600LL * f / kFrames) / 10000));
  return m.Text();
}

// The explosion: a fireball of crossed cards that swells and fades into its smoke, and a ring
// of debris thrown out. Its particles come from EXPLOSION.FXF.
std::string Explosion() {
  constexpr int kFrames = 30;
  CArtModel m(kFrames);
  m.AddMaterial("FIRE", "FIREBALL.TGA");
  m.AddMaterial("SMOKE", "SMOKE.TGA");
  m.AddMaterial("MARKER", "MARKER3D.TGA");
  const int fire = m.AddObject("FIREBALL", -1, "FIRE");
  CrossedCards(m, fire, {0, 0, 0}, 5000, {0, 0, 10000, 10000});
  const int smoke = m.AddObject("SMOKE", -1, "SMOKE");
  CrossedCards(m, smoke, {0, 0, 0}, 6000, {0, 0, 10000, 10000});
  const int debris = m.AddObject("DEBRIS", -1, "MARKER");
  for (int i = 0; i < 6; ++i) {
    const TArtTransform at = ArtRotateZ(600 * i);
    m.Box(debris, {-250, 1000, -250}, {250, 1500, 250}, MarkerUv(DARK), &at);
  }
  for (int f = 0; f < kFrames; ++f) {
    // The fireball grows for 8 frames and shrinks away by 16; the smoke rises and spreads.
    const std::int64_t fireScale = f < 8 ? 300 + 700 * f / 8 : f < 16 ? 1000 - 990 * (f - 8) / 8 : 10;
    const std::int64_t smokeScale = f < 4 ? 10 : 400 + 800 * (f - 4) / (kFrames - 4);
    m.SetLocal(fire, f, ArtThen(ArtScale(fireScale), ArtTranslate(0, 0, 3000 + 150 * f)));
    m.SetLocal(smoke, f, ArtThen(ArtScale(smokeScale), ArtTranslate(0, 0, 4000 + 400 * f)));
    const std::int64_t up = 900 * f - 45 * f * f;  // thrown up and falling back
    m.SetLocal(debris, f, ArtThen(ArtScale(f < 20 ? 1000 + 200 * f : 10), ArtTranslate(0, 0, up > 0 ? up : 0)));
  }
  return m.Text();
}

// The explosion's own particles, loaded into a later slot of the manager: a flash, sparks and a
// dark cloud. Page cells are those of the core pages.
const char kExplosionFxf[] =
    "// The explosion animation's particles: a flash, sparks thrown up and a dark cloud. Page\n"
    "// cells are those of FXTEXTUREPAGE.DDS and ALPHATEXTUREPAGE.DDS. Written by\n"
    "// tools/gen_battle_art.\n"
    "\n"
    "[EXP_FLASH]\n"
    "SizeBase 40\nSizeRand 10\nSizeDelta 0.8\nLifeBase 5\nLifeRand 2\n"
    "RBase 255\nGBase 210\nBBase 120\nGFadeBase -16\nBFadeBase -24\nTexBase 0\nEmission 1\n"
    "\n"
    "[EXP_SPARKS]\n"
    "VelBase 0, 2.5, 0\nVelRand 4, 2, 4\nGravity -0.1\nSizeBase 3\nSizeDelta 0.96\nLifeBase 20\nLifeRand 10\n"
    "RBase 255\nGBase 190\nBBase 70\nGFadeBase -5\nBFadeBase -3\nTexBase 1\nTexRand 1\nEmission 6\n"
    "EmissionArea 6, 4, 6\n"
    "\n"
    "[EXP_CLOUD]\n"
    "Type 1\nVelBase 0, 0.5, 0\nVelRand 0.4, 0.2, 0.4\nSizeBase 16\nSizeRand 8\nSizeDelta 1.025\n"
    "LifeBase 80\nLifeRand 30\nRBase 60\nGBase 56\nBBase 52\nABase 200\nARand 30\nAFadeBase -2\n"
    "TexBase 8\nTexRand 3\nEmission 0.5\nEmissionArea 14, 4, 14\n"
    "\n"
    "[$EXP_BLAST]\n"
    "PARTICLE EXP_FLASH\n"
    "PARTICLE EXP_SPARKS\n"
    "\n"
    "[$EXP_SMOKE]\n"
    "PARTICLE EXP_CLOUD\n"
    "\n"
    "[%EXPLOSION]\n"
    "LOOPS false\n"
    "MAXTIME 3\n"
    "EMITTER EXP_BLAST\n"
    "EMITTER EXP_SMOKE\n"
    "EXP_BLAST0> 0\n"
    "EXP_BLAST0< 0.2\n"
    "EXP_SMOKE0> 0.1\n"
    "EXP_SMOKE0< 2.5\n";

// A smoke screen: a bank of puffs that billows up and thins out.
std::string SmokeScreen() {
  constexpr int kFrames = 48;
  CArtModel m(kFrames);
  m.AddMaterial("SMOKE", "SMOKE.TGA");
  std::vector<int> puffs;
  const TArtVec spots[5] = {{0, 0, 0}, {-6000, 2000, 0}, {6000, -2000, 0}, {-2500, -5000, 0}, {3000, 5000, 0}};
  for (int i = 0; i < 5; ++i) {
    const int puff = m.AddObject("PUFF" + std::to_string(i), -1, "SMOKE");
    CrossedCards(m, puff, {0, 0, 0}, 6000, {0, 0, 10000, 10000});
    puffs.push_back(puff);
  }
  for (int f = 0; f < kFrames; ++f)
    for (int i = 0; i < 5; ++i) {
      // Each puff starts a little later than the one before and swells to full size.
      const int t = f - 3 * i;
      const std::int64_t scale = t < 0 ? 10 : t < 24 ? 200 + 800 * t / 24 : 1000 + 4 * (t - 24);
      const TArtVec at = spots[i];
      m.SetLocal(puffs[static_cast<std::size_t>(i)], f,
                 ArtThen(ArtScale(scale), ArtTranslate(at.x, at.y, 5000 + 60 * (t > 0 ? t : 0))));
    }
  return m.Text();
}

// A muzzle flash: one card across the barrel's line, shown for a moment. Its file name begins
// with "$".
std::string Flash() {
  constexpr int kFrames = 4;
  CArtModel m(kFrames);
  m.AddMaterial("FIRE", "FIREBALL.TGA");
  const int flash = m.AddObject("FLASH", -1, "FIRE");
  CrossedCards(m, flash, {0, 0, 0}, 1500, {0, 0, 10000, 10000});
  for (int f = 0; f < kFrames; ++f) m.SetLocal(flash, f, ArtThen(ArtScale(1000 - 220 * f), ArtTranslate(0, 0, 2000)));
  return m.Text();
}

CArtImage Fireball() {
  CArtImage image(64, 64, kClear);
  Spot(image, 32, 32, 31, {230, 100, 30, 200}, false);
  Spot(image, 32, 32, 22, {255, 200, 90, 230}, false);
  Spot(image, 32, 32, 12, {255, 250, 210, 255}, false);
  return image;
}

CArtImage SmokeTexture() {
  CArtImage image(64, 64, kClear);
  Puff(image, 0, 0, 64, {110, 108, 104, 220}, 5303);
  return image;
}

// ---- particle pages ------------------------------------------------------------------------

// The additive page (TEX0), 4 x 4 cells of 32: 0 a flash, 1-2 sparks, 3 a streak, the rest
// glows of other sizes. Black is "nothing" on an additive page.
CArtImage AdditivePage() {
  CArtImage image(128, 128, {0, 0, 0, 255});
  auto cell = [](int i, int& x, int& y) { x = (i % 4) * 32, y = (i / 4) * 32; };
  for (int i = 0; i < 16; ++i) {
    int x, y;
    cell(i, x, y);
    switch (i) {
      case 0: Spot(image, x + 16, y + 16, 15, {255, 240, 200, 255}, true); break;
      case 1: Spot(image, x + 16, y + 16, 6, {255, 230, 160, 255}, true); break;
      case 2: Spot(image, x + 16, y + 16, 4, {255, 255, 230, 255}, true); break;
      case 3: image.Line({ArtSub(x + 16), ArtSub(y + 3)}, {ArtSub(x + 16), ArtSub(y + 29)}, ArtSub(3), {255, 220, 150, 255}); break;
      default: Spot(image, x + 16, y + 16, 6 + i % 10, {255, 200 + (i * 7) % 55, 120 + (i * 13) % 100, 255}, true); break;
    }
  }
  return image;
}

// The alpha page (TEX1), 4 x 4 cells of 32: 4-7 chunks of debris, 8-11 smoke puffs, 12-15
// dust; 0-3 soft round spots.
CArtImage AlphaPage() {
  CArtImage image(128, 128, kClear);
  for (int i = 0; i < 16; ++i) {
    const int x = (i % 4) * 32, y = (i / 4) * 32;
    if (i < 4) {
      Spot(image, x + 16, y + 16, 14, {255, 255, 255, 255}, false);
    } else if (i < 8) {
      std::vector<TArtPoint> rock;
      for (int k = 0; k < 6; ++k) {
        const std::int64_t r = ArtSub(6 + static_cast<int>(ArtHash(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k), 61) % 6));
        rock.push_back({ArtSub(x + 16) + r * ArtCos(600 * k) / 10000, ArtSub(y + 16) + r * ArtSin(600 * k) / 10000});
      }
      image.Polygon(rock, {120, 110, 100, 255});
    } else {
      Puff(image, x, y, 32, i < 12 ? TArtColour{255, 255, 255, 230} : TArtColour{220, 200, 170, 200}, 7000 + static_cast<std::uint32_t>(i));
    }
  }
  return image;
}

// The water's cube: sky above, the horizon's haze around, dark water below.
std::vector<std::uint8_t> WaterCube() {
  constexpr int kSide = 64;
  GfxDdsImage cube;
  cube.width = cube.height = kSide;
  cube.faces = 6;
  const TArtColour sky = {120, 160, 210, 255}, haze = {200, 214, 224, 255}, deep = {30, 50, 60, 255};
  for (int face = 0; face < 6; ++face) {
    CArtImage image(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        TArtColour c;
        if (face == 2) {
          c = sky;  // +Y: up
        } else if (face == 3) {
          c = deep;
        } else {
          c = y < kSide / 2 ? ArtMix(sky, haze, y * 256 / (kSide / 2)) : ArtMix(haze, deep, (y - kSide / 2) * 256 / (kSide / 2));
        }
        image.Set(x, y, c);
      }
    if (face == 2) image.Grain(0, 0, kSide, kSide, kSide, 9100, 14);
    const std::vector<std::uint8_t> bgra = image.Bgra();
    cube.pixels.insert(cube.pixels.end(), bgra.begin(), bgra.end());
  }
  std::vector<std::uint8_t> file;
  GfxWriteDds(cube, D3DFMT_R8G8B8, 0, file);
  return file;
}

CArtImage Reflection() {
  CArtImage image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int cloud = ArtFractal(x, y, 128, 9200);
      image.Set(x, y, ArtMix({110, 150, 200, 255}, {236, 240, 244, 255}, cloud > 140 ? (cloud - 140) * 2 : 0));
    }
  return image;
}

CArtImage ReflectionMask() {
  CArtImage image(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int v = 96 + ArtFractal(x, y, 64, 9300) / 2;
      image.Set(x, y, {v, v, v, 255});
    }
  return image;
}

CArtImage Snow() {
  CArtImage image(128, 128, kClear);
  for (int i = 0; i < 90; ++i) {
    const std::uint32_t h = ArtHash(static_cast<std::uint32_t>(i), 0, 9400);
    const int x = static_cast<int>(h % 124) + 2, y = static_cast<int>((h >> 8) % 124) + 2;
    Spot(image, x, y, 1 + static_cast<int>((h >> 16) % 3), {255, 255, 255, 230}, false);
  }
  return image;
}

// ---- the battle screen's interface ---------------------------------------------------------

// A tile mark, 64 x 64: a rim of `rim` around a faint fill of the same colour.
CArtImage TileMark(TArtColour colour, int rim, int fillAlpha) {
  CArtImage image(64, 64, {colour.r, colour.g, colour.b, fillAlpha});
  TArtColour edge = colour;
  image.Fill(0, 0, 64, rim, edge);
  image.Fill(0, 64 - rim, 64, 64, edge);
  image.Fill(0, 0, rim, 64, edge);
  image.Fill(64 - rim, 0, 64, 64, edge);
  return image;
}

struct TUiPicture {
  const char* path;
  CArtImage (*draw)();
};

CArtImage EdgeShow() { return TileMark({255, 255, 255, 160}, 4, 0); }
CArtImage Tile0() { return TileMark({255, 255, 255, 200}, 2, 24); }
CArtImage TileBad0() { return TileMark({220, 40, 30, 220}, 3, 60); }
CArtImage TileShow0() { return TileMark({250, 220, 90, 220}, 3, 40); }
CArtImage EdGrid() { return TileMark({255, 255, 255, 90}, 1, 0); }
CArtImage UnitMove0() { return TileMark({90, 200, 90, 220}, 3, 50); }
CArtImage SelectTile() {
  CArtImage image = TileMark({255, 240, 120, 255}, 2, 0);
  image.Rect(ArtSub(8), ArtSub(8), ArtSub(56), ArtSub(56), {255, 240, 120, 60});
  return image;
}
CArtImage ActionSelect() {
  CArtImage image(64, 64, kClear);
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(30), ArtSub(30), {255, 220, 80, 230});
  // A ring: the inside cut out again.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 24 * 24) image.Set(x, y, kClear);
  return image;
}
CArtImage Waypoint() {
  CArtImage image(64, 64, kClear);
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(12), ArtSub(12), {90, 220, 255, 240});
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(6), ArtSub(6), {255, 255, 255, 255});
  return image;
}
// The border runs along v: the left edge's tiles take it unturned, the others turned a quarter
// at a time, and the corner's two arms meet it.
CArtImage Border() {
  CArtImage image(64, 64, kClear);
  image.Fill(28, 0, 36, 64, {240, 200, 60, 220});
  image.Fill(31, 0, 33, 64, {255, 240, 160, 255});
  return image;
}
CArtImage BorderCorner() {
  CArtImage image(64, 64, kClear);
  image.Fill(28, 28, 64, 36, {240, 200, 60, 220});
  image.Fill(28, 28, 36, 64, {240, 200, 60, 220});
  return image;
}
CArtImage DeployTile0() { return TileMark(kValdoraBlue, 3, 70); }
CArtImage DeployTile1() { return TileMark(kKessiaOchre, 3, 70); }
CArtImage ForceTile0() { return TileMark(ArtShade(kValdoraBlue, 50), 2, 40); }
CArtImage ForceTile1() { return TileMark(ArtShade(kKessiaOchre, 50), 2, 40); }
CArtImage NonFix0() {
  CArtImage image = TileMark(kValdoraBlue, 2, 30);
  image.Line({ArtSub(8), ArtSub(8)}, {ArtSub(56), ArtSub(56)}, ArtSub(4), kValdoraBlue);
  return image;
}
CArtImage NonFix1() {
  CArtImage image = TileMark(kKessiaOchre, 2, 30);
  image.Line({ArtSub(8), ArtSub(8)}, {ArtSub(56), ArtSub(56)}, ArtSub(4), kKessiaOchre);
  return image;
}
CArtImage NonFixOff() {
  CArtImage image = TileMark({140, 140, 140, 200}, 2, 20);
  image.Line({ArtSub(56), ArtSub(8)}, {ArtSub(8), ArtSub(56)}, ArtSub(4), {140, 140, 140, 200});
  return image;
}
CArtImage Coop() {
  CArtImage image = TileMark({120, 220, 200, 220}, 3, 50);
  image.Ellipse(ArtSub(24), ArtSub(32), ArtSub(9), ArtSub(9), {120, 220, 200, 230});
  image.Ellipse(ArtSub(40), ArtSub(32), ArtSub(9), ArtSub(9), {120, 220, 200, 230});
  return image;
}

// The battle screen's own textures, as the display loads them at start.
const TUiPicture kBattleScreen[] = {
    {"DATA/UI/TEXTURES/EDGESHOW.TGA", EdgeShow},
    {"DATA/UI/TEXTURES/BATTLE/TILE0.TGA", Tile0},
    {"DATA/UI/TEXTURES/BATTLE/TILEBAD0.TGA", TileBad0},
    {"DATA/UI/TEXTURES/BATTLE/TILESHOW0.TGA", TileShow0},
    {"DATA/UI/TEXTURES/BATTLE/EDGRID.TGA", EdGrid},
    {"DATA/UI/TEXTURES/BATTLE/UNITMOVE0.TGA", UnitMove0},
    {"DATA/UI/TEXTURES/BATTLE/SELECTTILE.TGA", SelectTile},
    {"DATA/UI/TEXTURES/ACTION_SELECT.TGA", ActionSelect},
    {"DATA/UI/TEXTURES/BATTLE/UNIT_WAYPOINTSELECTED.TGA", Waypoint},
    {"DATA/UI/TEXTURES/BATTLE/BORDER.TGA", Border},
    {"DATA/UI/TEXTURES/BATTLE/BORDERCORNER.TGA", BorderCorner},
    {"DATA/UI/TEXTURES/BATTLE/DEPLOYTILE0.TGA", DeployTile0},
    {"DATA/UI/TEXTURES/BATTLE/DEPLOYTILE1.TGA", DeployTile1},
    {"DATA/UI/TEXTURES/BATTLE/FORCETILE0.TGA", ForceTile0},
    {"DATA/UI/TEXTURES/BATTLE/FORCETILE1.TGA", ForceTile1},
    {"DATA/UI/TEXTURES/BATTLE/NONFIX0.TGA", NonFix0},
    {"DATA/UI/TEXTURES/BATTLE/NONFIX1.TGA", NonFix1},
    {"DATA/UI/TEXTURES/BATTLE/NONFIXOFF.TGA", NonFixOff},
    {"DATA/UI/TEXTURES/BATTLE/COOP.TGA", Coop},
};

// Tracers: 16 rows of 4 pixels, each a streak bright in the middle and fading at both ends, in
// the colours of the weapons that fire them (row = the weapon's tracer colour index).
CArtImage Tracer() {
  CArtImage image(64, 64, kClear);
  for (int row = 0; row < 16; ++row) {
    const TArtColour c = row % 4 == 0 ? TArtColour{255, 230, 150, 255}
                         : row % 4 == 1 ? TArtColour{255, 120, 60, 255}
                         : row % 4 == 2 ? TArtColour{160, 255, 120, 255}
                                        : TArtColour{255, 255, 255, 255};
    for (int x = 0; x < 64; ++x) {
      const int along = x < 32 ? x * 8 : (63 - x) * 8;  // 0 at the ends, 248 in the middle
      for (int k = 0; k < 4; ++k) {
        const int across = k == 0 || k == 3 ? 90 : 255;
        image.Set(x, row * 4 + k, {c.r, c.g, c.b, along * across / 255});
      }
    }
  }
  return image;
}

// The reaction display: a fan of the arc a unit reacts in, faint, with a bright rim.
CArtImage ReactDisplay() {
  CArtImage image(64, 64, kClear);
  std::vector<TArtPoint> fan = {{ArtSub(32), ArtSub(62)}};
  for (int i = 0; i <= 8; ++i) {
    const std::int64_t angle = 2250 + 112 * i;  // from 225 to about 315 degrees: upwards
    fan.push_back({ArtSub(32) + ArtSub(58) * ArtCos(angle) / 10000, ArtSub(62) + ArtSub(58) * ArtSin(angle) / 10000});
  }
  image.Polygon(fan, {255, 90, 60, 110});
  return image;
}

CArtImage ForceBackground() {
  CArtImage image(256, 256, {44, 48, 40, 255});
  image.Grain(0, 0, 256, 256, 128, 9500, 12);
  for (int i = 0; i < 256; i += 32) {
    image.Fill(i, 0, i + 1, 256, {60, 66, 54, 255});
    image.Fill(0, i, 256, i + 1, {60, 66, 54, 255});
  }
  return image;
}

CArtImage Tooltip() { return Frame(32, 4, {200, 190, 150, 255}, {30, 30, 26, 230}); }
// The boxes of a scenario's title screen, which the editor's title wizard writes with a frame
// border of 10: a light rim narrower than that border, over a dark back the map shows through
// a little.
CArtImage TextWindow() { return Frame(64, 5, {200, 190, 150, 255}, {30, 30, 26, 210}); }
// The fill is opaque: a panel over buttons or a map shows nothing of them through it. The rim
// is no wider than the narrowest framed back (6, the backs of edit boxes and lists), so that
// no part of it lands in the stretched middle and smears across a wide box.
const TArtColour kWindowFill = {38, 40, 34, 255};
CArtImage Window() { return Frame(64, 6, {110, 100, 80, 255}, kWindowFill); }
// A list's own back inside its framed back: one colour a shade darker than the window, so it
// stretches over a list of any size unchanged and the rows read as set into the panel.
CArtImage ListBack() { return CArtImage(16, 16, ArtShade(kWindowFill, -10)); }
// A list's chosen row: one colour too, for the same reason; a dull brass that the rows' light
// text stays readable on.
CArtImage ListSel() { return CArtImage(16, 16, {96, 84, 48, 255}); }
CArtImage UiModeBox() { return Frame(32, 3, {255, 200, 40, 255}, {0, 0, 0, 0}); }

CArtImage ButtonHi() {
  CArtImage image(64, 64, kClear);
  Spot(image, 32, 32, 31, {255, 240, 180, 120}, false);
  return image;
}

void NoSign(CArtImage&, int, int, int, TArtColour) {}
void QuestionSign(CArtImage& image, int x, int y, int cell, TArtColour c) {
  const int s = cell / 8;
  image.Rect(ArtSub(x + 3 * s), ArtSub(y + 2 * s), ArtSub(x + 5 * s), ArtSub(y + 3 * s), c);
  image.Rect(ArtSub(x + 4 * s), ArtSub(y + 3 * s), ArtSub(x + 5 * s), ArtSub(y + 4 * s), c);
  image.Rect(ArtSub(x + 3 * s) + ArtSub(s) / 2, ArtSub(y + 4 * s), ArtSub(x + 4 * s) + ArtSub(s) / 2, ArtSub(y + 5 * s), c);
  image.Rect(ArtSub(x + 3 * s) + ArtSub(s) / 2, ArtSub(y + 6 * s) - ArtSub(s) / 2, ArtSub(x + 4 * s) + ArtSub(s) / 2,
             ArtSub(y + 6 * s) + ArtSub(s) / 2, c);
}
// The deployment modes: one bar (fixed), one dot (one at a time), four dots (free).
void FixedSign(CArtImage& image, int x, int y, int cell, TArtColour c) {
  image.Rect(ArtSub(x + cell / 4), ArtSub(y + cell / 2 - 3), ArtSub(x + cell * 3 / 4), ArtSub(y + cell / 2 + 3), c);
}
void OneSign(CArtImage& image, int x, int y, int cell, TArtColour c) {
  image.Ellipse(ArtSub(x + cell / 2), ArtSub(y + cell / 2), ArtSub(5), ArtSub(5), c);
}
void FreeSign(CArtImage& image, int x, int y, int cell, TArtColour c) {
  for (int i = 0; i < 4; ++i)
    image.Ellipse(ArtSub(x + cell / 2 + (i % 2 ? 7 : -7)), ArtSub(y + cell / 2 + (i / 2 ? 7 : -7)), ArtSub(3), ArtSub(3), c);
}

CArtImage PlainButton() { return ButtonAtlas(128, false, {90, 96, 80, 255}, NoSign); }
CArtImage HintButton() { return ButtonAtlas(64, true, {70, 90, 130, 255}, QuestionSign); }
CArtImage PlainRoundButton() { return ButtonAtlas(64, true, {90, 96, 80, 255}, NoSign); }
CArtImage DeployFixed() { return ButtonAtlas(64, true, {90, 96, 80, 255}, FixedSign); }
CArtImage DeployOne() { return ButtonAtlas(64, true, {90, 96, 80, 255}, OneSign); }
CArtImage DeployFree() { return ButtonAtlas(64, true, {90, 96, 80, 255}, FreeSign); }
// The editor's fold-out: a triangle pointing up (open) or down (closed).
void ArrowSign(CArtImage& image, int x, int y, int cell, TArtColour c, bool up) {
  const int s = cell / 8, tip = up ? 2 * s : 6 * s, base = up ? 5 * s : 3 * s;
  image.Polygon({{ArtSub(x + 4 * s), ArtSub(y + tip)}, {ArtSub(x + 6 * s), ArtSub(y + base)}, {ArtSub(x + 2 * s), ArtSub(y + base)}}, c);
}
void ArrowUpSign(CArtImage& image, int x, int y, int cell, TArtColour c) { ArrowSign(image, x, y, cell, c, true); }
void ArrowDownSign(CArtImage& image, int x, int y, int cell, TArtColour c) { ArrowSign(image, x, y, cell, c, false); }
CArtImage ArrowUpRoundButton() { return ButtonAtlas(64, true, {90, 96, 80, 255}, ArrowUpSign); }
CArtImage ArrowDownRoundButton() { return ButtonAtlas(64, true, {90, 96, 80, 255}, ArrowDownSign); }

// A list's scroll bar, as four 32 x 32 quarters that the list stretches to its bar width: the up
// arrow (top left), the down arrow (top right), the track (bottom left) and the thumb (bottom
// right). The track is stretched along the whole bar, so it is one colour; each quarter's
// outermost ring is that colour too, so that filtering at a quarter's edge, which reaches into
// the next one, draws in nothing else. Features are at least two texels, so the bar still reads
// at 12 pixels wide.
const TArtColour kScrollTrack = ArtShade(kWindowFill, -24);
CArtImage ScrollArrowUp() {
  const TArtColour plate{90, 96, 80, 255};
  CArtImage image(32, 32, kScrollTrack);
  image.Fill(1, 1, 31, 31, ArtShade(plate, -50));
  image.Fill(3, 3, 29, 29, plate);
  // Broader than the buttons' arrows, so that it still reads as an arrow at 12 pixels.
  image.Polygon({{ArtSub(16), ArtSub(7)}, {ArtSub(26), ArtSub(21)}, {ArtSub(6), ArtSub(21)}}, {240, 236, 220, 255});
  return image;
}
CArtImage ScrollBar() {
  CArtImage image(64, 64, kScrollTrack);
  const CArtImage up = ScrollArrowUp();
  image.Paste(up, 0, 0);
  // The down arrow is the up arrow turned over, texel for texel, so the two match exactly.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) image.Set(32 + x, 31 - y, up.Get(x, y));
  }
  // The thumb: a raised plate, lit from the top left, its middle one colour.
  const TArtColour thumb{110, 116, 96, 255};
  image.Fill(33, 33, 63, 63, ArtShade(thumb, -55));
  image.Fill(33, 33, 60, 60, ArtShade(thumb, 45));
  image.Fill(36, 36, 60, 60, thumb);
  return image;
}

// The pointer: an arrow with its tip at the top left, dark edged.
CArtImage Mouse() {
  CArtImage image(32, 32, kClear);
  const std::vector<TArtPoint> arrow = {{ArtSub(1), ArtSub(1)},   {ArtSub(1), ArtSub(24)}, {ArtSub(7), ArtSub(18)},
                                        {ArtSub(12), ArtSub(28)}, {ArtSub(16), ArtSub(26)}, {ArtSub(11), ArtSub(17)},
                                        {ArtSub(19), ArtSub(17)}};
  image.Polygon(arrow, kInk);
  std::vector<TArtPoint> inner;
  for (const TArtPoint& p : arrow) inner.push_back({p.x + (p.x < ArtSub(10) ? ArtSub(1) : -ArtSub(1)), p.y + (p.y < ArtSub(10) ? ArtSub(2) : -ArtSub(1))});
  image.Polygon(inner, {240, 240, 230, 255});
  return image;
}

// The loading cursor: a 2 x 2 sheet of an hourglass turning a quarter at a time.
CArtImage LoadingCursor() {
  CArtImage image(64, 64, kClear);
  for (int i = 0; i < 4; ++i) {
    const int cx = (i % 2) * 32 + 16, cy = (i / 2) * 32 + 16;
    const std::int64_t turn = 450 * i;
    auto at = [&](int x, int y) {
      return TArtPoint{ArtSub(cx) + (ArtSub(x) * ArtCos(turn) - ArtSub(y) * ArtSin(turn)) / 10000,
                       ArtSub(cy) + (ArtSub(x) * ArtSin(turn) + ArtSub(y) * ArtCos(turn)) / 10000};
    };
    image.Polygon({at(-9, -12), at(9, -12), at(0, 0)}, {230, 200, 120, 255});
    image.Polygon({at(0, 0), at(9, 12), at(-9, 12)}, {230, 200, 120, 255});
    image.Polygon({at(-3, 8), at(3, 8), at(6, 12), at(-6, 12)}, {200, 150, 60, 255});
  }
  return image;
}

CArtImage UsStar() {
  CArtImage image(64, 64, kClear);
  Star(image, 0, 0, 64, {110, 110, 110, 255});
  Star(image, 6, 6, 52, {150, 150, 150, 255});
  return image;
}
CArtImage UsStarDone() {
  CArtImage image(64, 64, kClear);
  Star(image, 0, 0, 64, {200, 140, 20, 255});
  Star(image, 6, 6, 52, {255, 210, 70, 255});
  return image;
}
// The picture a met achievement is announced with: a gold star on a dark medal with a rim.
CArtImage AchievementStar() {
  CArtImage image(128, 128, kClear);
  image.Ellipse(ArtSub(64), ArtSub(64), ArtSub(62), ArtSub(62), {120, 84, 16, 255});
  image.Ellipse(ArtSub(64), ArtSub(64), ArtSub(56), ArtSub(56), {36, 40, 52, 240});
  Star(image, 8, 8, 112, {200, 140, 20, 255});
  Star(image, 18, 18, 92, {255, 214, 80, 255});
  Star(image, 34, 30, 60, {255, 240, 170, 255});
  return image;
}

// The dialogs' check boxes: a framed square, ticked when on.
CArtImage CheckBox(bool on) {
  CArtImage image = Frame(32, 3, {200, 190, 150, 255}, {30, 30, 26, 235});
  if (on) {
    image.Polygon({{ArtSub(7), ArtSub(16)}, {ArtSub(12), ArtSub(11)}, {ArtSub(15), ArtSub(18)}, {ArtSub(24), ArtSub(6)},
                   {ArtSub(27), ArtSub(10)}, {ArtSub(15), ArtSub(26)}},
                  {150, 220, 110, 255});
  }
  return image;
}
CArtImage CheckBoxOn() { return CheckBox(true); }
CArtImage CheckBoxOff() { return CheckBox(false); }

// The language list's mark for English: a plain flag of the game's own, two bands and a bar.
CArtImage LangIconEng() {
  CArtImage image(32, 32, kClear);
  image.Fill(2, 8, 30, 24, {40, 60, 130, 255});
  image.Fill(2, 14, 30, 18, {235, 235, 225, 255});
  image.Fill(12, 8, 16, 24, {190, 40, 40, 255});
  return image;
}

// The downloads list's mark of an entry from a list of the player's own: an arrow into a tray.
CArtImage CampaignListIcon() {
  CArtImage image(32, 32, kClear);
  const TArtColour gold{230, 200, 110, 255};
  image.Fill(14, 3, 18, 17, gold);
  for (int row = 0; row < 7; ++row) image.Fill(8 + row, 15 + row, 24 - row, 16 + row, gold);
  image.Fill(4, 24, 28, 28, gold);
  image.Fill(4, 19, 7, 28, gold);
  image.Fill(25, 19, 28, 28, gold);
  return image;
}

// The mark of a list filter that lets its rows through: a funnel.
CArtImage LobbyFilter() {
  CArtImage image(32, 32, kClear);
  const TArtColour pale{225, 225, 210, 255};
  for (int row = 0; row < 12; ++row) image.Fill(3 + row, 5 + row, 29 - row, 6 + row, pale);
  image.Fill(14, 17, 18, 28, pale);
  return image;
}

// The lobby's tabs and own-games filters: a dull plate for the others, a bright one for the
// chosen.
CArtImage LobbyTab0() { return ButtonAtlas(128, false, {62, 66, 56, 255}, NoSign); }
CArtImage LobbyTab1() { return ButtonAtlas(128, false, {150, 130, 70, 255}, NoSign); }

// A challenge's padlock: shut for one with a password, its shackle swung open for the others.
CArtImage Padlock(bool open) {
  CArtImage image(32, 32, kClear);
  const TArtColour body{210, 180, 90, 255};
  const TArtColour shackle{200, 200, 190, 255};
  image.Fill(6, 15, 26, 29, body);
  image.Fill(14, 19, 18, 25, ArtShade(body, -90));
  const int right = open ? 30 : 23;
  image.Fill(9, 5, 12, 15, shackle);
  image.Fill(9, 4, right, 7, shackle);
  image.Fill(right - 3, 5, right, open ? 10 : 15, shackle);
  return image;
}
CArtImage LockIcon() { return Padlock(false); }
CArtImage OpenIcon() { return Padlock(true); }

// The campaign screen. A row of the campaign list in its three states: a plate with a rim,
// stretched over the row.
CArtImage CampaignRow(TArtColour rim, TArtColour fill) {
  CArtImage image(64, 64, rim);
  image.Fill(3, 3, 61, 61, fill);
  image.Fill(3, 3, 61, 9, ArtShade(fill, 30));
  return image;
}
CArtImage CampaignListBack() { return CampaignRow({70, 66, 52, 230}, {28, 30, 26, 210}); }
CArtImage CampaignListOver() { return CampaignRow({150, 140, 100, 240}, {48, 50, 40, 225}); }
CArtImage CampaignListSel() { return CampaignRow({230, 200, 110, 255}, {82, 70, 36, 235}); }

// Rolling land under a sky, light to dark from the top: the backdrop of the campaign screens.
CArtImage Landscape(int width, int height, TArtColour sky, TArtColour land, std::uint32_t seed) {
  CArtImage image(width, height, sky);
  for (int y = 0; y < height; ++y) image.Fill(0, y, width, y + 1, ArtShade(sky, -y * 60 / height));
  const int horizon = height * 5 / 8;
  std::vector<TArtPoint> hills = {{0, ArtSub(height)}};
  for (int x = 0; x <= width; x += width / 8) {
    const int rise = static_cast<int>((seed >> (x * 3 % 29)) & 15u);
    hills.push_back({ArtSub(x), ArtSub(horizon - rise)});
  }
  hills.push_back({ArtSub(width), ArtSub(height)});
  image.Polygon(hills, land);
  image.Grain(0, horizon - 16, width, height, 64, seed, 10);
  return image;
}
CArtImage CampaignBack() { return Landscape(256, 256, {60, 74, 92, 255}, {46, 58, 38, 255}, 0x5A17u); }
CArtImage WorldBackground() { return Landscape(256, 256, {88, 96, 104, 255}, {70, 64, 44, 255}, 0x2C4Du); }
CArtImage GenericMissionBackground() {
  CArtImage image = Landscape(256, 256, {120, 130, 120, 255}, {84, 96, 56, 255}, 0x77E1u);
  image.Rect(ArtSub(120), ArtSub(80), ArtSub(123), ArtSub(170), {40, 34, 28, 255});
  image.Polygon({{ArtSub(123), ArtSub(80)}, {ArtSub(160), ArtSub(92)}, {ArtSub(123), ArtSub(104)}}, {190, 40, 40, 255});
  return image;
}
// A campaign without an icon of its own: a folded map.
CArtImage GenericCampaignOverlay() {
  CArtImage image(256, 256, kClear);
  image.Polygon({{ArtSub(32), ArtSub(48)}, {ArtSub(128), ArtSub(72)}, {ArtSub(224), ArtSub(48)}, {ArtSub(224), ArtSub(208)},
                 {ArtSub(128), ArtSub(232)}, {ArtSub(32), ArtSub(208)}},
                {214, 200, 160, 255});
  image.Line({ArtSub(128), ArtSub(72)}, {ArtSub(128), ArtSub(232)}, ArtSub(2), {150, 136, 100, 255});
  image.Line({ArtSub(56), ArtSub(180)}, {ArtSub(112), ArtSub(110)}, ArtSub(4), {170, 60, 40, 255});
  image.Line({ArtSub(112), ArtSub(110)}, {ArtSub(190), ArtSub(140)}, ArtSub(4), {170, 60, 40, 255});
  image.Ellipse(ArtSub(190), ArtSub(140), ArtSub(8), ArtSub(8), {60, 50, 40, 255});
  return image;
}

// The main menu's language button for English: the flag on a plate, in the button's four
// states.
CArtImage LangButtonEng() {
  return ButtonAtlas(64, false, {90, 96, 80, 255}, [](CArtImage& image, int x, int y, int cell, TArtColour) {
    image.Fill(x + 4, y + 7, x + cell - 4, y + cell - 7, {40, 60, 130, 255});
    image.Fill(x + 4, y + 14, x + cell - 4, y + 18, {235, 235, 225, 255});
    image.Fill(x + 12, y + 7, x + 16, y + cell - 7, {190, 40, 40, 255});
  });
}

// The battle compass: a dial with its needle, north (up) red; the battle turns the picture.
CArtImage Compass() {
  CArtImage image(64, 64, kClear);
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(30), ArtSub(30), {40, 40, 36, 220});
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(27), ArtSub(27), {200, 196, 170, 235});
  image.Rect(ArtSub(31), ArtSub(6), ArtSub(33), ArtSub(58), {90, 88, 76, 255});
  image.Rect(ArtSub(6), ArtSub(31), ArtSub(58), ArtSub(33), {90, 88, 76, 255});
  image.Polygon({{ArtSub(32), ArtSub(5)}, {ArtSub(38), ArtSub(32)}, {ArtSub(26), ArtSub(32)}}, {190, 30, 24, 255});
  image.Polygon({{ArtSub(26), ArtSub(32)}, {ArtSub(38), ArtSub(32)}, {ArtSub(32), ArtSub(59)}}, {60, 60, 60, 255});
  image.Ellipse(ArtSub(32), ArtSub(32), ArtSub(3), ArtSub(3), {20, 20, 20, 255});
  return image;
}

const TUiPicture kInterface[] = {
    {"DATA/UI/TEXTURES/BATTLE/TRACER.TGA", Tracer},
    {"DATA/UI/TEXTURES/BATTLE/REACTDISPLAY.TGA", ReactDisplay},
    {"DATA/UI/TEXTURES/FORCE_BACKGROUND.TGA", ForceBackground},
    {"DATA/UI/TEXTURES/TOOLTIP.TGA", Tooltip},
    {"DATA/UI/TEXTURES/WINDOW.TGA", Window},
    {"DATA/UI/TEXTURES/LISTBACK.TGA", ListBack},
    {"DATA/UI/TEXTURES/LISTSEL.TGA", ListSel},
    {"DATA/UI/TEXTURES/UIMODEBOX.TGA", UiModeBox},
    {"DATA/UI/TEXTURES/BUTTON_HI.TGA", ButtonHi},
    {"DATA/UI/TEXTURES/PLAIN_BUTTON.TGA", PlainButton},
    {"DATA/UI/TEXTURES/SCROLLBAR.TGA", ScrollBar},
    {"DATA/UI/TEXTURES/HINT_BUTTON.TGA", HintButton},
    {"DATA/UI/TEXTURES/PLAIN_ROUND_BUTTON.TGA", PlainRoundButton},
    {"DATA/UI/TEXTURES/DEPLOY_FIXED_ROUND_BUTTON.TGA", DeployFixed},
    {"DATA/UI/TEXTURES/DEPLOY_ONE_ROUND_BUTTON.TGA", DeployOne},
    {"DATA/UI/TEXTURES/DEPLOY_FREE_ROUND_BUTTON.TGA", DeployFree},
    {"DATA/UI/TEXTURES/LOADING_CURSOR.TGA", LoadingCursor},
    {"DATA/UI/TEXTURES/USSTAR.TGA", UsStar},
    {"DATA/UI/TEXTURES/USSTARDONE.TGA", UsStarDone},
    {"DATA/UI/TEXTURES/ACHIEVEMENT_STAR.TGA", AchievementStar},
    {"DATA/UI/TEXTURES/COMPASS.TGA", Compass},
    {"DATA/UI/TEXTURES/CHECKBOXON.TGA", CheckBoxOn},
    {"DATA/UI/TEXTURES/CHECKBOXOFF.TGA", CheckBoxOff},
    {"DATA/UI/TEXTURES/LANGICON_ENG.TGA", LangIconEng},
    {"DATA/UI/TEXTURES/LANG_ENG.TGA", LangButtonEng},
    {"DATA/UI/TEXTURES/CAMPAIGNLISTBACK.TGA", CampaignListBack},
    {"DATA/UI/TEXTURES/CAMPAIGNLISTOVER.TGA", CampaignListOver},
    {"DATA/UI/TEXTURES/CAMPAIGNLISTSEL.TGA", CampaignListSel},
    {"DATA/UI/TEXTURES/CAMPAIGNLISTICON.TGA", CampaignListIcon},
    {"DATA/UI/TEXTURES/LOBBY_FILTER.TGA", LobbyFilter},
    {"DATA/UI/TEXTURES/LOBBY_TAB_0.TGA", LobbyTab0},
    {"DATA/UI/TEXTURES/LOBBY_TAB_1.TGA", LobbyTab1},
    {"DATA/UI/TEXTURES/LOCK_ICON.TGA", LockIcon},
    {"DATA/UI/TEXTURES/OPEN_ICON.TGA", OpenIcon},
    {"DATA/UI/TEXTURES/CAMPAIGNBACK.TGA", CampaignBack},
    {"DATA/UI/TEXTURES/GENERIC_CAMPAIGN_OVERLAY.TGA", GenericCampaignOverlay},
    {"DATA/UI/TEXTURES/GENERIC_MISSION_BACKGROUND.TGA", GenericMissionBackground},
    {"DATA/UI/MOUSE/MOUSE.TGA", Mouse},
    {"DATA/GFX/SNOW.TGA", Snow},
    {"DATA/BATTLE/TEXTURES/REFLECTION.TGA", Reflection},
    {"DATA/BATTLE/TEXTURES/REFLECTION_M.TGA", ReflectionMask},
};

// ---- icons ---------------------------------------------------------------------------------

enum class IconShape { Rifles, Command, MachineGun, Mortar, AntiTank, Rocket, ScoutCar, Tank, Carrier, HeavyTank };

// A squad's symbol drawn into a square of `size` at (x, y): the silhouette of what it is.
void Symbol(CArtImage& image, int x, int y, int size, IconShape shape, TArtColour c) {
  auto at = [&](int px, int py) { return TArtPoint{ArtSub(x) + ArtSub(px) * size / 32, ArtSub(y) + ArtSub(py) * size / 32}; };
  auto rect = [&](int x0, int y0, int x1, int y1) {
    const TArtPoint a = at(x0, y0), b = at(x1, y1);
    image.Rect(a.x, a.y, b.x, b.y, c);
  };
  auto line = [&](int x0, int y0, int x1, int y1, int w) { image.Line(at(x0, y0), at(x1, y1), ArtSub(w) * size / 32, c); };
  switch (shape) {
    case IconShape::Rifles:
      line(6, 26, 26, 6, 3);
      line(6, 6, 26, 26, 3);
      break;
    case IconShape::Command:
      rect(9, 4, 11, 28);
      image.Polygon({at(11, 4), at(26, 8), at(11, 13)}, c);
      break;
    case IconShape::MachineGun:
      rect(4, 13, 26, 17);
      line(12, 17, 7, 27, 2);
      line(12, 17, 17, 27, 2);
      break;
    case IconShape::Mortar:
      line(10, 26, 22, 6, 5);
      rect(5, 25, 27, 28);
      break;
    case IconShape::AntiTank:
      rect(3, 14, 29, 17);
      rect(8, 10, 14, 21);
      image.Ellipse(at(11, 24).x, at(11, 24).y, ArtSub(4) * size / 32, ArtSub(4) * size / 32, c);
      break;
    case IconShape::Rocket:
      line(4, 22, 28, 10, 4);
      image.Polygon({at(26, 7), at(31, 8), at(28, 13)}, c);
      break;
    case IconShape::ScoutCar:
      rect(4, 12, 28, 22);
      image.Ellipse(at(9, 23).x, at(9, 23).y, ArtSub(3) * size / 32, ArtSub(3) * size / 32, c);
      image.Ellipse(at(23, 23).x, at(23, 23).y, ArtSub(3) * size / 32, ArtSub(3) * size / 32, c);
      break;
    case IconShape::Carrier:
      rect(3, 13, 29, 24);
      rect(7, 9, 25, 13);
      break;
    case IconShape::Tank:
    case IconShape::HeavyTank: {
      const int w = shape == IconShape::HeavyTank ? 2 : 0;
      rect(3 - w, 16, 29 + w, 25);
      rect(9, 10 - w, 21, 16);
      rect(21, 12 - w / 2, 31, 14);
      break;
    }
  }
}

struct TIcon {
  const char* id;
  int side;
  IconShape shape;
};

// The IconID of every squad template of DATA/SQUADS.CSV, and the unit icon sheets' cells.
const TIcon kIcons[] = {
    {"VR_RIFLES", 0, IconShape::Rifles},     {"VR_COMMAND", 0, IconShape::Command},  {"VR_MG", 0, IconShape::MachineGun},
    {"VR_MORTAR", 0, IconShape::Mortar},     {"VR_ATGUN", 0, IconShape::AntiTank},   {"VR_SCOUTCAR", 0, IconShape::ScoutCar},
    {"VR_TANK", 0, IconShape::Tank},         {"KS_RIFLES", 1, IconShape::Rifles},    {"KS_COMMAND", 1, IconShape::Command},
    {"KS_MG", 1, IconShape::MachineGun},     {"KS_ATROCKET", 1, IconShape::Rocket},  {"KS_CARRIER", 1, IconShape::Carrier},
    {"KS_HVTANK", 1, IconShape::HeavyTank},
};

TArtColour SideColour(int side) { return side == 0 ? kValdoraBlue : side == 1 ? kKessiaOchre : kNeutral; }

// A squad's icon: its symbol on a plate of the side's colour.
CArtImage SquadIcon(const TIcon& icon) {
  CArtImage image(64, 64, kClear);
  image.Rect(ArtSub(2), ArtSub(2), ArtSub(62), ArtSub(62), ArtShade(SideColour(icon.side), -40));
  image.Rect(ArtSub(5), ArtSub(5), ArtSub(59), ArtSub(59), SideColour(icon.side));
  Symbol(image, 8, 8, 48, icon.shape, {245, 242, 230, 255});
  return image;
}

// Its slot: the frame the icon sits in on the force screen, empty in the middle.
CArtImage SquadSlot(const TIcon& icon) {
  CArtImage image(64, 64, kClear);
  image.Rect(ArtSub(0), ArtSub(0), ArtSub(64), ArtSub(64), ArtShade(SideColour(icon.side), -60));
  image.Rect(ArtSub(4), ArtSub(4), ArtSub(60), ArtSub(60), {20, 22, 20, 200});
  Symbol(image, 16, 16, 32, icon.shape, {90, 90, 86, 160});
  return image;
}

// A unit icon sheet (0: side 0, 1: side 1, 2: side 0's odd teams): 8 x 8 cells of 32; rows 0
// and 1 the sheet's own marks, then two rows for each texture variant, icon i at column i % 8
// of row variant x 2 + i / 8 + 2. Icon 0 is the mark every unit wears, a disc of the side's
// colour; icons 1 and 2 tell the selected unit's player what its orders could aim at (a red
// sight for FIRE, a red arrowhead for ASSAULT); 3-9 are the squads' shapes, 10-15 states.
CArtImage UnitIconSheet(int sheet) {
  const TArtColour plate = sheet == 1 ? kKessiaOchre : sheet == 2 ? ArtShade(kValdoraBlue, 40) : kValdoraBlue;
  const TArtColour light = {245, 242, 230, 255}, target = {214, 40, 32, 255};
  CArtImage image(256, 256, kClear);
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      const int x = column * 32, y = row * 32, icon = (row % 2) * 8 + column;
      auto p = [x, y](int px, int py) { return TArtPoint{ArtSub(x + px), ArtSub(y + py)}; };
      if (row < 2) {
        image.Ellipse(ArtSub(x + 16), ArtSub(y + 16), ArtSub(10 - row * 3), ArtSub(10 - row * 3), plate);
        continue;
      }
      const TArtColour c = row >= 4 ? ArtMix(plate, {230, 230, 230, 255}, 60 * ((row - 2) / 2)) : plate;
      if (icon == 0) {
        image.Ellipse(ArtSub(x + 16), ArtSub(y + 16), ArtSub(12), ArtSub(12), light);
        image.Ellipse(ArtSub(x + 16), ArtSub(y + 16), ArtSub(9), ArtSub(9), c);
        continue;
      }
      if (icon == 1) {
        // A ring of twelve strokes, radius 11 (the cosines of 30 and 60 degrees in 16ths).
        constexpr std::int64_t kRing[12][2] = {{176, 0},   {152, 88},   {88, 152},  {0, 176},   {-88, 152}, {-152, 88},
                                               {-176, 0},  {-152, -88}, {-88, -152}, {0, -176}, {88, -152}, {152, -88}};
        for (int k = 0; k < 12; ++k) {
          const TArtPoint a{ArtSub(x + 16) + kRing[k][0], ArtSub(y + 16) + kRing[k][1]};
          const TArtPoint b{ArtSub(x + 16) + kRing[(k + 1) % 12][0], ArtSub(y + 16) + kRing[(k + 1) % 12][1]};
          image.Line(a, b, ArtSub(3), target);
        }
        image.Line(p(16, 1), p(16, 31), ArtSub(3), target);
        image.Line(p(1, 16), p(31, 16), ArtSub(3), target);
        continue;
      }
      if (icon == 2) {
        image.Polygon({p(3, 6), p(16, 14), p(29, 6), p(16, 28)}, target);
        continue;
      }
      image.Rect(ArtSub(x + 1), ArtSub(y + 1), ArtSub(x + 31), ArtSub(y + 31), c);
      if (icon < 10) {
        Symbol(image, x + 2, y + 2, 28, static_cast<IconShape>(icon), light);
      } else {
        image.Ellipse(ArtSub(x + 16), ArtSub(y + 16), ArtSub(icon - 4), ArtSub(icon - 4), light);
      }
    }
  return image;
}

// The orders the unit scripts give their buttons.
const char* const kOrders[] = {"AMBUSH", "ASSAULT", "BOMBARD", "FACE", "FIRE",   "HUNKER",
                               "LOAD",   "MOVE",    "RALLY",   "REVERSE", "SMOKE", "UNLOAD"};

// An order's icon: a light sign on a dark disc, each order its own simple sign, in the four
// states of a button (the order bar's buttons draw the cell of their state).
CArtImage OrderIcon(int order) {
  return ButtonAtlas(128, true, {40, 44, 38, 230}, [order](CArtImage& image, int x, int y, int, TArtColour ink) {
    auto p = [x, y](int px, int py) { return TArtPoint{ArtSub(x + px), ArtSub(y + py)}; };
    auto at = [](int offset, int v) { return ArtSub(offset + v); };
    switch (order) {
      case 0: image.Ellipse(at(x, 32), at(y, 32), ArtSub(12), ArtSub(6), ink); break;                   // AMBUSH: an eye
      case 1: image.Polygon({p(14, 44), p(32, 14), p(50, 44), p(32, 34)}, ink); break;                  // ASSAULT: a charge
      case 2: for (int i = 0; i < 3; ++i) image.Ellipse(at(x, 20 + 12 * i), at(y, 32), ArtSub(5), ArtSub(5), ink); break;
      case 3: image.Polygon({p(20, 20), p(46, 32), p(20, 44)}, ink); break;                              // FACE: a bearing
      case 4:                                                                                            // FIRE: cross hairs
        image.Line(p(32, 12), p(32, 52), ArtSub(3), ink);
        image.Line(p(12, 32), p(52, 32), ArtSub(3), ink);
        break;
      case 5: image.Rect(at(x, 14), at(y, 34), at(x, 50), at(y, 44), ink); break;                       // HUNKER: down
      case 6: image.Polygon({p(22, 14), p(42, 14), p(42, 30), p(50, 30), p(32, 50), p(14, 30), p(22, 30)}, ink); break;
      case 7: image.Polygon({p(14, 26), p(36, 26), p(36, 16), p(52, 32), p(36, 48), p(36, 38), p(14, 38)}, ink); break;
      case 8: image.Rect(at(x, 30), at(y, 12), at(x, 34), at(y, 52), ink);                               // RALLY: a flag
              image.Polygon({p(34, 12), p(50, 18), p(34, 26)}, ink); break;
      case 9: image.Polygon({p(50, 26), p(28, 26), p(28, 16), p(12, 32), p(28, 48), p(28, 38), p(50, 38)}, ink); break;
      case 10: Spot(image, x + 26, y + 36, 12, ink, false); Spot(image, x + 38, y + 28, 12, ink, false); break;  // SMOKE
      default: image.Polygon({p(22, 50), p(42, 50), p(42, 34), p(50, 34), p(32, 14), p(14, 34), p(22, 34)}, ink); break;
    }
  });
}

// The barrage card's icon and order button (BONUS_BARRAGE): three shells falling on a burst,
// on a red-brown disc, in the four states of a button like the orders'.
CArtImage BarrageIcon() {
  return ButtonAtlas(128, true, {92, 44, 30, 230}, [](CArtImage& image, int x, int y, int, TArtColour ink) {
    auto p = [x, y](int px, int py) { return TArtPoint{ArtSub(x + px), ArtSub(y + py)}; };
    for (int shell = 0; shell < 3; ++shell) {
      const int sx = 20 + 12 * shell;
      image.Line(p(sx - 4, 12), p(sx, 26), ArtSub(3), ink);
    }
    image.Polygon({p(14, 50), p(22, 36), p(28, 44), p(32, 30), p(36, 44), p(42, 36), p(50, 50)}, ink);
  });
}

// A side's icon: its flag, a field of its colour with a light band.
CArtImage SideIcon(int side) {
  CArtImage image(64, 64, kClear);
  image.Rect(ArtSub(4), ArtSub(12), ArtSub(60), ArtSub(52), SideColour(side));
  if (side == 0) {
    image.Rect(ArtSub(4), ArtSub(28), ArtSub(60), ArtSub(36), {240, 240, 236, 255});
  } else {
    image.Rect(ArtSub(26), ArtSub(12), ArtSub(38), ArtSub(52), {170, 40, 30, 255});
  }
  return image;
}

// A side's head for its pop-ups: an officer's bust in the side's uniform.
CArtImage Head(int side) {
  CArtImage image(128, 128, {50, 54, 50, 255});
  image.Grain(0, 0, 128, 128, 64, 9600 + static_cast<std::uint32_t>(side), 10);
  const TArtColour uniform = side == 0 ? TArtColour{70, 86, 112, 255} : TArtColour{140, 120, 70, 255};
  image.Ellipse(ArtSub(64), ArtSub(140), ArtSub(56), ArtSub(44), uniform);
  image.Rect(ArtSub(54), ArtSub(80), ArtSub(74), ArtSub(100), {210, 170, 140, 255});
  image.Ellipse(ArtSub(64), ArtSub(62), ArtSub(22), ArtSub(27), {224, 182, 150, 255});
  if (side == 0) {
    image.Ellipse(ArtSub(64), ArtSub(42), ArtSub(27), ArtSub(14), ArtShade(uniform, -12));
  } else {
    image.Rect(ArtSub(40), ArtSub(32), ArtSub(88), ArtSub(46), ArtShade(uniform, -30));
    image.Rect(ArtSub(44), ArtSub(46), ArtSub(92), ArtSub(50), ArtShade(uniform, -50));
  }
  image.Ellipse(ArtSub(56), ArtSub(62), ArtSub(2), ArtSub(2), kInk);
  image.Ellipse(ArtSub(72), ArtSub(62), ArtSub(2), ArtSub(2), kInk);
  image.Rect(ArtSub(58), ArtSub(76), ArtSub(70), ArtSub(78), {150, 90, 80, 255});
  return image;
}


// ---- 3D map objects ------------------------------------------------------------------------

// The 3D objects' shared texture, 128 x 128 in quadrants: stone (top left), roof tiles (top
// right), leaves (bottom left), plaster with a door and a window (bottom right). Damaged:
// blackened and holed; the masks are the pictures' alpha as grey.
CArtImage StructureTexture(bool damaged) {
  CArtImage image(128, 128);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Courses of stone, each block a little different, dark mortar between.
      const int course = y / 8, block = (x + (course % 2) * 8) / 16;
      const int tone = static_cast<int>(ArtHash(static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(course), 9700) % 40);
      const bool mortar = y % 8 == 7 || (x + (course % 2) * 8) % 16 == 15;
      image.Set(x, y, mortar ? TArtColour{70, 66, 60, 255} : TArtColour{130 + tone, 124 + tone, 112 + tone, 255});
      // Roof tiles: rows of rounded tiles in red-brown.
      const int shade = (x % 8) < 4 ? (x % 8) * 6 : (8 - x % 8) * 6;
      image.Set(64 + x, y, y % 8 == 7 ? TArtColour{70, 34, 24, 255} : TArtColour{150 + shade, 70 + shade / 2, 50, 255});
      // Leaves: noisy greens, with gaps of shadow.
      const int leaf = ArtFractal(x, y, 64, 9800);
      image.Set(x, 64 + y, leaf < 90 ? TArtColour{24, 40, 20, 255} : TArtColour{40 + leaf / 6, 80 + leaf / 4, 30 + leaf / 10, 255});
      // Plaster; a door in the lower middle and a window above it.
      TArtColour plaster = ArtShade({214, 204, 180, 255}, (ArtFractal(x, y, 64, 9900) - 128) / 10);
      if (x >= 24 && x < 40 && y >= 36) plaster = {96, 62, 36, 255};
      if (x >= 22 && x < 42 && y >= 10 && y < 24) plaster = (x - 22) % 10 == 9 || y == 17 ? TArtColour{96, 62, 36, 255} : TArtColour{40, 50, 60, 255};
      image.Set(64 + x, 64 + y, plaster);
    }
  if (damaged) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const int soot = ArtFractal(x, y, 128, 9950);
        TArtColour c = ArtMix(image.Get(x, y), {30, 28, 26, 255}, 90 + soot / 2);
        if (soot > 170) c.a = 0;  // holes blown through
        image.Set(x, y, c);
      }
  }
  return image;
}

// The quadrants of the structure texture.
const TArtUv kStone = {0, 0, 5000, 5000}, kRoof = {5000, 0, 10000, 5000}, kLeaves = {0, 5000, 5000, 10000},
             kPlaster = {5000, 5000, 10000, 10000};

// The objects stand on a tile of 32 units, their origin its middle, y towards the tile's top
// edge; edge objects (the wall and the hedge) along that edge.
std::string StoneWall() {
  CArtModel m(1);
  m.AddMaterial("STONE", "STRUCTURES.TGA");
  const int wall = m.AddObject("WALL", -1, "STONE");
  m.Box(wall, {-16000, 15200, 0}, {16000, 16800, 3600}, kStone);
  m.Box(wall, {-16000, 15000, 3600}, {16000, 17000, 4200}, kStone);  // the coping
  return m.Text();
}

std::string Hedge() {
  CArtModel m(1);
  m.AddMaterial("LEAVES", "STRUCTURES.TGA");
  const int hedge = m.AddObject("HEDGE", -1, "LEAVES");
  m.Box(hedge, {-16000, 14500, 0}, {16000, 17500, 7000}, kLeaves);
  for (int i = 0; i < 4; ++i) {  // bushy crowns along the top
    const TArtTransform at = ArtThen(ArtRotateZ(450 + 300 * i), ArtTranslate(-12000 + 8000 * i, 16000, 7000));
    m.Box(hedge, {-2600, -1800, -1200}, {2600, 1800, 2600}, kLeaves, &at);
  }
  return m.Text();
}

std::string House() {
  CArtModel m(1);
  m.AddMaterial("HOUSE", "STRUCTURES.TGA");
  const int house = m.AddObject("HOUSE", -1, "HOUSE");
  constexpr std::int64_t w = 11000, l = 9000, h = 12000, ridge = 19000, eave = 800;
  m.Box(house, {-w, -l, 0}, {w, l, h}, kPlaster);
  m.Box(house, {-w - 200, -l - 200, 0}, {w + 200, l + 200, 1500}, kStone);  // the plinth
  // The roof: two slopes from the eaves to the ridge along x, and the gables.
  m.Quad(house, {-w - eave, -l - eave, h}, {w + eave, -l - eave, h}, {w + eave, 0, ridge}, {-w - eave, 0, ridge}, kRoof);
  m.Quad(house, {w + eave, l + eave, h}, {-w - eave, l + eave, h}, {-w - eave, 0, ridge}, {w + eave, 0, ridge}, kRoof);
  m.Triangle(house, {-w, l, h}, {-w, -l, h}, {-w, 0, ridge}, kPlaster);
  m.Triangle(house, {w, -l, h}, {w, l, h}, {w, 0, ridge}, kPlaster);
  m.Box(house, {4000, -2000, ridge - 3000}, {6000, 0, ridge + 2200}, kStone);  // the chimney
  return m.Text();
}

const char kStructures[] =
    "// Objects drawn as models: a stone wall and a hedge on a tile edge and a farmhouse on a\n"
    "// tile, with the same rules as their flat pictures. They join no GROUP, so the maps' choice\n"
    "// among a group's pictures stays as it was; they are placed by name. Models and textures\n"
    "// are drawn by tools/gen_battle_art.cpp.\n"
    "STYLE GENERIC\n"
    "\n"
    "[WALL_STONE]\n"
    "EDGE TRUE\n"
    "COVER 50\n"
    "HEIGHT 8\n"
    "\n"
    "[HEDGE_ROW]\n"
    "EDGE TRUE\n"
    "COVER 70\n"
    "HEIGHT 12\n"
    "\n"
    "[HOUSE_FARM]\n"
    "TERRAIN BUILDING\n"
    "WALL 15\n"
    "BLOCKING TRUE\n"
    "COVER 40\n"
    "HEIGHT 40\n"
    "UIHEIGHT 44\n"
    "DAMAGE 150\n";

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  if (!ArtParseArguments(argc, argv, "gen_battle_art", root, check)) return 2;
  CArtOutput out(root, check);
  const std::string data = "data/";

  // Markers and animations.
  const std::vector<std::uint8_t> markers = MarkerTexture().Tga(false, true);
  out.Put(data + "DATA/UI/3D/QUESTION_MARK.S3F", QuestionMark());
  out.Put(data + "DATA/UI/3D/AI_POINT.S3F", AiPoint());
  out.Put(data + "DATA/UI/3D/MARKER3D.TGA", markers);
  const std::string anim = data + "CORE/ANIM/";
  out.Put(anim + "EXPLOSION.S3F", Explosion());
  out.Put(anim + "EXPLOSION.FXF", std::string(kExplosionFxf));
  out.Put(anim + "SMOKE_SCREEN.S3F", SmokeScreen());
  for (int side = 0; side < 3; ++side) out.Put(anim + "OBJFLAG" + std::to_string(side) + ".S3F", ObjectiveFlag(side));
  out.Put(anim + "MAPPIN_MARKER.S3F", MapPin());
  out.Put(anim + "$FLASH.S3F", Flash());
  out.Put(anim + "MARKER3D.TGA", markers);
  out.Put(anim + "FIREBALL.TGA", Fireball().Tga(true, true));
  out.Put(anim + "SMOKE.TGA", SmokeTexture().Tga(true, true));

  // Effect pages and the water.
  out.Put(data + "FXTEXTUREPAGE.DDS", AdditivePage().Dds(D3DFMT_R8G8B8, 0));
  out.Put(data + "ALPHATEXTUREPAGE.DDS", AlphaPage().Dds(D3DFMT_A8R8G8B8, 0));
  out.Put(data + "DATA/WATER256.DDS", WaterCube());
  out.Put(data + "DATA/UI/TEXTURES/WORLD_BACKGROUND.DDS", WorldBackground().Dds(D3DFMT_R8G8B8, 0));
  out.Put(data + "DATA/UI/TEXTURES/ARROW_UP_ROUND_BUTTON.DDS", ArrowUpRoundButton().Dds(D3DFMT_A8R8G8B8, 0));
  out.Put(data + "DATA/UI/TEXTURES/ARROW_DOWN_ROUND_BUTTON.DDS", ArrowDownRoundButton().Dds(D3DFMT_A8R8G8B8, 0));
  out.Put(data + "DATA/UI/TEXTURES/TEXT_WINDOW.DDS", TextWindow().Dds(D3DFMT_A8R8G8B8, 0));

  // The interface.
  for (const TUiPicture& picture : kBattleScreen) out.Put(data + picture.path, picture.draw().Tga(true, true));
  for (const TUiPicture& picture : kInterface) {
    const bool opaque = picture.draw == ForceBackground || picture.draw == Reflection || picture.draw == ReflectionMask;
    out.Put(data + picture.path, picture.draw().Tga(!opaque, true));
  }

  // Icons.
  const std::string textures = data + "DATA/UI/TEXTURES/";
  for (int sheet = 0; sheet < 3; ++sheet) out.Put(textures + "UNITICONS" + std::to_string(sheet) + ".TGA", UnitIconSheet(sheet).Tga(true, true));
  for (const TIcon& icon : kIcons) {
    out.Put(textures + "ICONS/" + icon.id + ".TGA", SquadIcon(icon).Tga(true, true));
    out.Put(textures + "ICONS/" + icon.id + "_SLOT.TGA", SquadSlot(icon).Tga(true, true));
  }
  for (int order = 0; order < 12; ++order) out.Put(textures + "ORDER_" + kOrders[order] + ".TGA", OrderIcon(order).Tga(true, true));
  out.Put(textures + "BONUS_BARRAGE.TGA", BarrageIcon().Tga(true, true));
  for (int side = 0; side < 2; ++side) out.Put(textures + "SIDEICON" + std::to_string(side) + ".TGA", SideIcon(side).Tga(true, true));
  out.Put(textures + "HEAD_VALDORA.TGA", Head(0).Tga(false, true));
  out.Put(textures + "HEAD_KESSIA.TGA", Head(1).Tga(false, true));

  // 3D map objects, each texture with its mask, damaged form and damaged mask beside it.
  const std::string structures = data + "DATA/OBJECTS/STRUCTURES/";
  out.Put(structures + "OBJECTS.TXT", std::string(kStructures));
  out.Put(structures + "WALL_STONE.S3F", StoneWall());
  out.Put(structures + "HEDGE_ROW.S3F", Hedge());
  out.Put(structures + "HOUSE_FARM.S3F", House());
  for (int damaged = 0; damaged < 2; ++damaged) {
    const CArtImage texture = StructureTexture(damaged != 0);
    const std::string stem = structures + (damaged ? "STRUCTURES_D" : "STRUCTURES");
    out.Put(stem + ".TGA", texture.Tga(damaged != 0, true));
    out.Put(stem + "_M.TGA", texture.AlphaMaskTga());
  }
  return out.Finish("gen_battle_art");
}
