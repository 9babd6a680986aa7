// A map file from outside, read in the refusing mode with a small side arena into a map that
// holds a small map already: a refused file leaves the map as it was, and a file that reads is
// saved, and the saved text reads again, and its minimap picture is made for both sides. The map is made once; after a file that read, it is
// put back to the small map before the input ends.
#include "FuzzSupport.h"
#include "FuzzWorld.h"

#include "battleview/ground/MinimapTexels.h"
#include "world/map/BattleMap.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

std::string Saved(const CBattleMap& map) {
  return fuzzsupport::Written([&](std::FILE* stream) { map.Save(stream, false); });
}

// The map every input is read into: three tiles by two, an object and a unit.
constexpr char kFirstMap[] =
    "VERSION 2\nPOINTS 300\n[TILES]\nWIDTH 3\nHEIGHT 2\n[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\nDE 2D_HEDGE:DEFENCES\nO 0\n"
    "OP 40 0 -40\nOD 1 0.5 1\n[UNITS]\nUNITCOUNT_0 1\nUNITT_0_0 0\nUNITFACE_0_0 23860930\n";

// What a map file keeps of the map it is read into: that of the small map, put back with it.
struct TKept {
  explicit TKept(const CBattleMap& map) { Copy(*this, map); }
  template <class A, class B>
  static void Copy(A& to, const B& from) {
    to.mPointsCoop = from.mPointsCoop;
    std::memcpy(to.mSideId, from.mSideId, sizeof to.mSideId);
    std::memcpy(to.mReinforcements, from.mReinforcements, sizeof to.mReinforcements);
    std::memcpy(to.mSquadTextures, from.mSquadTextures, sizeof to.mSquadTextures);
  }
  std::remove_cvref_t<decltype(CBattleMap::mPointsCoop)> mPointsCoop;
  std::remove_cvref_t<decltype(CBattleMap::mSideId)> mSideId;
  std::remove_cvref_t<decltype(CBattleMap::mReinforcements)> mReinforcements;
  std::remove_cvref_t<decltype(CBattleMap::mSquadTextures)> mSquadTextures;
};
static_assert(std::is_trivially_copyable_v<ReinforcementEntry>);

// The minimap of the map as read, for each viewing side: every playable texel within the image
// takes one of the three sight colours (the map has no units and no markers here).
void CheckMinimap(const CBattleMap& map) {
  static CMinimapTexels* texels = new CMinimapTexels;
  const std::int32_t columns = CMinimapTexels::PlayableTexels(map.GetWidth());
  const std::int32_t rows = CMinimapTexels::PlayableTexels(map.GetHeight());
  for (std::int32_t side : {0, 1}) {
    TMinimapScene scene;
    scene.map = &map;
    scene.viewingSide = side;
    scene.turnTick = side;  // cleared first once, kept once
    texels->Rebuild(scene);
    for (std::int32_t row = 0; row < rows; ++row) {
      for (std::int32_t column = 0; column < columns; ++column) {
        const std::uint32_t texel = texels->At(column, row);
        if (texel != 0x80000000u && texel != 0x80333333u && texel != 0x80332200u)
          fuzzsupport::Fault("a minimap texel is not a sight colour");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Squad templates by name and number, as a map's units name them; the readers only look.
  static CSideArena* arena = fuzzworld::MakeSmallSideArena(fuzzsupport::FreshDir("SIDES")).release();
  (void)arena;
  static const std::string folder = fuzzsupport::FreshDir("MAP");
  static const std::string first = [] {
    const std::string path = folder + "/FIRST.RKM";
    fuzzworld::WriteText(path, kFirstMap);
    return path;
  }();
  static const std::string path = folder + "/IN.RKM";
  static CBattleMap* map = [] {
    auto* made = new CBattleMap;
    made->LoadMapFile(first.c_str(), nullptr);
    return made;
  }();
  static const TKept kept(*map);
  static const std::string before = Saved(*map);

  fuzzsupport::WriteBytes(path, data, size);
  std::string reason;
  if (!map->LoadUntrustedMapFile(path.c_str(), nullptr, reason)) {
    if (Saved(*map) != before) fuzzsupport::Fault("a refused map changed the map");
    return 0;
  }
  CheckMinimap(*map);
  const std::string saved = Saved(*map);
  fuzzsupport::WriteBytes(path, reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
  if (!map->LoadUntrustedMapFile(path.c_str(), nullptr, reason)) fuzzsupport::Fault("a saved map does not read");
  // Put back before the input ends: what it allocated it frees, which spares libFuzzer a leak
  // check after it.
  TKept::Copy(*map, kept);
  map->LoadMapFile(first.c_str(), nullptr);
  if (fuzzsupport::CheckRestores() && Saved(*map) != before) fuzzsupport::Fault("the map was not put back");
  return 0;
}
