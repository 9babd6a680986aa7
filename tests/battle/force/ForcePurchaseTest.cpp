// The force purchase: buying and selling within the points, the placements a purchase takes
// and frees, the panel's order, and the battle filling the panel and starting with what was
// bought.
#include "battle/UnitsFixture.h"

#include "battle/force/ForcePurchasePanel.h"
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {
namespace {

constexpr std::uint32_t kWalker = 0;  // costs 100
constexpr std::uint32_t kTank = 1;    // costs 300

// A force panel that only buys, as the front end's does without its buttons.
class CPurchasePanel : public CUIObject, public CForcePurchasePanel {
 public:
  explicit CPurchasePanel(CUIObject* parent) : CUIObject(UIObjectId{0x4343}, parent) { SetName("ForceControl"); }
  void Refresh() override { ++refreshes; }
  CForcePurchase& Purchase() { return mPurchase; }
  int refreshes = 0;

 protected:
  bool IsPlacementPanel() const override { return true; }
};

class ForcePurchaseTest : public UnitsFixture {
 protected:
  // A placement of side 0 on (x, y), outside the force, with the given selection value.
  MapUnitPlacement& Placement(std::uint32_t squad, std::int32_t x, std::int32_t y, std::int32_t selection = 0) {
    CBattleMap& map = *battle->GetMap();
    MapUnitPlacement& p = map.mPlacements[0][map.mPlacementCount[0]++];
    p = MapUnitPlacement{squad, x, y, 90, 0, -1, 0, 0, 0, 0};
    p.SetSelectionValue(selection);
    return p;
  }
  std::vector<std::int32_t> Selections() {
    std::vector<std::int32_t> out;
    const CBattleMap& map = *battle->GetMap();
    for (std::uint32_t i = 0; i < map.mPlacementCount[0]; ++i) out.push_back((map.mPlacements[0][i].selection >> 1) & 3);
    return out;
  }
};

TEST_F(ForcePurchaseTest, BuyingAndSellingKeepWithinThePointsTheCountsAndTheFixedUnits) {
  struct TCase {
    const char* name;
    std::int32_t points;      // left before the step
    std::uint32_t available;
    std::uint32_t fixed;
    std::uint32_t extra;      // bought beyond the fixed ones before the step
    bool buy;                 // else a sale
    bool done;
    std::int32_t pointsAfter;
    std::uint32_t boughtAfter;
  };
  const TCase cases[] = {
      {"points equal to the cost buy and leave 0", 100, 2, 0, 0, true, true, 0, 1},
      {"too few points buy nothing", 99, 2, 0, 0, true, false, 99, 0},
      {"all bought buys nothing", 500, 2, 0, 2, true, false, 500, 2},
      {"a sale gives the cost back", 0, 2, 0, 1, false, true, 100, 0},
      {"selling stops at the fixed count", 0, 3, 1, 0, false, false, 0, 1},
      {"a bought unit beside a fixed one sells", 0, 3, 1, 1, false, true, 100, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CForcePurchase purchase;
    purchase.Init(c.points + 100 * static_cast<std::int32_t>(c.extra), false);
    for (std::uint32_t i = 0; i < c.available; ++i) purchase.AddUnit(kWalker, i < c.fixed);
    for (std::uint32_t i = 0; i < c.extra; ++i) ASSERT_TRUE(purchase.Buy(0, -1, -1, {}));
    ASSERT_EQ(purchase.GetPointsLeft(), c.points);
    EXPECT_EQ(c.buy ? purchase.Buy(-1, -1, -1, {}) : purchase.Sell(-1, -1, -1, {}), c.done);
    EXPECT_EQ(purchase.GetPointsLeft(), c.pointsAfter);
    EXPECT_EQ(purchase.GetEntry(0).bought, c.boughtAfter);
    EXPECT_EQ(purchase.GetTotalPoints(), c.points + 100 * static_cast<std::int32_t>(c.extra));
  }
}

TEST_F(ForcePurchaseTest, EntriesCountTheirTemplatesAndASixtyFifthTemplateIsIgnored) {
  worldtest::LoadTerrainText(worldtest::kSmallTerrain);
  std::string squads = std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + "\n";
  for (int i = 0; i < 65; ++i)
    squads += "FOOT,S" + std::to_string(i) + "," + std::to_string(i + 1) + ",ALPHA,10," + worldtest::kRequiredValues + "\n";
  {
    worldtest::ScopedFolder folder(worldtest::MakeSquadFolder("force_squads", squads));
    arena = std::make_unique<CSideArena>(nullptr);
  }
  CForcePurchase purchase;
  purchase.Init(1000, false);
  EXPECT_EQ(purchase.GetSelectedEntry(), -1);
  EXPECT_TRUE(purchase.AddUnit(3, true));
  EXPECT_EQ(purchase.GetSelectedEntry(), 0);  // the first entry is chosen
  EXPECT_TRUE(purchase.AddUnit(3, false));
  const TForceEntry& first = purchase.GetEntry(0);
  EXPECT_EQ(first.available, 2u);
  EXPECT_EQ(first.bought, 1u);
  EXPECT_EQ(first.fixed, 1u);
  for (std::uint32_t t = 0; t < 65; ++t) purchase.AddUnit(t, false);
  EXPECT_EQ(purchase.GetEntryCount(), 64u);
  EXPECT_EQ(purchase.FindTemplate(64), -1);
  // What scripts read of an entry: fixed in bits 24-30, the rest bought in 16-23, the template.
  ASSERT_TRUE(purchase.Buy(0, -1, -1, {}));
  EXPECT_EQ(purchase.Pack(0), (1u << 24) | (1u << 16) | 3u);

  // A template the side store does not hold is a failed assertion.
  EXPECT_FATAL_CONTAINS(purchase.AddUnit(65, false), "index < mNumSquadTemplates");
}

TEST_F(ForcePurchaseTest, ThePanelListsFixedOnlyEntriesFirstThenPartlyFixedThenTheRest) {
  CForcePurchase purchase;
  purchase.Init(1000, false);
  purchase.AddUnit(kWalker, false);
  purchase.AddUnit(kTank, true);
  purchase.AddUnit(kTank, false);
  purchase.SelectPosition(0);
  purchase.Sort();
  EXPECT_EQ(purchase.GetEntry(0).squadTemplate, kTank);  // partly fixed: before the unfixed
  EXPECT_EQ(purchase.GetEntry(1).squadTemplate, kWalker);
  // The selected position keeps its place: the entry now there is the one selected.
  EXPECT_EQ(purchase.GetSelectedEntry(), 0);

  CForcePurchase fixedOnly;
  fixedOnly.Init(0, false);
  fixedOnly.AddUnit(kWalker, false);
  fixedOnly.AddUnit(kTank, true);
  fixedOnly.Sort();
  EXPECT_EQ(fixedOnly.GetEntry(0).squadTemplate, kTank);
  EXPECT_EQ(fixedOnly.GetEntry(0).order, 0u);
  EXPECT_EQ(fixedOnly.GetEntry(1).order, 1u);
  // The buttons travel with their entries.
  EXPECT_EQ(fixedOnly.GetEntry(0).slot, 1u);
  EXPECT_EQ(fixedOnly.GetEntry(1).slot, 0u);

  CForcePurchase none;
  none.Init(0, false);
  EXPECT_TRUE(none.AllBought());
  EXPECT_TRUE(none.Begun());  // nothing to buy: the player may be done
  EXPECT_FALSE(fixedOnly.AllBought());
  EXPECT_TRUE(fixedOnly.Begun());  // a fixed unit counts as bought
}

TEST_F(ForcePurchaseTest, PlacementBuysMarkTheirPlacementsAndSalesFreeThePanelsLatestFirst) {
  Placement(kWalker, 20, 20);
  Placement(kWalker, 21, 20);
  Placement(kWalker, 22, 20);
  Placement(kTank, 23, 20);
  CForcePurchase purchase;
  purchase.Init(1000, true);
  for (int i = 0; i < 3; ++i) purchase.AddUnit(kWalker, false);
  purchase.AddUnit(kTank, false);
  const TForcePlacements placements = battle->ForcePlacements();
  ASSERT_EQ(placements.accepted, 0xFu);

  // On its tile a placement is bought as chosen there; from the panel the first free one.
  EXPECT_TRUE(purchase.Buy(0, 21, 20, placements));
  EXPECT_TRUE(purchase.Buy(0, -1, -1, placements));
  EXPECT_TRUE(purchase.Buy(0, -1, -1, placements));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{1, 2, 1, 0}));
  EXPECT_EQ(purchase.GetPointsLeft(), 700);
  // A tile with no placement of the template buys nothing.
  EXPECT_FALSE(purchase.Buy(1, 20, 20, placements));
  EXPECT_EQ(purchase.GetPointsLeft(), 700);

  // Sales from the panel free what the panel bought, from the last placement back, before
  // what was chosen on the map.
  EXPECT_TRUE(purchase.Sell(0, -1, -1, placements));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{1, 2, 0, 0}));
  EXPECT_TRUE(purchase.Sell(0, -1, -1, placements));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{0, 2, 0, 0}));
  EXPECT_TRUE(purchase.Buy(0, -1, -1, placements));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{1, 2, 0, 0}));
  // A sale on a tile whose placement was not bought sells nothing.
  EXPECT_FALSE(purchase.Sell(0, 22, 20, placements));
  EXPECT_TRUE(purchase.Sell(0, 21, 20, placements));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{1, 0, 0, 0}));
  EXPECT_EQ(purchase.GetEntry(0).bought, 1u);
  EXPECT_EQ(purchase.GetPointsLeft(), 900);
}

TEST_F(ForcePurchaseTest, PlacementsInTheForceReinforcementsAndKeptBackUnitsAreNotForSale) {
  Placement(kWalker, 20, 20).flags = 1;         // in the force from the start
  Placement(kWalker, 21, 20).flags = 1 << 1;    // reinforcement group 1
  Placement(kWalker, 22, 20).startState = 2;    // kept back for the scenario's script
  Placement(kWalker, 23, 20);
  EXPECT_EQ(battle->ForcePlacements().accepted, 0x8u);
  CForcePurchase purchase;
  purchase.Init(1000, true);
  purchase.AddUnit(kWalker, false);
  purchase.AddUnit(kWalker, false);
  EXPECT_TRUE(purchase.Buy(0, -1, -1, battle->ForcePlacements()));
  // No placement left to take: the second is not bought.
  EXPECT_FALSE(purchase.Buy(0, -1, -1, battle->ForcePlacements()));
  EXPECT_EQ(Selections(), (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST_F(ForcePurchaseTest, TheBattleOffersItsPlacementsAndBeginsWithWhatWasBought) {
  auto* panel = new CPurchasePanel(battle);
  Placement(kWalker, 20, 20).flags = 1;  // fixed
  Placement(kWalker, 21, 20);
  Placement(kWalker, 22, 20);
  Placement(kTank, 23, 20);
  Placement(kTank, 24, 20).flags = 1 << 1;  // a reinforcement: not offered
  battle->GetMap()->mReinforcements[0][0].turn = 5;
  battle->GetMap()->mPoints[0] = 400;       // not enough for the 500 of the default force
  battle->SetupForcePurchase();
  CForcePurchase& purchase = panel->Purchase();
  EXPECT_EQ(purchase.GetTotalPoints(), 400);
  ASSERT_EQ(purchase.GetEntryCount(), 2u);
  EXPECT_EQ(purchase.GetEntry(0).squadTemplate, kWalker);  // partly fixed, first
  EXPECT_EQ(purchase.GetEntry(0).available, 3u);
  EXPECT_EQ(purchase.GetEntry(0).bought, 1u);
  EXPECT_EQ(purchase.GetEntry(1).available, 1u);
  EXPECT_EQ(purchase.GetEntry(1).bought, 0u);
  EXPECT_GT(panel->refreshes, 0);

  panel->Trade(1, true);  // the tank
  EXPECT_EQ(panel->GetRemainingPoints(), 100);
  battle->CompleteForcePurchase();
  // The fixed walker and the tank fight; the walkers not bought stay out, and the
  // reinforcement waits for its turn.
  const CSide& side = battle->GetSide(0);
  ASSERT_EQ(side.mUnitCount, 2u);
  EXPECT_EQ(side.mUnits[0].mTileX, 20);
  EXPECT_EQ(side.mUnits[1].mTileX, 23);
}

TEST_F(ForcePurchaseTest, ADefaultForceWithinThePointsIsBoughtAtOnceAndOneBeyondThemNotAtAll) {
  auto* panel = new CPurchasePanel(battle);
  for (std::int32_t points : {400, 399}) {
    SCOPED_TRACE(points);
    battle->GetMap()->mPlacementCount[0] = 0;
    Placement(kWalker, 20, 20);
    Placement(kWalker, 21, 20, 1);  // the scenario's default force
    Placement(kTank, 23, 20, 1);
    battle->GetMap()->mPoints[0] = points;
    battle->SetupForcePurchase();
    const bool fits = points == 400;
    EXPECT_EQ(panel->GetRemainingPoints(), fits ? 0 : points);
    // Each default unit on its own placement, as if chosen on its tile.
    EXPECT_EQ(Selections(), fits ? (std::vector<std::int32_t>{0, 2, 2}) : (std::vector<std::int32_t>{0, 0, 0}));
  }
}

TEST_F(ForcePurchaseTest, ASideWithoutPointsAndTheComputersSideBeginWithTheUnitsAsPlaced) {
  // A scenario as the editor leaves it: every unit placed, none fixed.
  struct TCase {
    const char* name;
    std::int32_t points0;
    std::int32_t aiSides;
    std::uint32_t offered;  // panel entries for side 0
    std::uint32_t units0;
    std::uint32_t units1;
  };
  const TCase cases[] = {
      {"no points: nothing offered, both of side 0 stand, the computer's too", 0, 2, 0, 2, 1},
      {"points: side 0 buys (nothing here), the computer's side stands as placed", 400, 2, 1, 0, 1},
      {"no computer: side 1 is nobody's purchase and stays out", 400, 0, 1, 0, 0},
  };
  auto* panel = new CPurchasePanel(battle);
  CBattleMap& map = *battle->GetMap();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    seams.game.aiSides = c.aiSides;
    map.mPlacementCount[0] = map.mPlacementCount[1] = 0;
    Placement(kWalker, 20, 20);
    Placement(kWalker, 21, 20);
    map.mPlacements[1][map.mPlacementCount[1]++] = MapUnitPlacement{kWalker, 30, 30, 270, 0, -1, 0, 0, 0, 0};
    map.mPoints[0] = c.points0;
    battle->SetupForcePurchase();
    EXPECT_EQ(panel->Purchase().GetEntryCount(), c.offered);
    battle->CompleteForcePurchase();
    EXPECT_EQ(battle->GetSide(0).mUnitCount, c.units0);
    EXPECT_EQ(battle->GetSide(1).mUnitCount, c.units1);
  }
}

}  // namespace
}  // namespace battletest
