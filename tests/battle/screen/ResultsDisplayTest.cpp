// The results screen's casualty icons and the deploy/fight button's background.
#include "battle/UnitsFixture.h"
#include "data/Tweak.h"
#include "support/Fatal.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"
#include "world/combat/Combat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace battletest {
namespace {

class ResultsDisplayTest : public UnitsFixture {
 protected:
  ResultsDisplayTest() {
    results = ui.Screen("BattleResults", 3);
    const std::pair<ETweakKey, std::int32_t> layout[] = {
        {TWEAK_LAYOUT_KILLS_ME_X, 100},    {TWEAK_LAYOUT_KILLS_ME_Y, 200},     {TWEAK_LAYOUT_KILLS_ENEMY_X, 600},
        {TWEAK_LAYOUT_KILLS_ENEMY_Y, 210}, {TWEAK_LAYOUT_KILLS_SIZE, 16},      {TWEAK_LAYOUT_KILLS_DELTA_Y, 20},
        {TWEAK_LAYOUT_KILLS_WIDTH, 100},   {TWEAK_LAYOUT_KILLS_DEFAULT, 18},   {TWEAK_LAYOUT_KILLS_HEIGHT, 50}};
    for (const auto& [key, value] : layout) {
      saved.emplace_back(key, gTweak[key]);
      gTweak.Set(key, value);
    }
    for (std::uint32_t t = 0; t < 3; ++t) {
      std::snprintf(arena->GetSquadTemplate(t).mIconName, 16, "ICON%u", t);
    }
  }
  ~ResultsDisplayTest() override {
    for (const auto& [key, value] : saved) gTweak.Set(key, value);
  }
  std::int32_t& Casualties(std::int32_t side, std::uint32_t squad) {
    return battle->GetCombat()->mCasualtiesByTemplate[side][squad];
  }
  // The icons' rectangles (left, top) in the order made (a new child goes first).
  std::vector<std::pair<std::int32_t, std::int32_t>> Places() {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (CUIObject* icon = battle->mKillsContainer->GetFirstChild(); icon; icon = icon->GetNextSibling()) {
      out.emplace_back(icon->GetRect().left, icon->GetRect().top);
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
  CUIImage* FirstIcon() {
    CUIObject* last = nullptr;
    for (CUIObject* icon = battle->mKillsContainer->GetFirstChild(); icon; icon = icon->GetNextSibling()) last = icon;
    return dynamic_cast<CUIImage*>(last);
  }

  CUIObject* results = nullptr;
  std::vector<std::pair<ETweakKey, std::int32_t>> saved;
};

TEST_F(ResultsDisplayTest, CasualtyIconsShareTheWidthButStandNoFartherApartThanTheDefault) {
  struct Case {
    std::int32_t count;
    std::vector<std::int32_t> lefts;
  } cases[] = {
      {30, {100, 103, 106, 110, 113, 116, 120, 123, 126, 130}},   // 100 / 30 = 3.33 apart, truncated
      {2, {100, 118}},                                            // 50 apart held to 18
      {5, {100, 118, 136, 154, 172}},                             // 20 apart held to 18
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Casualties(1, 0) = c.count;
    battle->FillKillsDisplay("BattleResults");
    const auto places = Places();
    ASSERT_EQ(places.size(), static_cast<std::size_t>(c.count));
    for (std::size_t k = 0; k < c.lefts.size(); ++k) {
      EXPECT_EQ(places[k].first, c.lefts[k]) << k;
      EXPECT_EQ(places[k].second, 200);
    }
  }
  // Each icon: the template's icon, a square of LayoutKillsSize, the name and count as tooltip.
  CUIImage* icon = FirstIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetRect().right - icon->GetRect().left, 16);
  EXPECT_EQ(icon->GetRect().bottom - icon->GetRect().top, 16);
  EXPECT_NE(icon->GetTexture().handle, 0u);
  const std::u16string tooltip = icon->GetTooltipText(0).GetText();
  EXPECT_EQ(tooltip.substr(tooltip.size() - 3), u" x5");
  EXPECT_EQ(battle->mKillsContainer->GetId().value, static_cast<std::int32_t>(0xB5410111u));
  EXPECT_EQ(icon->GetId().value, static_cast<std::int32_t>(0xB5410112u));
}

TEST_F(ResultsDisplayTest, CasualtiesBeyondTheWidthGiveOneIconForEachPlaceOfIt) {
  Casualties(1, 0) = 2000000000;   // a saved battle's counter
  battle->FillKillsDisplay("BattleResults");
  const auto places = Places();
  ASSERT_EQ(places.size(), 100u);   // lefts 100 .. 199, as the 2 billion icons would stand
  EXPECT_EQ(places.front().first, 100);
  EXPECT_EQ(places.back().first, 199);
  Casualties(1, 0) = 150;
  battle->FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 100u);
  EXPECT_EQ(Places().back().first, 199);
}

TEST_F(ResultsDisplayTest, SidesRowsAndColumnsFollowTheLayout) {
  battle->mViewingSide = 0;
  Casualties(1, 0) = 1;   // the viewer's kills: the "me" column
  Casualties(1, 1) = 1;
  Casualties(1, 2) = 1;   // the third row would pass the height: a new column
  Casualties(0, 2) = 1;   // the viewer's losses: the enemy column
  battle->FillKillsDisplay("BattleResults");
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {100, 200}, {100, 220}, {210, 200}, {600, 210}};
  EXPECT_EQ(Places(), expected);

  battle->mViewingSide = 1;
  battle->FillKillsDisplay("BattleResults");
  const std::vector<std::pair<std::int32_t, std::int32_t>> turned = {
      {600, 210}, {600, 230}, {710, 210}, {100, 200}};
  EXPECT_EQ(Places(), turned);
}

TEST_F(ResultsDisplayTest, EachFillReplacesTheIconsAndAMissingObjectLeavesNone) {
  Casualties(0, 1) = 3;
  battle->FillKillsDisplay("BattleResults");
  battle->FillKillsDisplay("BattleResults");
  std::int32_t containers = 0;
  for (CUIObject* child = results->GetFirstChild(); child; child = child->GetNextSibling()) ++containers;
  EXPECT_EQ(containers, 1);
  EXPECT_EQ(Places().size(), 3u);

  battle->FillKillsDisplay("NoSuchObject");
  EXPECT_EQ(battle->mKillsContainer, nullptr);
  EXPECT_EQ(results->GetFirstChild(), nullptr);

  // The UI made again took the container with it: nothing is deleted twice.
  battle->FillKillsDisplay("BattleResults");
  delete battle->mKillsContainer;
  battle->FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 3u);
}

TEST_F(ResultsDisplayTest, CasualtiesOfATemplateBeyondTheTemplatesShowNothing) {
  // A saved battle may carry them; the results screen shows the rest and goes on.
  Casualties(0, 3) = 1;
  Casualties(0, 1) = 2;
  battle->FillKillsDisplay("BattleResults");
  EXPECT_EQ(Places().size(), 2u);
}

TEST_F(ResultsDisplayTest, TheDeployFightButtonShowsTheSideIconOfTheSideToMove) {
  auto* back = ui.Widget<CUIImage>("DEPLOYFIGHTBUTTON_BACK", results, KernelRect{0, 0, 64, 32}, nullptr, -1, -1);
  battle->mSideIcons[0] = 41;
  battle->mSideIcons[1] = 42;
  seams.assets.sizes[42] = {128, 64};
  battle->mSideToMove = 1;
  battle->DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 42u);
  EXPECT_EQ(back->GetTexture().width, 128);
  EXPECT_EQ(back->mTexelRect.right - back->mTexelRect.left, 128);   // the whole texture
  battle->mSideToMove = 2;
  battle->DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 42u);
  battle->mSideToMove = 0;
  battle->DeployFightBack();
  EXPECT_EQ(back->GetTexture().handle, 41u);
}

}  // namespace
}  // namespace battletest
