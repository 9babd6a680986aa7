// Writes what the squads of data/ look like on the battle map:
//
//   DATA/BATTLE/UNITS/<ASSET>_0.S3F            the squad model of each AssetFilename of
//                                              DATA/SQUADS.CSV: a man of boxes (men and
//                                              teams; a team's man has his weapon beside him),
//                                              or a vehicle (hull, "_1turret", "#Camera")
//   DATA/BATTLE/UNITTEXTURES/<ASSET>.DDS, _D   its texture and its damaged texture, 64 x 64,
//                                              24-bit with mip levels, in the side's colours
//   DATA/BATTLE/UNITTEXTURES/WINTER/...        the vehicles whitewashed: a texture variant
//   DATA/BATTLE/UNITS_2D/TANK_VALDORA*         the medium tank as flat pictures, seen from
//                                              above, and its _2D.TXT
//
// A texture is four quadrants of 32 x 32 pixels: the renderer gives each figure of a squad one
// of them, so the quadrants differ a little (faces, shades). A quadrant is a grid of 4 x 4
// swatches of 8 pixels; models take their colours from the middle of a swatch.
//
// Men have 256 frames, vehicles 120: every FRM range of DATA/BATTLE/UNITS/<ASSET>.TXT lies
// inside them (the animation files are written by hand; change both together). Frame
// numbers below are those of the .TXT files. The muzzle is bone "!0_MUZZLE", where the
// firing effect starts.
//
// Everything is integer arithmetic with fixed seeds: every run writes the same bytes.
//
//   gen_unit_art <repository root>           writes the files
//   gen_unit_art <repository root> --check   exits 1 when a file differs from them
#include "tools/art/ArtImage.h"
#include "tools/art/ArtModel.h"
#include "tools/art/ArtNoise.h"
#include "tools/art/ArtOutput.h"

#include <string>
#include <vector>

namespace {

// ---- textures ------------------------------------------------------------------------------

enum Swatch {
  UNIFORM, UNIFORM_LIGHT, SKIN, HELMET, BOOTS, METAL, WOOD, WEBBING,
  HULL, HULL_DARK, TRACK, MARKING, VISION, CANVAS, METAL_LIGHT, SOOT
};

struct TSideLook {
  TArtColour uniform, helmet, hull, marking;
};

const TSideLook kValdora = {{70, 86, 112}, {58, 70, 84}, {74, 90, 104}, {230, 230, 236}};
const TSideLook kKessia = {{140, 120, 70}, {96, 84, 52}, {150, 128, 84}, {170, 40, 30}};

constexpr int kTexture = 64;
constexpr int kSwatch = 8;

// The middle of a swatch as a texture rectangle, in the first quadrant.
TArtUv Uv(Swatch s) {
  const int col = s % 4, row = s / 4;
  auto at = [](int pixels) { return std::int64_t{pixels} * 10000 / kTexture; };
  return {at(col * kSwatch + 2), at(row * kSwatch + 2), at(col * kSwatch + 6), at(row * kSwatch + 6)};
}

TArtColour SwatchColour(Swatch s, const TSideLook& look, int quadrant) {
  static const TArtColour kSkins[4] = {{224, 182, 150}, {196, 150, 112}, {150, 104, 72}, {236, 196, 168}};
  switch (s) {
    case UNIFORM: return ArtShade(look.uniform, (quadrant % 2) * 10 - 5);
    case UNIFORM_LIGHT: return ArtShade(look.uniform, 24);
    case SKIN: return kSkins[quadrant];
    case HELMET: return ArtShade(look.helmet, quadrant * 4);
    case BOOTS: return {40, 34, 30, 255};
    case METAL: return {54, 56, 60, 255};
    case WOOD: return {118, 80, 44, 255};
    case WEBBING: return ArtShade(look.uniform, -30);
    case HULL: return look.hull;
    case HULL_DARK: return ArtShade(look.hull, -34);
    case TRACK: return {46, 44, 42, 255};
    case MARKING: return look.marking;
    case VISION: return {30, 40, 48, 255};
    case CANVAS: return ArtMix(look.hull, {160, 150, 120, 255}, 128);
    case METAL_LIGHT: return {110, 112, 116, 255};
    case SOOT: return {24, 22, 20, 255};
  }
  return {};
}

// The four quadrants of swatches; damaged: scorched and dirtied; winter: the hull whitewashed.
CArtImage UnitTexture(const TSideLook& look, std::uint32_t seed, bool damaged, bool winter) {
  CArtImage image(kTexture, kTexture);
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const int qx = (quadrant % 2) * 32, qy = (quadrant / 2) * 32;
    for (int s = 0; s < 16; ++s) {
      TArtColour c = SwatchColour(static_cast<Swatch>(s), look, quadrant);
      if (winter && (s == HULL || s == HULL_DARK || s == CANVAS)) c = ArtMix(c, {226, 228, 230, 255}, s == HULL_DARK ? 150 : 200);
      const int x = qx + (s % 4) * kSwatch, y = qy + (s / 4) * kSwatch;
      image.Fill(x, y, x + kSwatch, y + kSwatch, c);
    }
    image.Grain(qx, qy, qx + 32, qy + 32, 32, seed + static_cast<std::uint32_t>(quadrant), 10);
  }
  if (damaged) {
    for (int y = 0; y < kTexture; ++y)
      for (int x = 0; x < kTexture; ++x) {
        const int soot = ArtFractal(x, y, kTexture, seed + 77);
        TArtColour c = ArtMix(image.Get(x, y), {30, 27, 24, 255}, 120 + soot / 2);
        if ((ArtHash(static_cast<std::uint32_t>(x / 2), static_cast<std::uint32_t>(y / 2), seed + 5) & 15) == 0) {
          c = {90, 40, 20, 255};  // rust and embers
        }
        image.Set(x, y, c);
      }
  }
  return image;
}

// ---- men -----------------------------------------------------------------------------------

enum class Weapon { Rifle, MachineGun, Mortar, AntiTankGun, Rocket };

constexpr int kManFrames = 256;
constexpr int kHip = 2600;  // thousandths of a unit: the man is 5.4 units tall

struct TManPose {
  std::int64_t pitch = 0, yaw = 0, roll = 0;  // tenths of a degree
  std::int64_t lift = 0, forward = 0;         // thousandths
  std::int64_t legLeft = 0, legRight = 0;     // swing, tenths of a degree (forward positive)
  std::int64_t recoil = 0;                    // the weapon's, thousandths backwards
};

// t in 0..steps, eased in (a fall gathers speed).
std::int64_t EaseIn(std::int64_t t, std::int64_t steps, std::int64_t to) {
  if (t >= steps) return to;
  return to * t * t / (steps * steps);
}

// The pose of each frame, by the ranges of the man's animation file.
TManPose ManPose(int f) {
  TManPose p;
  auto wave = [](int frame, int period, std::int64_t amount) { return amount * ArtSin(3600LL * frame / period) / 10000; };
  if (f < 40) {  // WAIT01: breathing
    p.lift = wave(f, 40, 30);
  } else if (f < 80) {  // WAIT02: looks around
    p.yaw = wave(f - 40, 40, 200);
  } else if (f < 104) {  // MOVE01: one stride each way
    const int t = f - 80;
    p.legLeft = wave(t, 24, 260);
    p.legRight = -p.legLeft;
    p.lift = wave(t, 12, 60) < 0 ? -wave(t, 12, 60) : wave(t, 12, 60);
    p.pitch = 40;
  } else if (f < 136) {  // MOVE02: wading, lower and slower
    const int t = f - 104;
    p.legLeft = wave(t, 32, 160);
    p.legRight = -p.legLeft;
    p.lift = -350;
    p.pitch = 60;
  } else if (f < 160) {  // FIRE01: the shot's kick, then steady again
    const int t = f - 136;
    p.pitch = t < 3 ? -20 * t : t < 12 ? -60 + 60 * (t - 3) / 9 : 0;
    p.recoil = t < 2 ? 150 * t : t < 8 ? 300 - 50 * (t - 2) : 0;
  } else if (f < 190) {  // DIE01: falls on his back
    const int t = f - 160;
    p.pitch = EaseIn(t, 18, -880);
    p.lift = EaseIn(t, 18, 380);
    p.legLeft = EaseIn(t, 18, 120);
    p.legRight = EaseIn(t, 18, 60);
  } else if (f < 220) {  // DIE02: crumples forwards and to the side
    const int t = f - 190;
    p.pitch = EaseIn(t, 20, 860);
    p.roll = EaseIn(t, 20, 120);
    p.lift = EaseIn(t, 20, 380);
    p.legLeft = EaseIn(t, 20, -200);
  } else {  // ASSAULT01: runs in, leaning forwards
    const int t = f - 220;
    p.legLeft = wave(t, 12, 380);
    p.legRight = -p.legLeft;
    p.pitch = 160;
    p.lift = wave(t, 6, 80) < 0 ? -wave(t, 6, 80) : wave(t, 6, 80);
  }
  return p;
}

// The man's body, legs and, for a team, his weapon beside him.
void AddWeapon(CArtModel& m, int weapon, Weapon kind) {
  auto box = [&](std::int64_t x0, std::int64_t y0, std::int64_t z0, std::int64_t x1, std::int64_t y1, std::int64_t z1,
                 Swatch s, const TArtTransform* place = nullptr) {
    m.Box(weapon, {x0, y0, z0}, {x1, y1, z1}, Uv(s), place);
  };
  switch (kind) {
    case Weapon::Rifle:
      break;
    case Weapon::MachineGun: {
      for (int leg = 0; leg < 3; ++leg) {  // a tripod
        const TArtTransform place = ArtThen(ArtRotateX(-250), ArtRotateZ(1200 * leg + 600));
        box(-60, -60, 0, 60, 60, 1300, METAL, &place);
      }
      box(-160, -500, 1150, 160, 500, 1450, METAL);
      box(-70, 500, 1250, 70, 1900, 1360, METAL_LIGHT);
      box(200, -300, 1100, 520, 100, 1400, HULL_DARK);  // the ammunition box
      break;
    }
    case Weapon::Mortar: {
      box(-500, -500, 0, 500, 500, 120, METAL);  // the base plate
      const TArtTransform tube = ArtThen(ArtRotateX(-450), ArtTranslate(0, 0, 100));
      box(-110, -110, 0, 110, 110, 1800, METAL_LIGHT, &tube);
      const TArtTransform bipod = ArtThen(ArtRotateX(200), ArtTranslate(0, 900, 0));
      box(-400, -40, 0, 400, 40, 1100, METAL, &bipod);
      break;
    }
    case Weapon::AntiTankGun: {
      box(-900, 200, 500, 900, 300, 1900, HULL);            // the shield
      box(-130, -600, 1050, 130, 3200, 1300, METAL);       // the barrel
      box(-250, -900, 900, 250, 200, 1400, HULL_DARK);     // the breech and cradle
      const TArtTransform wheel = ArtRotateY(900);
      for (int side = -1; side <= 1; side += 2) {
        const TArtTransform at = ArtThen(wheel, ArtTranslate(side * 1050, 0, 650));
        m.Prism(weapon, {0, 0, -120}, 650, 240, 8, Uv(TRACK), &at);
      }
      const TArtTransform trailL = ArtThen(ArtRotateZ(120), ArtTranslate(-200, -500, 0));
      const TArtTransform trailR = ArtThen(ArtRotateZ(-120), ArtTranslate(200, -500, 0));
      box(-80, -2600, 100, 80, 0, 300, HULL_DARK, &trailL);
      box(-80, -2600, 100, 80, 0, 300, HULL_DARK, &trailR);
      break;
    }
    case Weapon::Rocket: {
      const TArtTransform tube = ArtThen(ArtRotateX(80), ArtTranslate(0, 0, 700));
      box(-150, -1300, -150, 150, 1300, 150, HULL, &tube);
      box(-220, 1300, -220, 220, 1700, 220, METAL, &tube);  // the rocket's head
      box(-300, 600, 0, -240, 700, 700, METAL);             // a bipod
      box(240, 600, 0, 300, 700, 700, METAL);
      break;
    }
  }
}

std::string ManModel(const std::string& asset, const TSideLook& look, Weapon weapon) {
  (void)look;
  CArtModel m(kManFrames);
  m.AddMaterial("UNIT", asset + ".DDS");
  const int body = m.AddObject("BODY", -1, "UNIT");
  const int legL = m.AddObject("LEG_L", body, "UNIT");
  const int legR = m.AddObject("LEG_R", body, "UNIT");
  const bool team = weapon != Weapon::Rifle;
  const int gun = team ? m.AddObject("WEAPON", -1, "UNIT") : -1;
  const int muzzle = m.AddObject("!0_MUZZLE", team ? gun : body, "UNIT");

  auto box = [&](int object, std::int64_t x0, std::int64_t y0, std::int64_t z0, std::int64_t x1, std::int64_t y1,
                 std::int64_t z1, Swatch s) { m.Box(object, {x0, y0, z0}, {x1, y1, z1}, Uv(s)); };
  // Everything of the body is placed from the hip.
  box(body, -650, -350, 0, 650, 350, 2000, UNIFORM);          // the torso
  box(body, -680, -380, 0, 680, 380, 260, WEBBING);           // the belt
  box(body, -330, -330, 2050, 330, 330, 2700, SKIN);          // the head
  if (&look == &kValdora) {
    box(body, -430, -430, 2560, 430, 430, 2900, HELMET);      // a round steel helmet
  } else {
    box(body, -370, -370, 2620, 370, 370, 2860, HELMET);      // a field cap with its peak
    box(body, -300, 370, 2620, 300, 620, 2680, HELMET);
  }
  box(body, -960, -250, 1100, -650, 250, 1950, UNIFORM_LIGHT);  // upper arms
  box(body, 650, -250, 1100, 960, 250, 1950, UNIFORM_LIGHT);
  if (team) {
    box(body, -960, -250, 350, -650, 250, 1100, UNIFORM_LIGHT);  // arms at his sides
    box(body, 650, -250, 350, 960, 250, 1100, UNIFORM_LIGHT);
    box(body, -900, -200, 150, -700, 200, 350, SKIN);
    box(body, 700, -200, 150, 900, 200, 350, SKIN);
  } else {
    box(body, -700, 0, 1100, -400, 1000, 1350, UNIFORM_LIGHT);   // forearms forward, holding the rifle
    box(body, 400, 0, 1100, 700, 1000, 1350, UNIFORM_LIGHT);
    box(body, 100, -400, 1350, 260, 1200, 1560, WOOD);
    box(body, 120, 1200, 1400, 240, 2300, 1520, METAL);
  }
  for (int leg : {legL, legR}) {
    box(leg, -230, -260, -2250, 230, 260, 0, UNIFORM);
    box(leg, -240, -260, -2600, 240, 420, -2250, BOOTS);
  }
  if (team) {
    AddWeapon(m, gun, weapon);
  }
  // The muzzle: the rifle's tip, or the team weapon's.
  const TArtVec muzzleAt = weapon == Weapon::Rifle        ? TArtVec{180, 2300, 1460}
                           : weapon == Weapon::MachineGun ? TArtVec{0, 1900, 1300}
                           : weapon == Weapon::Mortar     ? TArtVec{0, 1300, 1400}
                           : weapon == Weapon::Rocket     ? TArtVec{0, 1700, 900}
                                                          : TArtVec{0, 3200, 1180};
  for (int f = 0; f < kManFrames; ++f) {
    const TManPose p = ManPose(f);
    // Turned about his own axis, raised to the hip, then pitched and rolled about his feet.
    TArtTransform b = ArtThen(ArtRotateZ(p.yaw), ArtTranslate(0, 0, kHip));
    b = ArtThen(ArtThen(ArtThen(b, ArtRotateX(p.pitch)), ArtRotateY(p.roll)), ArtTranslate(0, p.forward, p.lift));
    m.SetLocal(body, f, b);
    m.SetLocal(legL, f, ArtThen(ArtRotateX(p.legLeft), ArtTranslate(-330, 0, 0)));
    m.SetLocal(legR, f, ArtThen(ArtRotateX(p.legRight), ArtTranslate(330, 0, 0)));
    if (team) m.SetLocal(gun, f, ArtTranslate(1900, 300 - p.recoil, 0));
    m.SetLocal(muzzle, f, ArtTranslate(muzzleAt.x, muzzleAt.y, muzzleAt.z - (team ? 0 : kHip)));
  }
  return m.Text();
}

// ---- vehicles ------------------------------------------------------------------------------

enum class Vehicle { ScoutCar, Tank, Carrier, HeavyTank };

constexpr int kVehicleFrames = 120;

struct TVehicleShape {
  std::int64_t halfWidth, halfLength, hullBottom, hullTop;  // the hull
  std::int64_t turretHalf, turretTop, barrel;               // the turret and the barrel's tip (y)
};

std::string VehicleModel(const std::string& asset, Vehicle kind) {
  const TVehicleShape s = kind == Vehicle::ScoutCar  ? TVehicleShape{3400, 7000, 1100, 3900, 1600, 5300, 4200}
                          : kind == Vehicle::Carrier ? TVehicleShape{4000, 7600, 900, 3800, 1200, 4800, 3400}
                          : kind == Vehicle::Tank    ? TVehicleShape{4800, 9500, 1300, 4600, 3000, 7000, 13000}
                                                     : TVehicleShape{5800, 11000, 1400, 5200, 3600, 8200, 17000};
  CArtModel m(kVehicleFrames);
  m.AddMaterial("UNIT", asset + ".DDS");
  const int hull = m.AddObject("HULL", -1, "UNIT");
  const int turret = m.AddObject("_1turret", hull, "UNIT");
  const int camera = m.AddObject("#Camera", turret, "UNIT");
  const int muzzle = m.AddObject("!0_MUZZLE", turret, "UNIT");
  const int exhaust = m.AddObject("!1_EXHAUST", hull, "UNIT");

  auto box = [&](int object, std::int64_t x0, std::int64_t y0, std::int64_t z0, std::int64_t x1, std::int64_t y1,
                 std::int64_t z1, Swatch sw) { m.Box(object, {x0, y0, z0}, {x1, y1, z1}, Uv(sw)); };
  const bool wheeled = kind == Vehicle::ScoutCar;
  const std::int64_t w = s.halfWidth, l = s.halfLength;
  box(hull, -w + 900, -l, s.hullBottom, w - 900, l, s.hullTop, HULL);  // the body between the running gear
  box(hull, -w + 600, l - 1800, s.hullTop - 700, w - 600, l - 200, s.hullTop, HULL_DARK);  // the glacis
  box(hull, -600, l - 2400, s.hullTop, 600, l - 1600, s.hullTop + 200, VISION);
  box(hull, -w + 1200, -l + 600, s.hullTop, -w + 2200, -l + 1600, s.hullTop + 300, MARKING);
  if (wheeled) {
    const TArtTransform onSide = ArtRotateY(900);
    for (int side = -1; side <= 1; side += 2)
      for (int axle = -1; axle <= 1; axle += 2) {
        const TArtTransform at = ArtThen(onSide, ArtTranslate(side * (w - 500), axle * (l - 2200), 1150));
        m.Prism(hull, {0, 0, -450}, 1150, 900, 10, Uv(TRACK), &at);
      }
  } else {
    for (int side = -1; side <= 1; side += 2) {
      const std::int64_t x0 = side < 0 ? -w : w - 1100, x1 = side < 0 ? -w + 1100 : w;
      box(hull, x0, -l + 200, 0, x1, l - 200, s.hullBottom + 1600, TRACK);
      box(hull, x0 - 100, -l, s.hullBottom + 1600, x1 + 100, l, s.hullBottom + 1800, HULL_DARK);  // the mudguards
    }
  }
  if (kind == Vehicle::Carrier) {
    // An open troop compartment and a machine-gun mount at the front.
    box(hull, -w + 1200, -l + 800, s.hullTop, w - 1200, -l + 1200, s.hullTop + 900, HULL);
    box(hull, -w + 1200, -l + 800, s.hullTop, -w + 1500, l - 2600, s.hullTop + 900, HULL);
    box(hull, w - 1500, -l + 800, s.hullTop, w - 1200, l - 2600, s.hullTop + 900, HULL);
    box(hull, -w + 1500, -l + 1200, s.hullTop, w - 1500, l - 2600, s.hullTop + 100, CANVAS);
  }
  const std::int64_t t = s.turretHalf, ring = s.hullTop;
  box(turret, -t, -t, 0, t, t, s.turretTop - ring, HULL);
  box(turret, -t / 2, -t / 2, s.turretTop - ring, t / 2, t / 3, s.turretTop - ring + 300, HULL_DARK);  // the hatch
  const std::int64_t bore = kind == Vehicle::HeavyTank ? 300 : kind == Vehicle::Tank ? 240 : 90;
  const std::int64_t barrelZ = (s.turretTop - ring) / 2;
  box(turret, -bore, t - 200, barrelZ - bore, bore, s.barrel, barrelZ + bore, METAL);
  box(turret, -bore * 2, t - 200, barrelZ - bore * 2, bore * 2, t + 700, barrelZ + bore * 2, HULL_DARK);  // the mantlet

  for (int f = 0; f < kVehicleFrames; ++f) {
    TArtTransform h, tr = ArtTranslate(0, 0, ring);
    if (f >= 30 && f < 54) {  // MOVE01: rocking over the ground
      const int k = f - 30;
      h = ArtThen(ArtRotateX(15 * ArtSin(3600LL * k / 24) / 10000), ArtTranslate(0, 0, 60 * ArtSin(3600LL * k / 12) / 10000));
    } else if (f >= 54 && f < 78) {  // FIRE01: the gun recoils, the hull rocks back
      const int k = f - 54;
      const std::int64_t kick = k < 2 ? 250 * k : k < 10 ? 500 - 62 * (k - 2) : 0;
      tr = ArtTranslate(0, -kick / 2, ring);
      h = ArtRotateX(-kick / 25);
    } else if (f >= 78) {  // DIE01: it settles and lists; the turret is thrown off its ring
      const int k = f - 78;
      h = ArtThen(ArtRotateY(EaseIn(k, 16, 60)), ArtTranslate(0, 0, -EaseIn(k, 16, 400)));
      const std::int64_t up = k < 8 ? 350 * k - 25 * k * k : k < 14 ? 1200 - 200 * (k - 8) : 0;
      tr = ArtThen(ArtThen(ArtRotateZ(EaseIn(k, 14, 280)), ArtRotateY(EaseIn(k, 14, -90))),
                   ArtTranslate(EaseIn(k, 14, 900), -EaseIn(k, 14, 500), ring + up));
    }
    m.SetLocal(hull, f, h);
    m.SetLocal(turret, f, tr);
    m.SetLocal(camera, f, ArtTranslate(0, t / 2, s.turretTop - ring + 1200));
    m.SetLocal(muzzle, f, ArtTranslate(0, s.barrel, barrelZ));
    m.SetLocal(exhaust, f, ArtTranslate(w - 1500, -l, s.hullTop - 600));
  }
  return m.Text();
}

// ---- flat pictures -------------------------------------------------------------------------

// The medium tank seen from above, its front up: the hull alone and the turret alone, each
// 64 x 64 with alpha; the damaged forms burnt.
CArtImage TankFromAbove(bool turret, bool damaged) {
  CArtImage image(64, 64);
  const TArtColour hull = damaged ? TArtColour{44, 40, 36, 255} : kValdora.hull;
  const TArtColour dark = ArtShade(hull, -34), track = {46, 44, 42, 255};
  if (turret) {
    image.Ellipse(ArtSub(32), ArtSub(34), ArtSub(11), ArtSub(11), hull);
    image.Rect(ArtSub(30), ArtSub(2), ArtSub(34), ArtSub(26), damaged ? dark : TArtColour{54, 56, 60, 255});
    image.Ellipse(ArtSub(30), ArtSub(36), ArtSub(4), ArtSub(4), dark);
  } else {
    image.Rect(ArtSub(14), ArtSub(6), ArtSub(22), ArtSub(58), track);
    image.Rect(ArtSub(42), ArtSub(6), ArtSub(50), ArtSub(58), track);
    image.Rect(ArtSub(20), ArtSub(8), ArtSub(44), ArtSub(56), hull);
    image.Rect(ArtSub(22), ArtSub(9), ArtSub(42), ArtSub(15), dark);
    image.Rect(ArtSub(24), ArtSub(48), ArtSub(30), ArtSub(54), kValdora.marking);
  }
  if (damaged) image.Grain(0, 0, 64, 64, 32, 991, 18);
  return image;
}

const char kTank2D[] =
    "// The medium tank's flat pictures: the hull turns about its middle, the turret about its\n"
    "// ring (a point of the hull picture), the muzzle at the barrel's tip. Written by\n"
    "// tools/gen_unit_art.\n"
    "BASEPIVOT 0.5, 0.5\n"
    "SIZE 24\n"
    "BASEHEIGHT 0\n"
    "TURRETPIVOT 0.5, 0.53\n"
    "TURRETONBASE 0.5, 0.55\n"
    "TURRETHEIGHT 1\n"
    "\n"
    "[I_0]\n"
    "POINT 0.5, 0.03\n"
    "TURRET TRUE\n";

// ---- the squads ----------------------------------------------------------------------------

struct TAsset {
  const char* name;
  const TSideLook* look;
  bool vehicle;
  Weapon weapon;
  Vehicle vehicleKind;
};

const TAsset kAssets[] = {
    {"INF_VALDORA", &kValdora, false, Weapon::Rifle, Vehicle::Tank},
    {"MG_VALDORA", &kValdora, false, Weapon::MachineGun, Vehicle::Tank},
    {"MORTAR_VALDORA", &kValdora, false, Weapon::Mortar, Vehicle::Tank},
    {"ATGUN_VALDORA", &kValdora, false, Weapon::AntiTankGun, Vehicle::Tank},
    {"SCOUTCAR_VALDORA", &kValdora, true, Weapon::Rifle, Vehicle::ScoutCar},
    {"TANK_VALDORA", &kValdora, true, Weapon::Rifle, Vehicle::Tank},
    {"INF_KESSIA", &kKessia, false, Weapon::Rifle, Vehicle::Tank},
    {"MG_KESSIA", &kKessia, false, Weapon::MachineGun, Vehicle::Tank},
    {"ATROCKET_KESSIA", &kKessia, false, Weapon::Rocket, Vehicle::Tank},
    {"CARRIER_KESSIA", &kKessia, true, Weapon::Rifle, Vehicle::Carrier},
    {"HVTANK_KESSIA", &kKessia, true, Weapon::Rifle, Vehicle::HeavyTank},
};

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool check = false;
  if (!ArtParseArguments(argc, argv, "gen_unit_art", root, check)) return 2;
  CArtOutput out(root, check);
  std::uint32_t seed = 3100;
  for (const TAsset& a : kAssets) {
    seed += 10;
    const std::string name = a.name;
    out.Put("data/DATA/BATTLE/UNITS/" + name + "_0.S3F",
            a.vehicle ? VehicleModel(name, a.vehicleKind) : ManModel(name, *a.look, a.weapon));
    const std::string textures = "data/DATA/BATTLE/UNITTEXTURES/";
    for (int damaged = 0; damaged < 2; ++damaged) {
      const std::string suffix = damaged ? "_D.DDS" : ".DDS";
      out.Put(textures + name + suffix, UnitTexture(*a.look, seed, damaged != 0, false).Dds(D3DFMT_R8G8B8, 0));
      if (a.vehicle) {
        out.Put(textures + "WINTER/" + name + suffix, UnitTexture(*a.look, seed, damaged != 0, true).Dds(D3DFMT_R8G8B8, 0));
      }
    }
  }
  const std::string flat = "data/DATA/BATTLE/UNITS_2D/TANK_VALDORA";
  out.Put(flat + ".TGA", TankFromAbove(false, false).Tga(true, true));
  out.Put(flat + "_D.TGA", TankFromAbove(false, true).Tga(true, true));
  out.Put(flat + "_turret.TGA", TankFromAbove(true, false).Tga(true, true));
  out.Put(flat + "_turret_D.TGA", TankFromAbove(true, true).Tga(true, true));
  out.Put(flat + "_2D.TXT", std::string(kTank2D));
  return out.Finish("gen_unit_art");
}
