// Which objects a frame draws, in which form, and which of them are drawn see-through: the
// variants for sight, destruction and damage (flat and modelled alike), walls between tiles,
// what is never drawn or always drawn, the objects of tile (0, 0), the camera-near fade and a
// unit inside a building, and the opaque list's grouping by model.
#include "battle/state/BattleStateAccess.h"
#include "battleview/objects/ObjectsFixture.h"

#include "battle/BattleDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using battleviewtest::ObjectsFixture;

// What the two lists hold for one object. The defaults stand for an object in neither list: 255
// lies outside the forms 0 to 3 that the cases expect, so a missing object fails a check on its
// variant instead of passing as form 0.
struct TFound {
  int times = 0;          // entries of the object in both lists
  bool seeThrough = false;
  std::uint8_t variant = 255;
  // Squared distance to the eye; only a see-through entry sets it, so an opaque object leaves it
  // at -1.
  float distance2 = -1.0f;
};

// One choice object serves all the passes of a test, so a count of 1 in a later pass also requires
// that Choose drops the entries of the pass before.
class MapObjectChoiceTest : public ObjectsFixture {
 protected:
  // Reads both lists to their end instead of stopping at the first match, so an object listed
  // twice, or once in each list, shows up as times 2. The see-through list is read last, and its
  // variant wins then.
  TFound Find(std::uint32_t index) {
    TFound found;
    for (const TOpaqueObject& o : choice.Opaque()) {
      if (o.index != index) continue;
      ++found.times;
      found.variant = o.variant;
    }
    for (const TSeeThroughObject& o : choice.SeeThrough()) {
      if (o.index != index) continue;
      ++found.times;
      found.seeThrough = true;
      found.variant = o.variant;
      found.distance2 = o.distance2;
    }
    return found;
  }
  // The index only picks what is reported; the choice itself runs over the whole map.
  TFound Choose(std::uint32_t index, const TObjectViewInput& input) {
    choice.Choose(input);
    return Find(index);
  }
  TFound Choose(std::uint32_t index) { return Choose(index, Input()); }

  CMapObjectChoice choice;
};

// The expected forms add up from two parts: 1 when the tile is not seen, and 2 when the object is
// destroyed or its tile's damage reaches the threshold. Hidden and destroyed is 1 + 2 = 3.
// Destroyed and damaged together still add 2 only once, so 3 is the highest form.
TEST_F(MapObjectChoiceTest, TheVariantFollowsSightDestructionAndDamageForFlatAndModelledObjects) {
  struct TCase {
    const char* what;
    bool seen;
    bool destroyed;
    // The threshold is inclusive: 150 gives the damaged form and 149 does not.
    std::uint8_t damage;  // of the tile
    bool revealAll;
    bool forcePurchase;
    std::uint8_t variant;
  };
  const TCase cases[] = {
      {"seen", true, false, 0, false, false, 0},
      {"hidden: never the seen form", false, false, 0, false, false, 1},
      {"hidden and destroyed", false, true, 0, false, false, 3},
      {"seen and destroyed", true, true, 0, false, false, 2},
      {"seen, damage at the threshold", true, false, 150, false, false, 2},
      {"seen, damage just below it", true, false, 149, false, false, 0},
      {"hidden, damage at the threshold", false, false, 150, false, false, 3},
      {"destroyed and damaged: no form beyond 3", false, true, 255, false, false, 3},
      {"hidden, everything revealed", false, false, 0, true, false, 0},
      {"hidden, while forces are bought", false, false, 0, false, true, 0},
  };
  for (CObjectDef* def : {house, barn}) {
    const std::uint32_t index = Put(def, 20.5f, 20.5f);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(def->name) + ": " + c.what);
      // Each pass writes sight, damage and the destroyed mark anew, so no case depends on the one
      // before it.
      map->GetTile(20, 20).sight = c.seen ? 1u : 0u;
      map->GetTile(20, 20).damage = c.damage;
      // Destruction is marked on the object itself, while damage belongs to the tile it stands on.
      Object(index).drawFlag = c.destroyed ? 1 : 0;
      TObjectViewInput input = Input();
      input.revealAll = c.revealAll;
      input.forcePurchase = c.forcePurchase;
      const TFound found = Choose(index, input);
      EXPECT_EQ(found.times, 1);
      EXPECT_FALSE(found.seeThrough);
      EXPECT_EQ(found.variant, c.variant);
    }
    // Clears the tile, so that the next definition stands there alone.
    map->DeleteObject(Object(index).id);
  }
  // A definition without a threshold has no damaged forms.
  const std::uint32_t fenceIndex = Put(fence, 22.5f, 20.5f);
  map->GetTile(22, 20).sight = 1;
  // 255 is the most a byte can hold, so no damage value brings the fence out of form 0.
  map->GetTile(22, 20).damage = 255;
  EXPECT_EQ(Choose(fenceIndex).variant, 0);
}

// A wall lies between two tiles, and the case is decided by both: one seen tile is enough for the
// seen form, and one damaged tile is enough for the damaged form. The two may differ: with (20,
// 20) seen and (19, 20) damaged, a left-side wall gets 0 + 2 = 2.
TEST_F(MapObjectChoiceTest, AWallCountsAsSeenWhenEitherOfItsTilesIsAndTakesTheWorseDamage) {
  struct TCase {
    const char* what;
    // A whole number puts the wall on a tile's edge, and the half on the other axis is the middle
    // of that edge: (20.0, 20.5) is the left side of tile (20, 20), and (20.5, 20.0) is its top.
    float x, y;             // the wall's tile point
    std::int32_t seenX, seenY;  // the one tile the side sees (-1: none)
    std::int32_t damagedX, damagedY;  // the tile at the threshold (-1: none)
    std::uint8_t variant;
  };
  const TCase cases[] = {
      // The left side of tile (20, 20): its neighbour is (19, 20).
      {"left side, its own tile seen", 20.0f, 20.5f, 20, 20, -1, 0, 0},
      {"left side, the tile to the left seen", 20.0f, 20.5f, 19, 20, -1, 0, 0},
      {"left side, the tile above seen is no neighbour", 20.0f, 20.5f, 20, 19, -1, 0, 1},
      {"left side, both hidden", 20.0f, 20.5f, -1, 0, -1, 0, 1},
      {"left side, seen, the neighbour damaged", 20.0f, 20.5f, 20, 20, 19, 20, 2},
      {"left side, hidden, its own tile damaged", 20.0f, 20.5f, -1, 0, 20, 20, 3},
      // The top of tile (20, 20): its neighbour is (20, 19).
      {"top, the tile above seen", 20.5f, 20.0f, 20, 19, -1, 0, 0},
      {"top, the tile to the left seen is no neighbour", 20.5f, 20.0f, 19, 20, -1, 0, 1},
      {"top, seen, the tile above damaged", 20.5f, 20.0f, 20, 20, 20, 19, 2},
      {"top, seen, the tile to the left damaged", 20.5f, 20.0f, 20, 20, 19, 20, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t index = Put(wall, c.x, c.y);
    // Without an edge key the object would not count as a wall between tiles, and the neighbour
    // cases would prove nothing.
    ASSERT_NE(Object(index).edgeKey, 0u);
    if (c.seenX >= 0) map->GetTile(c.seenX, c.seenY).sight = 1;
    // Taken from the definition, so the tile stands exactly at the wall's threshold.
    if (c.damagedX >= 0) map->GetTile(c.damagedX, c.damagedY).damage = wall->damage;
    const TFound found = Choose(index);
    EXPECT_EQ(found.times, 1);
    EXPECT_EQ(found.variant, c.variant);
    // The block covers (20, 20) and both neighbours, (19, 20) and (20, 19), so no sight or damage
    // reaches the next case.
    for (std::int32_t y = 18; y <= 21; ++y)
      for (std::int32_t x = 18; x <= 21; ++x) {
        map->GetTile(x, y).sight = 0;
        map->GetTile(x, y).damage = 0;
      }
    map->DeleteObject(Object(index).id);
  }
  // Everything revealed: a wall between hidden tiles is seen too.
  const std::uint32_t index = Put(wall, 20.0f, 20.5f);
  TObjectViewInput input = Input();
  input.revealAll = true;
  EXPECT_EQ(Choose(index, input).variant, 0);
}

// The tile's sight stays 1 throughout, so the outcome turns on the object's own seenMask, the view
// and the definition's flags. Always-drawn lifts the need to be in view, and never-drawn beats
// everything else.
TEST_F(MapObjectChoiceTest, WhatIsConsideredAndWhatIsInView) {
  const std::uint32_t index = Put(house, 30.5f, 30.5f);
  map->GetTile(30, 30).sight = 1;
  const std::uint32_t side = static_cast<std::uint32_t>(ScreenState(battle).mViewingSide);
  struct TCase {
    const char* what;
    std::uint8_t seenMask;
    bool editor;
    bool revealAll;
    bool inView;
    std::uint8_t alwaysShow;
    // A set of bits: the last case pairs never-drawn with the fade bit, so the flag has to be
    // found by masking and not by comparing the whole byte.
    std::uint8_t flagsA;
    bool drawn;
  };
  // One bit per side: for side 0, mine is 0x01 and other is 0xFE. The cast cuts the complement,
  // which is computed as an int, back to a byte.
  const std::uint8_t mine = static_cast<std::uint8_t>(1u << side), other = static_cast<std::uint8_t>(~mine);
  const TCase cases[] = {
      {"seen by the side, in view", mine, false, false, true, 0, 0, true},
      {"seen by the other side only", other, false, false, true, 0, 0, false},
      {"never seen, in the editor", 0, true, false, true, 0, 0, true},
      {"never seen, everything revealed", 0, false, true, true, 0, 0, true},
      {"seen, out of view", mine, false, false, false, 0, 0, false},
      {"seen, out of view, always drawn", mine, false, false, false, 1, 0, true},
      {"never drawn, whatever else holds", 0xFF, true, true, true, 1, OBJECT_NEVER_DRAWN, false},
      {"never drawn, see-through flag beside it", 0xFF, false, false, true, 0, OBJECT_NEVER_DRAWN | OBJECT_FADE, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    house->alwaysShow = c.alwaysShow;
    house->flagsA = c.flagsA;
    // Always-drawn objects are held by tile (0, 0): the chains are built again.
    map->RebuildTileFlags();
    // Set after the rebuild, so that Choose reads exactly the mask of the case.
    Object(index).seenMask = c.seenMask;
    view = c.inView ? Only(30, 30) : Only(20, 20);
    TObjectViewInput input = Input();
    input.editor = c.editor;
    input.revealAll = c.revealAll;
    EXPECT_EQ(Choose(index, input).times, c.drawn ? 1 : 0);
  }
}

TEST_F(MapObjectChoiceTest, TileZeroObjectsAreDrawnOnceWhateverIsInViewAndNoChainChanges) {
  // Set before the houses are put down, since an always-drawn object is chained to tile (0, 0) and
  // not to the tile it stands on.
  house->alwaysShow = 1;
  const std::uint32_t far = Put(house, 40.5f, 40.5f);
  const std::uint32_t offMap = Put(house, -3.5f, 70.5f);
  const std::uint32_t plain = Put(fence, 25.5f, 25.5f);
  ASSERT_EQ(Object(offMap).tileKey, TILE_KEY_OUTSIDE);
  // Seen by every side, so only the view can keep an object out of the lists.
  for (std::uint32_t i : {far, offMap, plain}) Object(i).seenMask = 0xFF;
  // A copy of every chain link and every tile's first object, compared after all the passes:
  // Choose may walk the chains but must leave them as they were.
  std::vector<std::uint16_t> links, heads;
  for (std::uint32_t i = 0; i < map->GetObjectCount(); ++i) links.push_back(Object(i).nextOnTile);
  for (std::int32_t y = 0; y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x) heads.push_back(map->GetTileSide(x, y).firstObject);

  struct TCase {
    const char* what;
    CVisibleTiles tiles;
    bool plainDrawn;
  };
  // The whole-map view contains tile (0, 0) itself, so its chain could be met twice there, once as
  // a tile in view and once for the always-drawn objects. The count must still be 1.
  const TCase cases[] = {{"the whole map (the view starts at tile 0, 0)", All(), true},
                         {"one tile elsewhere", Only(20, 20), false},
                         {"the plain object's tile", Only(25, 25), true},
                         {"the far corner", Only(63, 63), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    view = c.tiles;
    choice.Choose(Input());
    EXPECT_EQ(Find(far).times, 1);
    EXPECT_EQ(Find(offMap).times, 1);
    EXPECT_EQ(Find(plain).times, c.plainDrawn ? 1 : 0);
    // Off the map an object is on no tile the side sees.
    EXPECT_EQ(Find(offMap).variant, 1);
  }
  std::vector<std::uint16_t> linksAfter, headsAfter;
  for (std::uint32_t i = 0; i < map->GetObjectCount(); ++i) linksAfter.push_back(Object(i).nextOnTile);
  for (std::int32_t y = 0; y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x) headsAfter.push_back(map->GetTileSide(x, y).firstObject);
  EXPECT_EQ(linksAfter, links);
  EXPECT_EQ(headsAfter, heads);

  // A chain that loops back on itself ends all the same.
  Object(plain).nextOnTile = static_cast<std::uint16_t>(plain);
  // Only the looping tile is in view, so the walk is sure to enter the loop.
  view = Only(25, 25);
  choice.Choose(Input());
  // The number of entries is left open here; what counts is that Choose returns and the object is
  // not lost.
  EXPECT_GE(Find(plain).times, 1);
}

TEST_F(MapObjectChoiceTest, ObjectsNearTheEyeAndBuildingsWithAUnitInsideAreSeeThrough) {
  const std::uint32_t nearEye = Put(fence, 20.5f, 20.5f);
  const std::uint32_t farther = Put(fence, 23.5f, 20.5f);
  for (std::int32_t x = 20; x <= 23; ++x) map->GetTile(x, 20).sight = 1;
  TObjectViewInput input = Input();
  input.eyeX = Object(nearEye).X() - 30.0f;
  // The offsets of 30 and 40 give a squared distance of 900 + 1600 = 2500, which is the distance2
  // checked below.
  input.eyeZ = Object(nearEye).Z() + 40.0f;  // 50 world units off
  struct TCase {
    const char* what;
    bool fade;
    float distance;
    bool nearSeeThrough;
  };
  // The comparison is strict: at a distance of 50.5 the fence at 50 fades, at 50.0 it stays
  // opaque. A distance of 0 fades nothing even with the fade on.
  const TCase cases[] = {{"fade off", false, 100.0f, false},
                         {"fade on, farther than the object", true, 50.5f, true},
                         {"fade on, exactly at the object's distance", true, 50.0f, false},
                         {"fade on, nearer than the object", true, 49.0f, false},
                         {"fade on, no distance", true, 0.0f, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    input.nearFade = c.fade;
    input.nearFadeDistance = c.distance;
    choice.Choose(input);
    const TFound found = Find(nearEye);
    EXPECT_EQ(found.times, 1);
    EXPECT_EQ(found.seeThrough, c.nearSeeThrough);
    if (found.seeThrough) {
      EXPECT_FLOAT_EQ(found.distance2, 2500.0f);
    }
    EXPECT_FALSE(Find(farther).seeThrough);  // 3 tiles farther off
  }

  // A unit in a house that shows through: only where the side sees the tile.
  house->flagsA = OBJECT_FADE;
  const std::uint32_t building = Put(house, 30.5f, 30.5f);
  Made(0, "SCOUT", 30, 30);
  // The see-through rule depends on the tile's unit, so the checks below mean something only if
  // the unit really stands there.
  ASSERT_NE(map->GetTile(30, 30).unit, nullptr);
  map->GetTile(30, 30).sight = 1;
  map->GetTile(30, 30).damage = 150;
  TFound found = Choose(building);
  EXPECT_TRUE(found.seeThrough);
  EXPECT_EQ(found.variant, 2);  // the list keeps the damaged form
  // With the tile hidden the building goes back to the opaque list, in form 1 + 2 = 3, although
  // the unit is still inside.
  map->GetTile(30, 30).sight = 0;
  found = Choose(building);
  EXPECT_FALSE(found.seeThrough);
  EXPECT_EQ(found.variant, 3);
  // Without the flag a unit inside changes nothing.
  house->flagsA = 0;
  // Sight is restored, so the missing flag is the only thing left that can keep the building
  // opaque.
  map->GetTile(30, 30).sight = 1;
  EXPECT_FALSE(Choose(building).seeThrough);
}

TEST_F(MapObjectChoiceTest, TheOpaqueListHoldsObjectsOfOneFormTogether) {
  // Interleaved on the map: house, fence, house, fence..., some houses damaged.
  std::vector<std::uint32_t> damagedHouses;
  for (std::int32_t i = 0; i < 12; ++i) {
    const std::int32_t x = 18 + i;
    // Even steps put a house and odd ones a fence. Damage falls on steps 0, 4 and 8, which are all
    // houses, so there are 3 damaged houses, 3 whole ones and 6 fences.
    const std::uint32_t index = Put(i % 2 ? fence : house, static_cast<float>(x) + 0.5f, 20.5f);
    map->GetTile(x, 20).sight = 1;
    if (i % 4 == 0) map->GetTile(x, 20).damage = 200;
    (void)index;
  }
  choice.Choose(Input());
  ASSERT_EQ(choice.Opaque().size(), 12u);
  // Counts, for each pair of definition and damaged state, how many separate runs the list holds.
  // Left in map order, the twelve objects would make twelve runs.
  std::map<std::pair<const CObjectDef*, bool>, int> runs;
  for (std::size_t i = 0; i < choice.Opaque().size(); ++i) {
    const TOpaqueObject& o = choice.Opaque()[i];
    const bool damaged = IsDamagedVariant(o.variant);
    // A run starts at the first entry and wherever the definition or the damaged state differs
    // from the entry before. The test for i == 0 must come first, as it keeps i - 1 from wrapping
    // round.
    if (i == 0 || choice.Opaque()[i - 1].def != o.def || IsDamagedVariant(choice.Opaque()[i - 1].variant) != damaged)
      ++runs[{o.def, damaged}];
    EXPECT_EQ(o.def, Object(o.index).def);
  }
  // Houses damaged, houses whole, fences (a fence has no damaged form): one run each.
  EXPECT_EQ(runs.size(), 3u);
  // Three pairs with one run each mean that every group is unbroken; the order of the groups is
  // left open.
  for (const auto& run : runs) EXPECT_EQ(run.second, 1);
}

}  // namespace
