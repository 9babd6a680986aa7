// The map's lighting: the three light sets by time of day, the light colours of the
// terrain triangles and their smoothing into vertex colours, and the terrain mesh.
#include "world/map/BattleMap.h"

#include "kernel/maths/KernelFastMath.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/maths/KernelGeometry.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/map/MapHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// Side of a tile in world units. Rows run towards negative z, so tile (3, 2) has its top-left
// corner at x 96, z -64.
constexpr float kTileWorld = 32.0f;
constexpr std::size_t kNameSize = 260;

// Indexed by lighting slot: 0 day, 1 twilight, 2 night.
const char* const kDefaultLighting[3] = {"DATA/LIGHTING/DEFAULT.TXT", "DATA/LIGHTING/DEFAULT_TWILIGHT.TXT",
                                         "DATA/LIGHTING/DEFAULT_NIGHT.TXT"};

// Triangles of a tile, in the order of its light colours.
enum { kTop, kRight, kLeft, kBottom };

// Success is read back from the slot itself; LoadLightingSlot clears the slot once before its
// first attempt.
bool TryLighting(CLightingSettings& slot, const char* path) {
  LoadLighting(slot, path);
  return slot.loaded != 0;
}

// A lighting file under a folder; a path too long for the buffer is never opened cut.
bool TryLightingIn(CLightingSettings& slot, const char* format, const char* a, const char* b) {
  char path[kNameSize];
  // snprintf returns the length the whole path needs, so a result equal to the buffer size already
  // means a cut path. The format has to take exactly two strings.
  int written = std::snprintf(path, sizeof(path), format, a, b);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof(path)) return false;
  return TryLighting(slot, path);
}

// The scenario's own lighting file: "<campaign>/SCENARIOS/<scenario>" less ".RKM", then
// "_LIGHTING" and the time of day.
bool TryScenarioLighting(CLightingSettings& slot, const char* campaign, const char* scenario, std::uint32_t slotIndex) {
  // A name too long for a path buffer names no file we could open; never open a cut one.
  char path[kNameSize];
  int written = std::snprintf(path, sizeof(path), "%s/SCENARIOS/%s", campaign, scenario);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof(path)) return false;
  std::size_t length = std::strlen(path);
  // "CAMP/SCENARIOS/HILL.RKM" becomes "CAMP/SCENARIOS/HILL", and slot 2 then asks for
  // "CAMP/SCENARIOS/HILL_LIGHTING_NIGHT.TXT". The length test keeps the pointer from running
  // before the start of a short path.
  if (length >= 4 && KernelStricmp(path + length - 4, ".RKM") == 0) path[length - 4] = '\0';
  const char* suffix = slotIndex == 1 ? "_TWILIGHT" : slotIndex == 2 ? "_NIGHT" : "";
  char full[kNameSize];
  written = std::snprintf(full, sizeof(full), "%s_LIGHTING%s.TXT", path, suffix);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof(full)) return false;
  return TryLighting(slot, full);
}

void Normalise(float (&v)[3]) {
  float length = FastSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays as it is instead of being divided by zero; written this way round, the
  // test also stops a NaN length.
  if (!(length > 0.0f)) return;
  for (float& c : v) c /= length;
}

// A light colour channel blended between the light and the ambient, 0..255.
std::uint32_t BlendChannel(float f, float colour, float ambient) {
  // f is the share of the light: 1 gives the light's colour, 0 the ambient. With f 0.5, colour 1.0
  // and ambient 0.5 the value is 191.25, cut to 191.
  float value = (f * colour + (1.0f - f) * ambient) * 255.0f;
  // The negated test also turns NaN into 0, so the cast below only sees values it can hold.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint32_t>(value);
}

// Turns a direction about (0, -1, 0) by an angle in radians.
void RotateAboutDown(float (&v)[3], float angle) {
  // The height component is untouched: a quarter turn takes (1, 0, 0) to (0, 0, 1).
  float s = FastSin(angle), c = FastCos(angle);
  float x = v[0] * c - v[2] * s;
  float z = v[0] * s + v[2] * c;
  v[0] = x;
  v[2] = z;
}

}  // namespace

// Gathers the names that LoadLightingSlot can look up, without folder or extension. The campaign's
// files come first, and a name found in both folders is listed once, because names are put in
// upper case before they are compared.
std::vector<std::string> ListLightingNames(const char* campaign) {
  constexpr std::size_t kExtension = 4;  // ".TXT"
  std::vector<std::string> names;
  std::string patterns[2];
  if (campaign && *campaign) patterns[0] = std::string(campaign) + "/DATA/LIGHTING/*.TXT";
  patterns[1] = "DATA/LIGHTING/*.TXT";
  for (const std::string& pattern : patterns) {
    // Without a campaign the first pattern stays empty and only the shared folder is searched.
    if (pattern.empty()) continue;
    std::unique_ptr<CKArray<KernelFindData>> files = FindFilesInDir(pattern.c_str(), true);
    for (const KernelFindData& file : *files) {
      const std::size_t length = std::strlen(file.fileName);
      // A file called just ".TXT" leaves no name, and a shorter one would make the unsigned
      // subtraction below wrap round.
      if (length <= kExtension) continue;
      std::string name(file.fileName, length - kExtension);
      KernelStrUpr(name.data());
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
  }
  return names;
}

// Tries the places from the most specific to the most general and stops at the first that loads:
// the named file in the campaign, the named file in the shared folder, the scenario's own file,
// the campaign's default, the shared default. The result of the last attempt is not returned, so
// slot.loaded is what tells whether anything was found.
void CBattleMap::LoadLightingSlot(CLightingSettings& slot, const char* name, std::uint32_t slotIndex) {
  CMapHost& host = GetMapHost();
  const char* campaign = host.GetCampaignFolder();
  bool hasCampaign = campaign && campaign[0];
  ClearLighting(slot);
  if (name && name[0]) {
    // Lighting names arrive with downloaded maps and other players' saves: only a plain
    // name inside the lighting folders is looked up.
    if (!KernelIsPlainFileName(name)) {
      KernelWarning("Lighting name %s is not a plain file name; it is ignored", name);
    } else {
      if (hasCampaign && TryLightingIn(slot, "%s/DATA/LIGHTING/%s.TXT", campaign, name)) return;
      // The empty first string lets the two-string format name the shared folder, as in
      // "DATA/LIGHTING/DUSK.TXT".
      if (TryLightingIn(slot, "%sDATA/LIGHTING/%s.TXT", "", name)) return;
    }
  }
  const char* scenario = host.GetScenarioName();
  if (hasCampaign && scenario && scenario[0] && TryScenarioLighting(slot, campaign, scenario, slotIndex)) return;
  // A slot index above 2 takes the day default, so the table is not read past its end.
  const char* fallback = kDefaultLighting[slotIndex < 3 ? slotIndex : 0];
  if (hasCampaign && TryLightingIn(slot, "%s/%s", campaign, fallback)) return;
  TryLighting(slot, fallback);
}

// Stores the three names and loads their slots, but leaves the current lighting alone; SetLighting
// goes on to apply it. The stored names are wiped before the new ones are copied, so the arguments
// must not point into mLighting. A null name is stored as empty, which sends its slot on to the
// scenario and default files.
void CBattleMap::SetLightingNames(const char* day, const char* twilight, const char* night) {
  const char* names[3] = {day, twilight, night};
  std::memset(mLighting, 0, sizeof(mLighting));
  for (std::uint32_t i = 0; i < 3; ++i) {
    if (names[i]) std::snprintf(mLighting[i], sizeof(mLighting[i]), "%s", names[i]);
  }
  for (std::uint32_t i = 0; i < 3; ++i) LoadLightingSlot(mLightingSlots[i], mLighting[i], i);
}

void CBattleMap::SetLighting(const char* day, const char* twilight, const char* night) {
  // The names may be the map's own: copy them before they are cleared.
  char names[3][kNameSize];
  const char* given[3] = {day, twilight, night};
  for (std::uint32_t i = 0; i < 3; ++i) std::snprintf(names[i], sizeof(names[i]), "%s", given[i] ? given[i] : "");
  SetLightingNames(day ? names[0] : nullptr, twilight ? names[1] : nullptr, night ? names[2] : nullptr);
  CMapHost& host = GetMapHost();
  // A preview or the editor shows turn 0, which is the map's start time.
  UpdateTimeOfDayLighting(host.IsPreviewOrEditor() ? 0 : host.GetCurrentTurn());
}

// Reads the lighting files again only when one of the names differs from those in force; otherwise
// the loaded slots are kept and only the time of day is worked out afresh. A null name compares as
// an empty one.
void CBattleMap::RestoreLighting(const char* day, const char* twilight, const char* night) {
  const char* given[3] = {day, twilight, night};
  bool loaded = true;
  for (std::uint32_t i = 0; i < 3; ++i) {
    char name[kNameSize];
    std::snprintf(name, sizeof(name), "%s", given[i] ? given[i] : "");
    loaded = loaded && std::strncmp(name, mLighting[i], sizeof(mLighting[i])) == 0;
  }
  if (!loaded) {
    SetLighting(day, twilight, night);
    return;
  }
  CMapHost& host = GetMapHost();
  UpdateTimeOfDayLighting(host.IsPreviewOrEditor() ? 0 : host.GetCurrentTurn());
}

// Picks the slot for the turn's time of day, copies it into the current set and applies it. It
// does nothing for a negative turn or while the current set is not loaded, so a loaded current set
// has to be in place before the first call.
void CBattleMap::UpdateTimeOfDayLighting(std::int32_t turn) {
  if (turn < 0 || !mCurrentLighting.loaded) return;
  // Minutes since midnight, wrapped at 1440. A start at 240 with 15 minutes a turn makes turn 90
  // minute 1590, which wraps to 150, or 2:30 at night.
  std::uint32_t minute =
      (std::uint32_t{mStartTime} + std::uint32_t{mMinPerTurn} * static_cast<std::uint32_t>(turn)) % 1440u;
  const CLightingSettings& day = mLightingSlots[0];
  const CLightingSettings& twilight = mLightingSlots[1];
  const CLightingSettings& night = mLightingSlots[2];
  bool dawn = false, dusk = false;
  const CLightingSettings* chosen = &day;
  // Night runs from 22:30 to 4:30, dawn from 4:30 to 6:30 and dusk from 20:30 to 22:30. The lower
  // bound of each span belongs to it and the upper one does not. When the set for a span is not
  // loaded, no branch is taken and day stays chosen.
  if ((minute < 270 || minute >= 1350) && night.loaded) {
    chosen = &night;
  } else if (minute >= 270 && minute < 390 && twilight.loaded) {
    chosen = &twilight;
    dawn = true;
  } else if (minute >= 1230 && minute < 1350 && twilight.loaded) {
    chosen = &twilight;
    dusk = true;
  }
  // The slots stay as loaded; the time of day changes only the current set.
  mCurrentLighting = *chosen;
  if (dawn || dusk) {
    TLightSettings* lights[2] = {&mCurrentLighting.world, &mCurrentLighting.squad};
    float angle = GetMapHost().GetLightRotation();
    for (TLightSettings* light : lights) {
      // One twilight set serves both ends of the day: dusk mirrors the light along z. The
      // mirroring comes before the host's rotation, which is in degrees, because the two steps do
      // not give the same direction in the other order.
      if (dusk) light->direction[2] = -light->direction[2];
      if (angle != 0.0f) RotateAboutDown(light->direction, angle * 3.1415927f / 180.0f);
      // Copied last, so that start holds the mirrored and rotated direction.
      std::memcpy(light->start, light->direction, sizeof(light->start));
    }
  }
  ApplyCurrentLighting();
}

// Hands the current set to the scene and to the ground. mFullLight has to be set before
// RelightAll, which compares it with the saved ground and whose LightTile writes it into fully lit
// triangles.
void CBattleMap::ApplyCurrentLighting() {
  CMapHost& host = GetMapHost();
  host.ApplySceneLights(mCurrentLighting);
  mFullLight = ColourToRGB(mCurrentLighting.world.colour);
  RelightAll();
  host.SetFillColour(ColourToRGB(mCurrentLighting.fillColour));
}

// Gives each of the tile's four triangles one flat colour from the angle between its normal and
// the world light. The triangles meet at a centre point whose height is the mean of the four
// corners. SmoothTileColour later blends these colours into the vertices.
void CBattleMap::LightTile(std::int32_t x, std::int32_t y) {
  if (!IsOnMap(x, y)) return;
  float step = MapHeightStep();
  auto corner = [&](std::int32_t cx, std::int32_t cy, float (&p)[3]) {
    // The level is a signed byte above the low eight bits: a corner value of 0xFE00 gives level
    // -2, not 254.
    auto level = static_cast<std::int8_t>(GetCorner(true, cx, cy) >> 8);
    p[0] = kTileWorld * static_cast<float>(cx);
    p[1] = static_cast<float>(level) * step;
    p[2] = -kTileWorld * static_cast<float>(cy);
  };
  float tl[3], tr[3], br[3], bl[3];
  corner(x, y, tl);
  corner(x + 1, y, tr);
  corner(x + 1, y + 1, br);
  corner(x, y + 1, bl);
  float centre[3] = {tl[0] + kTileWorld / 2, (tl[1] + tr[1] + br[1] + bl[1]) / 4.0f, tl[2] - kTileWorld / 2};
  // Listed in the order of the triangle enum, since the index also selects tile.light. The winding
  // makes the cross product below point up on flat ground; swapping two points would turn that
  // triangle's normal downwards and leave it with ambient light only.
  const float* triangles[4][3] = {{tl, centre, tr}, {centre, br, tr}, {tl, bl, centre}, {centre, bl, br}};

  const TLightSettings& light = mCurrentLighting.world;
  MapTile& tile = GetTile(x, y);
  for (int t = 0; t < 4; ++t) {
    const float* p1 = triangles[t][0];
    const float* p2 = triangles[t][1];
    const float* p3 = triangles[t][2];
    float a[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    float b[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    Normalise(n);
    // The light direction points away from the light, hence the minus: a light of (0, -1, 0) on
    // flat ground gives 1. Triangles turned away from the light come out negative and are held at
    // 0.
    float d = -(n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2]);
    if (d < 0.0f) d = 0.0f;
    // Full light is reached at 0.7 already, not at 1, so gentle slopes are as bright as flat
    // ground under a steep light. A value of 0.35 gives a factor of 0.5.
    float f = d <= 0.7f ? d / 0.7f : 1.0f;
    if (f == 1.0f) {
      tile.light[t] = mFullLight;
      continue;
    }
    tile.light[t] = BlendChannel(f, light.colour[0], light.ambient[0]) << 16 |
                    BlendChannel(f, light.colour[1], light.ambient[1]) << 8 |
                    BlendChannel(f, light.colour[2], light.ambient[2]);
  }
}

// Averages the triangle colours around one vertex of the tile: ids 0 to 3 are the corners
// top-left, top-right, bottom-right and bottom-left, and 4 is the centre, which takes the samples
// of all four corners. It reads the light of neighbouring tiles, so LightTile must have run on
// them first.
void CBattleMap::SmoothTileColour(std::uint32_t id, std::int32_t x, std::int32_t y) {
  if (!IsOnMap(x, y) || id > 4) return;
  // Per corner: four neighbouring tiles (dx, dy) and the two triangles of each that touch it.
  struct Touch {
    std::int8_t dx, dy, a, b;
  };
  static const Touch kCorners[4][4] = {
      {{0, 0, kTop, kLeft}, {0, -1, kLeft, kBottom}, {-1, 0, kTop, kRight}, {-1, -1, kRight, kBottom}},
      {{0, 0, kTop, kRight}, {0, -1, kRight, kBottom}, {1, 0, kTop, kLeft}, {1, -1, kLeft, kBottom}},
      {{0, 0, kBottom, kRight}, {0, 1, kTop, kRight}, {1, 0, kLeft, kBottom}, {1, 1, kTop, kLeft}},
      {{0, 0, kLeft, kBottom}, {0, 1, kLeft, kTop}, {-1, 0, kBottom, kRight}, {-1, 1, kRight, kTop}},
  };
  std::uint32_t sum[3] = {}, count = 0;
  auto add = [&](std::uint32_t colour) {
    // Each sample is brightened by a tenth in whole numbers: 200 counts as 220 and 250 as 275. The
    // cap at 255 comes only after the averaging.
    sum[0] += ((colour >> 16) & 255) * 110 / 100;
    sum[1] += ((colour >> 8) & 255) * 110 / 100;
    sum[2] += (colour & 255) * 110 / 100;
    ++count;
  };
  std::uint32_t first = id == 4 ? 0 : id, last = id == 4 ? 3 : id;
  for (std::uint32_t c = first; c <= last; ++c) {
    for (const Touch& touch : kCorners[c]) {
      std::int32_t tx = x + touch.dx, ty = y + touch.dy;
      // Neighbours beyond the map's edge are left out of both sum and count, so border vertices do
      // not darken.
      if (!IsOnMap(tx, ty)) continue;
      const MapTile& neighbour = GetTile(tx, ty);
      add(neighbour.light[touch.a]);
      add(neighbour.light[touch.b]);
    }
  }
  std::uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = std::min<std::uint32_t>(count ? sum[i] / count : sum[i], 255);
  GetTile(x, y).vertexColour[id] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// Lights the whole map, or copies back the colours of the last full lighting when everything they
// depend on is unchanged. The copy is made even on a match, because the tiles' own colours may
// have been overwritten since, as ReadState does with their light.
void CBattleMap::RelightAll() {
  constexpr std::size_t kColours = std::extent_v<decltype(MapTile::light)> + std::extent_v<decltype(MapTile::vertexColour)>;
  TLitGround& lit = mLitGround;
  const float step = MapHeightStep();
  // The saved colours are laid out tile by tile for the full width and height, so they are used
  // only when the tile list has exactly that size.
  const bool whole = mTiles.size() == static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
  // Compared bit for bit: a light value that only compares equal may light otherwise.
  if (whole && lit.width == mWidth && lit.height == mHeight && std::memcmp(&lit.step, &step, sizeof step) == 0 &&
      lit.fullLight == mFullLight && std::memcmp(&lit.light, &mCurrentLighting.world, sizeof lit.light) == 0 &&
      lit.heights == mHeights && lit.colours.size() == mTiles.size() * kColours) {
    const std::uint32_t* from = lit.colours.data();
    for (MapTile& tile : mTiles) {
      std::copy_n(from, std::size(tile.light), tile.light);
      from += std::size(tile.light);
      std::copy_n(from, std::size(tile.vertexColour), tile.vertexColour);
      from += std::size(tile.vertexColour);
    }
    return;
  }
  RelightRegion(0, 0, mWidth - 1, mHeight - 1);
  if (!whole) {
    // Dropping the saved ground keeps a later call from matching colours that belong to an earlier
    // tile list.
    lit = TLitGround();
    return;
  }
  lit.width = mWidth;
  lit.height = mHeight;
  lit.step = step;
  lit.fullLight = mFullLight;
  lit.light = mCurrentLighting.world;
  lit.heights = mHeights;
  lit.colours.resize(mTiles.size() * kColours);
  std::uint32_t* to = lit.colours.data();
  for (const MapTile& tile : mTiles) {
    // The light colours come first and the vertex colours after them, the order in which the copy
    // back above reads them.
    to = std::copy(std::begin(tile.light), std::end(tile.light), to);
    to = std::copy(std::begin(tile.vertexColour), std::end(tile.vertexColour), to);
  }
}

void CBattleMap::RelightRegion(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  ClampRectToMap(left, top, right, bottom);
  // All tiles are lit before any is smoothed; in a single pass a vertex would mix in the old light
  // of the tiles to its right and below. Only tiles inside the rectangle get new vertex colours,
  // so it has to include the bordering tiles whose vertices touch changed light.
  for (std::int32_t y = top; y <= bottom; ++y)
    for (std::int32_t x = left; x <= right; ++x) LightTile(x, y);
  for (std::int32_t y = top; y <= bottom; ++y)
    for (std::int32_t x = left; x <= right; ++x)
      for (std::uint32_t id = 0; id < 5; ++id) SmoothTileColour(id, x, y);
}

// Builds the mesh that PickTerrain searches, with one vertex for each tile corner, shared by
// neighbouring tiles, and two triangles a tile, unlike the four used for lighting. A map without
// size ends with no mesh, but the tile flags and the lighting are still renewed.
void CBattleMap::BuildTerrainMesh() {
  mTerrainMesh.reset();
  if (mWidth > 0 && mHeight > 0) {
    auto mesh = std::make_unique<CTerrainMesh>();
    mesh->width = mWidth;
    mesh->height = mHeight;
    float step = MapHeightStep();
    mesh->positions.resize(GridSize() * 3);
    for (std::int32_t cy = 0; cy <= mHeight; ++cy) {
      for (std::int32_t cx = 0; cx <= mWidth; ++cx) {
        float* p = &mesh->positions[mesh->VertexIndex(cx, cy) * 3];
        p[0] = kTileWorld * static_cast<float>(cx);
        p[1] = step * static_cast<float>(GetCorner(true, cx, cy) >> 8);
        p[2] = -kTileWorld * static_cast<float>(cy);
      }
    }
    mesh->indices.reserve(static_cast<std::size_t>(mWidth) * mHeight * 6);
    std::uint32_t w = static_cast<std::uint32_t>(mWidth);
    for (std::int32_t y = 0; y < mHeight; ++y) {
      for (std::int32_t x = 0; x < mWidth; ++x) {
        std::uint32_t v = mesh->VertexIndex(x, y);
        // A row holds w + 1 vertices, so v + w + 1 lies directly below v. On a map 10 wide, tile
        // (0, 0) gets 0, 12, 1 and 0, 11, 12. PickTerrain counts on these six indices for each
        // tile, row by row.
        std::uint32_t triangles[6] = {v, v + w + 2, v + 1, v, v + w + 1, v + w + 2};
        mesh->indices.insert(mesh->indices.end(), triangles, triangles + 6);
      }
    }
    mTerrainMesh = std::move(mesh);
  }
  mRebuildSuspended = 0;
  RebuildTileFlags();
  RelightAll();
}

// Tests the tiles of the rectangle, cut to the mesh, and returns the first triangle hit in row
// order; distances are not compared, so the choice of rectangle matters where a ray crosses
// several slopes. Without a hit, hit is left as it was.
bool CBattleMap::PickTerrain(const float (&origin)[3], const float (&direction)[3], std::int32_t left,
                             std::int32_t top, std::int32_t right, std::int32_t bottom, float (&hit)[3]) const {
  if (!mTerrainMesh) return false;
  const CTerrainMesh& mesh = *mTerrainMesh;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, mesh.width - 1);
  bottom = std::min(bottom, mesh.height - 1);
  auto vertex = [&](std::uint32_t index, float (&out)[3]) {
    std::memcpy(out, &mesh.positions[static_cast<std::size_t>(index) * 3], sizeof(out));
  };
  for (std::int32_t y = top; y <= bottom; ++y) {
    for (std::int32_t x = left; x <= right; ++x) {
      // Six indices a tile: on a mesh 10 wide, tile (3, 2) is number 23 and starts at index 138.
      std::size_t first = (static_cast<std::size_t>(y) * mesh.width + x) * 6;
      for (std::size_t t = 0; t < 2; ++t) {
        float a[3], b[3], c[3], distance = 0.0f;
        vertex(mesh.indices[first + t * 3], a);
        vertex(mesh.indices[first + t * 3 + 1], b);
        vertex(mesh.indices[first + t * 3 + 2], c);
        float u = 0.0f, v = 0.0f;
        if (!IntersectRayTriangle(origin, direction, a, b, c, u, v, &distance)) continue;
        for (int i = 0; i < 3; ++i) hit[i] = origin[i] + direction[i] * distance;
        return true;
      }
    }
  }
  return false;
}
