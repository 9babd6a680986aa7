#include "battleview/input/InputFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"
#include "world/WorldFixtures.h"
#include "support/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using inputtest::InputFixture;

std::string Fn(const std::string& head, const std::string& body) { return "FUNCTION " + head + "\n{\n" + body + "}\n"; }

// An order: the FUNCTION, its CHECK_ with `check` as body and a UIBUTTON_ that logs its draw.
std::string Order(const std::string& name, const std::string& check) {
  return Fn(name + "(TILEX, TILEY, ME)", "Log(\"" + name + "\", TILEX, TILEY, ME)\nRETURN 0\n") +
         Fn("CHECK_" + name + "(TILEX, TILEY, UNIT, ME)", check) +
         Fn("UIBUTTON_" + name + "(X, Y, WIDTH, HEIGHT, TILEX, TILEY, ME)",
            "Log(\"draw " + name + "\", X, Y, WIDTH, HEIGHT, TILEX, TILEY, ME)\nRETURN 0\n");
}

const std::string kStart = Fn("STARTTURN(ME)", "RETURN 0\n");

class OrderBarTest : public InputFixture {
 protected:
  // The names of the shown buttons' orders, in bar order.
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < Bar().Count(); ++i) {
      const TOrderChoice& choice = ScreenState(battle).mOrderChoices[static_cast<std::size_t>(i)];
      names.push_back(battle->Orders().GetOrderScript(choice)->GetScript()->GetFunction(choice.function).name);
      EXPECT_TRUE(Bar().Button(static_cast<std::uint32_t>(i))->IsVisible());
    }
    for (std::uint32_t i = static_cast<std::uint32_t>(Bar().Count()); i < ORDER_BAR_BUTTONS; ++i) {
      EXPECT_FALSE(Bar().Button(i)->IsVisible()) << i;
    }
    return names;
  }
  // Unit 0 of side 0 on (20, 20) selected; the mouse on the tile.
  void SelectAndPoint(std::int32_t x, std::int32_t y) {
    Ready(0, "WALKER", 20, 20);
    battle->SetCurrentSelectedUnit(0);
    Hover(x, y);
  }
};

TEST_F(OrderBarTest, CheckResultsShowEnableOrHideButtonsAgainstTheActionPoints) {
  // The cost is TILEX - 22 against 20 action points: -2 hides, -1 shows a disabled button,
  // 0..20 enables it, above 20 disables it.
  UseScript(kStart + Order("TILE_GO", "RETURN TILEX - 22\n"));
  struct TCase {
    std::int32_t x;
    bool shown;
    bool enabled;
  } cases[] = {{20, false, false}, {21, true, false}, {22, true, true}, {42, true, true}, {43, true, false}};
  SelectAndPoint(22, 25);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.x);
    Hover(c.x, 25);
    ASSERT_EQ(HoverX(), c.x);
    Tick();
    ASSERT_EQ(Shown().size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    EXPECT_EQ(Bar().Button(0)->IsEnabled(), c.enabled);
    EXPECT_EQ(ScreenState(battle).mOrderChoices[0].result, c.x - 22);
  }
}

TEST_F(OrderBarTest, HigherPriorityStandsFirstAndEqualOnesKeepScriptOrderWithTheirImages) {
  // B's check sets priority 5 and its own image, colour and tooltip; A and C leave priority 0.
  UseScript(kStart + Order("ALL_A", "RETURN 1\n") +
            Order("ALL_B", "SetIconPriority(5)\nSetUITexture(\"B_ICON\", \"FF00FF00\")\nSetUITooltip(\"B tip\")\nRETURN 1\n") +
            Order("ALL_C", "RETURN 1\n"));
  SelectAndPoint(25, 25);
  Tick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"ALL_B", "ALL_A", "ALL_C"}));
  EXPECT_EQ(ScreenState(battle).mOrderChoices[0].priority, 5);
  // The image and tooltip the check chose follow B to the first button; its colour yields to
  // the layout.
  CUIButton& first = *Bar().Button(0);
  EXPECT_EQ(first.mImage.handle, ui.textures.FindTexture("DATA/UI/TEXTURES", "B_ICON.TGA").handle);
  EXPECT_EQ(Bar().Button(1)->mImage.handle, ui.textures.FindTexture("DATA/UI/TEXTURES", ORDER_BUTTON_TEXTURE).handle);
  EXPECT_EQ(std::u16string(first.GetTooltipText(0).GetText()), u"B tip");
  EXPECT_EQ(std::u16string(Bar().Button(1)->GetTooltipText(0).GetText()), u"");
  EXPECT_EQ(first.mSecondaryColour, 0xFF000000u);
  EXPECT_TRUE(first.mUseSecondaryColour);
  // The next tick starts every button from the plain image again.
  UseScript(kStart);
  ScreenState(battle).mSelectedUnit = -1;
  Tick();
  EXPECT_EQ(first.mImage.handle, ui.textures.FindTexture("DATA/UI/TEXTURES", ORDER_BUTTON_TEXTURE).handle);
}

TEST_F(OrderBarTest, SixteenOrdersAtMost) {
  std::string script = kStart;
  for (int i = 0; i < 17; ++i) script += Order("ALL_O" + std::to_string(i), "RETURN 0\n");
  UseScript(script);
  SelectAndPoint(25, 25);
  Tick();
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 16u);
  EXPECT_EQ(shown.back(), "ALL_O15");
  // The Space key's clearing empties the bar until the next tick.
  Bar().Clear();
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(ScreenState(battle).mOrderChoices.empty());
}

TEST_F(OrderBarTest, AnUnseenEnemyIsOfferedTileOrdersAndASeenOneUnitOrders) {
  UseScript(kStart + Order("UNIT_FIRE", "RETURN 1\n") + Order("TILE_MOVE", "RETURN 1\n") +
            Order("ALL_HOLD", "RETURN 1\n"));
  Ready(0, "WALKER", 20, 20);
  Made(1, "TANK", 30, 30);  // side 0 does not see it
  battle->SetCurrentSelectedUnit(0);
  Hover(30, 30);
  Tick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"TILE_MOVE", "ALL_HOLD"}));
  See(0, 30, 30);
  Tick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"UNIT_FIRE", "ALL_HOLD"}));
}

TEST_F(OrderBarTest, ABonusCardsOrdersAreEnabledForAnyCostUpToAMillion) {
  UseScript(kStart);
  // The cost: (TILEX - 20) * 500000 + TILEY - 20.
  ScreenState(battle).mBonusScripts[0][0] =
      Script("BONUS.BSF", kStart + Order("BONUS_DROP", "RETURN (TILEX - 20) * 500000 + TILEY - 20\n"), 0x7100);
  ScreenState(battle).mBonusScriptCount[0] = 1;
  ScreenState(battle).mSelectedBonus = 0;
  struct TCase {
    std::int32_t x, y;
    bool enabled;
  } cases[] = {{20, 20, true}, {22, 20, true}, {22, 21, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.y * 100 + c.x);
    Hover(c.x, c.y);
    Tick();
    ASSERT_EQ(Shown(), std::vector<std::string>{"BONUS_DROP"});
    EXPECT_EQ(Bar().Button(0)->IsEnabled(), c.enabled);
    EXPECT_EQ(ScreenState(battle).mOrderChoices[0].kind, ORDER_KIND_BONUS);
    EXPECT_EQ(ScreenState(battle).mOrderChoices[0].owner, 0);
  }
  ScreenState(battle).mBonusScripts[0][0] = nullptr;
  ScreenState(battle).mBonusScriptCount[0] = 0;
}

TEST_F(OrderBarTest, TheBarOpensAndClosesOverFourTicksAndNeverOverAnotherObject) {
  UseScript(kStart + Order("ALL_HOLD", "RETURN 1\n") + Order("ALL_WAIT", "RETURN 1\n"));
  SelectAndPoint(25, 25);
  Tick();
  EXPECT_EQ(Bar().Step(), 0);
  EXPECT_EQ(Bar().Button(0)->mDrawColour >> 24, 128u);
  ScreenState(battle).mTargetX = ScreenState(battle).mTargetY = 25;
  std::vector<std::int32_t> steps;
  for (int i = 0; i < 5; ++i) {
    Tick();
    steps.push_back(Bar().Step());
  }
  EXPECT_EQ(Bar().Button(0)->mDrawColour >> 24, 255u);
  ScreenState(battle).mTargetX = ScreenState(battle).mTargetY = -1;
  for (int i = 0; i < 5; ++i) {
    Tick();
    steps.push_back(Bar().Step());
  }
  EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3, 4, 4, 3, 2, 1, 0, 0}));

  // A panel of another screen under the mouse: no bar.
  auto* panel = new CUIObject(UIObjectId{0x4711}, nullptr);
  panel->SetName("PANEL");
  panel->SetRect(KernelRect{0, 0, 1024, 768});
  ui.Manager().AddScreen(panel, UILevel{1}, UI_SCREEN_PLAIN);
  ui.Manager().ShowScreen("PANEL");
  Tick();
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(ScreenState(battle).mOrderChoices.empty());
}

// The buttons belong to the battle's bar along the bottom, so that a button the layout puts over
// that bar is drawn over it and takes the click there; with no bar the battle screen holds them.
TEST_F(OrderBarTest, TheBottomBarHoldsTheButtonsSoThoseOverItAreDrawnAndClickedOnTop) {
  UseScript(kStart + Order("TILE_GO", "RETURN 0\n"));
  SelectAndPoint(20, 20);
  // The bar begins just below a tile the mouse is on: the closed row under the mouse reaches
  // down into it.
  std::int32_t px = 0, py = 0;
  Pixel(21, 21, px, py);
  auto* holder = new CUIObject(UIObjectId{0x4712}, nullptr);
  holder->SetName(BATTLE_BUTTON_HOLDER);
  holder->SetRect(KernelRect{0, py + 40, 1024, 768});
  ui.Manager().AddScreen(holder, UILevel{1}, UI_SCREEN_PLAIN);
  ui.Manager().ShowScreen(BATTLE_BUTTON_HOLDER);
  MoveTo(px, py);
  ASSERT_GE(HoverX(), 0);
  Tick();
  ASSERT_EQ(Shown(), (std::vector<std::string>{"TILE_GO"}));
  CUIButton& button = *Bar().Button(0);
  EXPECT_EQ(button.GetParent(), holder);
  const KernelRect& r = button.GetRect();
  ASSERT_GT(r.bottom, py + 40) << "the row lies over the bar";
  MoveTo((r.left + r.right) / 2, (py + 40 + r.bottom) / 2);
  EXPECT_EQ(ui.Manager().GetObjectUnderMouse(), &button);

  // The holder's screen loaded again (a campaign's own): the bar finds its buttons afresh.
  ui.Manager().RemoveScreen(BATTLE_BUTTON_HOLDER);
  Bar().Clear();
  EXPECT_EQ(Bar().Button(0), nullptr);
  MoveTo(px, py);
  Tick();
  ASSERT_EQ(Shown(), (std::vector<std::string>{"TILE_GO"}));
  EXPECT_EQ(Bar().Button(0)->GetParent(), battle) << "no bar: the battle screen holds them";
}

TEST_F(OrderBarTest, LayoutRowUnderTheMouseColumnAtTheTargetBothOnScreen) {
  TOrderBarPlacement p;
  p.count = 3;
  p.mouseX = 500;
  p.mouseY = 300;
  p.menuX = 1000;
  p.menuY = 700;
  p.screenWidth = 1024;
  p.screenHeight = 768;
  TOrderBarLayout closed = LayOutOrderBar(p);
  EXPECT_EQ(closed.alpha, 128u);
  EXPECT_EQ(closed.side, 64);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(closed.rects[i], (KernelRect{404 + 64 * i, 330, 468 + 64 * i, 394})) << i;

  // Open at the corner: the column is pulled back inside the screen.
  p.step = ORDER_BAR_STEPS;
  TOrderBarLayout open = LayOutOrderBar(p);
  EXPECT_EQ(open.alpha, 255u);
  EXPECT_EQ(open.side, 128);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(open.rects[i], (KernelRect{896, 384 + 128 * i, 1024, 512 + 128 * i})) << i;

  // Half way, on a 2048-wide screen, with the lone single-click order's pulse of 5.
  p.step = 2;
  p.count = 1;
  p.screenWidth = 2048;
  p.screenHeight = 1536;
  p.pulse = 5;
  TOrderBarLayout half = LayOutOrderBar(p);
  EXPECT_EQ(half.alpha, (2u * 128 + 2 * 255) / 4);
  EXPECT_EQ(half.side, (96 + 5) * 2);
  // A row at the right edge moves left to stay whole.
  p = TOrderBarPlacement{};
  p.count = 4;
  p.mouseX = 1000;
  p.mouseY = 760;
  EXPECT_EQ(LayOutOrderBar(p).rects[3], (KernelRect{960, 704, 1024, 768}));
}

TEST_F(OrderBarTest, TheLoneSingleClickOrderPulsesBetweenSAndSPlusFive) {
  std::int32_t low = 99, high = -1;
  for (std::uint32_t frame = 0; frame < 200; ++frame) {
    low = std::min(low, OrderBarPulse(frame));
    high = std::max(high, OrderBarPulse(frame));
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 5);

  UseScript(kStart + Order("ALL_HOLD", "AllowUISingleClick()\nRETURN TILEX - 25\n"));
  SelectAndPoint(25, 25);
  std::int32_t widest = 0, narrowest = 1000;
  for (int i = 0; i < 40; ++i) {
    ui.Manager().Frame().tickCount = static_cast<std::uint32_t>(i);
    Tick();
    const KernelRect& r = Bar().Button(0)->GetRect();
    widest = std::max(widest, r.right - r.left);
    narrowest = std::min(narrowest, r.right - r.left);
  }
  EXPECT_EQ(narrowest, 64);
  EXPECT_EQ(widest, 69);
  // A disabled lone order (cost -1) does not pulse.
  Hover(24, 25);
  Tick();
  ASSERT_EQ(Bar().Count(), 1);
  EXPECT_FALSE(Bar().Button(0)->IsEnabled());
  for (int i = 0; i < 40; ++i) {
    ui.Manager().Frame().tickCount = static_cast<std::uint32_t>(i);
    Tick();
    EXPECT_EQ(Bar().Button(0)->GetRect().right - Bar().Button(0)->GetRect().left, 64);
  }
}

TEST_F(OrderBarTest, HooksGetTheButtonIn1024x768UnitsAndSetUpColoursTheFrame) {
  UseScript(kStart + Order("ALL_HOLD", "RETURN 1\n") +
            Fn("UISETUP_ALL_HOLD(X, ME)", "SetUITexture(\"HOLD\", \"FF123456\")\nRETURN 0\n"));
  SelectAndPoint(25, 26);
  ui.Manager().GetContext().screenWidth = 2048;
  ui.Manager().GetContext().screenHeight = 1536;
  Tick();
  CUIButton& button = *Bar().Button(0);
  button.SetRect(KernelRect{100, 200, 228, 328});
  Log().clear();
  button.Draw(0.0f);
  // UISETUP_ ran before the drawing: its colour is the one drawn with.
  EXPECT_EQ(button.mSecondaryColour, 0xFF123456u);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "tex:HOLD");
  EXPECT_EQ(Log()[1], "draw ALL_HOLD:50,100,64,64,25,26,0");
  EXPECT_EQ(ScreenState(battle).mCurrentUIObject, nullptr);
}

TEST_F(OrderBarTest, AShownOrderWithoutItsButtonHookIsAFatalReport) {
  UseScript(kStart + Fn("ALL_BARE(ME)", "RETURN 0\n") + Fn("CHECK_ALL_BARE(ME)", "RETURN 0\n"));
  SelectAndPoint(25, 25);
  Tick();
  ASSERT_EQ(Bar().Count(), 1);
  EXPECT_FATAL(Bar().Button(0)->Draw(0.0f), "Missing UIBUTTON function UIBUTTON_ALL_BARE");
}

TEST_F(OrderBarTest, BonusIconsShowEachUsableIconOfTheSideToMoveInTheGridAndChooseTheirCard) {
  worldtest::ScopedTweak across(TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS, 3);
  worldtest::ScopedTweak down(TWEAK_LAYOUT_BONUS_BUTTONS_DOWN, 2);
  worldtest::ScopedTweak left(TWEAK_LAYOUT_BONUS_AREA_X, 512);
  worldtest::ScopedTweak top(TWEAK_LAYOUT_BONUS_AREA_Y, 668);
  worldtest::ScopedTweak width(TWEAK_LAYOUT_BONUS_BUTTON_WIDTH, 128);
  worldtest::ScopedTweak height(TWEAK_LAYOUT_BONUS_BUTTON_HEIGHT, 48);
  UseScript(kStart);
  Ready(0, "WALKER", 20, 20);
  Ready(1, "WALKER", 30, 30);
  // Card 0: A usable (and told its target), B disabled, C above the icons' 100000 points.
  // Card 1: D usable only east of column 24; choosing the card is logged.
  auto icon = [](const std::string& name, const std::string& result) {
    return Fn("BONUSICON_" + name + "(ME)", "RETURN 0\n") +
           Fn("CHECK_BONUSICON_" + name + "(TILEX, UNIT)",
              "SetUITexture(\"ICON_" + name + "\", \"ffffffff\")\nLog(\"" + name + "\", UNIT)\nRETURN " + result + "\n");
  };
  ScreenState(battle).mBonusScripts[0][0] = Script("CARD0.BSF", icon("A", "5") + icon("B", "-1") + icon("C", "100001"), 0x7300);
  ScreenState(battle).mBonusScripts[0][1] =
      Script("CARD1.BSF", icon("D", "TILEX - 25") + Fn("SELECT_BONUS()", "Log(\"chosen\")\nRETURN -1\n"), 0x7301);
  ScreenState(battle).mBonusScriptCount[0] = 2;
  auto texture = [this](const char* name) { return ui.textures.handles["DATA/UI/TEXTURES/" + std::string(name) + ".TGA"]; };
  auto shown = [this]() {
    std::uint32_t count = 0;
    for (CUIObject* button : ScreenState(battle).mBonusButtons) count += button && button->IsVisible() ? 1 : 0;
    return count;
  };

  Hover(30, 30);
  Log().clear();
  Tick();
  // The unseen enemy is no target; every icon is checked.
  EXPECT_EQ(Log(), (std::vector<std::string>{"tex:ICON_A", "A:-1", "tex:ICON_B", "B:-1", "tex:ICON_C", "C:-1",
                                             "tex:ICON_D", "D:-1"}));
  ASSERT_EQ(ScreenState(battle).mBonusButtonCount, 2u);
  EXPECT_EQ(shown(), 2u);
  auto* first = dynamic_cast<CUIButton*>(ScreenState(battle).mBonusButtons[0]);
  auto* second = dynamic_cast<CUIButton*>(ScreenState(battle).mBonusButtons[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->mImage.handle, texture("ICON_A"));
  EXPECT_EQ(second->mImage.handle, texture("ICON_D"));
  EXPECT_EQ(second->GetRect(), (KernelRect{640, 668, 768, 716}));
  // The second button chooses card 1.
  ClickPixel(700, 690);
  EXPECT_EQ(Log().back(), "chosen:");
  EXPECT_EQ(ScreenState(battle).mSelectedBonus, 1);
  ScreenState(battle).mSelectedBonus = -1;

  // A seen unit is the target; D is disabled west of column 25.
  See(0, 30, 30);
  Hover(24, 30);
  Tick();
  EXPECT_EQ(ScreenState(battle).mBonusButtonCount, 1u);
  EXPECT_EQ(shown(), 1u);
  Hover(30, 30);
  Log().clear();
  Tick();
  EXPECT_EQ(Log()[1], "A:1000");

  // None in the clean view, none on the computer's turn.
  ScreenState(battle).mInterfaceHidden = 1;
  Tick();
  EXPECT_EQ(shown(), 0u);
  ScreenState(battle).mInterfaceHidden = 0;
  seams.game.aiSides = 1;
  Tick();
  EXPECT_EQ(shown(), 0u);
  ScreenState(battle).mBonusScripts[0][0] = ScreenState(battle).mBonusScripts[0][1] = nullptr;
  ScreenState(battle).mBonusScriptCount[0] = 0;
}

TEST_F(OrderBarTest, EachOrderIconOfTheDataShowsWholeInTheCellItsButtonDraws) {
  // A button's image holds its four states as a 2 x 2 sheet and the button draws the cell of
  // its state: an icon made as one picture would show a quarter of itself. The cell drawn,
  // enabled and disabled, must hold the whole disc: clear at its corners, solid in its middle.
  const std::filesystem::path folder = testsupport::SourceDir() + "/data/DATA/UI/TEXTURES";
  std::vector<std::string> icons;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    if (name.rfind("ORDER_", 0) == 0 && entry.path().extension() == ".TGA") icons.push_back(name);
  }
  std::sort(icons.begin(), icons.end());
  ASSERT_GE(icons.size(), 10u);
  UseScript(kStart + Order("ALL_ICON", "RETURN TILEX - 25\n"));
  SelectAndPoint(25, 26);
  for (const std::int32_t x : {25, 24}) {
    Hover(x, 26);
    Tick();
    ASSERT_EQ(Bar().Count(), 1);
    CUIButton& button = *Bar().Button(0);
    ASSERT_EQ(button.IsEnabled(), x == 25);
    for (const std::string& icon : icons) {
      SCOPED_TRACE(icon + (x == 25 ? " enabled" : " disabled"));
      int width = 0, height = 0;
      const std::vector<std::uint32_t> pixels =
          testsupport::DecodeImageFile((folder / (icon + ".TGA")).string(), width, height);
      ASSERT_FALSE(pixels.empty());
      // What the order's script gives its button.
      ApplyDrawnObjectTexture(button, "DATA/UI/TEXTURES", (icon + ".TGA").c_str(), 0xFFFFFFFFu);
      ui.renderer.quads.clear();
      ui.Manager().Render();
      const auto drawn = std::find_if(ui.renderer.quads.begin(), ui.renderer.quads.end(),
                                      [&](const TUIQuad& q) { return q.texture == button.mImage.handle; });
      ASSERT_NE(drawn, ui.renderer.quads.end());
      const float u0 = std::min(drawn->u[0], drawn->u[2]), u1 = std::max(drawn->u[0], drawn->u[2]);
      const float v0 = std::min(drawn->v[0], drawn->v[2]), v1 = std::max(drawn->v[0], drawn->v[2]);
      auto alpha = [&](float u, float v) {
        const int px = std::clamp(static_cast<int>(u * static_cast<float>(width)), 0, width - 1);
        const int py = std::clamp(static_cast<int>(v * static_cast<float>(height)), 0, height - 1);
        return pixels[static_cast<std::size_t>(py * width + px)] >> 24;
      };
      const float inset = 1.5f / static_cast<float>(width);
      for (float u : {u0 + inset, u1 - inset})
        for (float v : {v0 + inset, v1 - inset}) EXPECT_LT(alpha(u, v), 16u) << u << "," << v;
      EXPECT_GT(alpha((u0 + u1) / 2, (v0 + v1) / 2), 128u);
    }
  }
}

}  // namespace
