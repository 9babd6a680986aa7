/*
 * Sends key events through the UI and reads the script log to see which codes reach the selected
 * unit's KEYBOARD_ functions, and when none do.
 */
#include "battleview/input/InputFixture.h"

#include "ui/widgets/UIEditBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using inputtest::InputFixture;

// Two KEYBOARD_ FUNCTIONs (one named in lower case) around another that is not one.
const char* kKeyScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION KEYBOARD_FIRST(KEY, ME)\n{\nLog(\"first\", KEY, ME)\nRETURN 0\n}\n"
    "FUNCTION KEYS_NOT(KEY)\n{\nLog(\"not\", KEY)\nRETURN 0\n}\n"
    "FUNCTION keyboard_second(ME, KEY)\n{\nLog(\"second\", KEY, ME)\nRETURN 1\n}\n";

class BattleKeyboardTest : public InputFixture {
 protected:
  // The script is written before the units are made, since only later units get it. Index 1 is
  // selected, so ME logs as 1.
  BattleKeyboardTest() {
    UseScript(kKeyScript);
    Ready(0, "WALKER", 20, 20);
    unit = &Ready(0, "WALKER", 22, 20);
    battle->SetCurrentSelectedUnit(1);
  }
  CUnit* unit = nullptr;
};

TEST_F(BattleKeyboardTest, EveryKeyboardFunctionOfTheSelectedUnitHearsTheKeyCodeInScriptOrder) {
  struct TCase {
    std::uint32_t key;
    // F1 to F8 count from 1 (0x77 - 0x70 + 1 = 8); F9 keeps its own code, 0x78 = 120, as letters
    // do.
    std::int32_t code;
  } cases[] = {{0x2E, 0}, {0x70, 1}, {0x77, 8}, {0x78, 120}, {'A', 65}, {'H', 72}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    Log().clear();
    ui.KeyDown(c.key);
    const std::string code = std::to_string(c.code);
    // keyboard_second takes ME before KEY yet logs the same values: arguments go by parameter
    // name, not position.
    EXPECT_EQ(Log(), (std::vector<std::string>{"first:" + code + ",1", "second:" + code + ",1"}));
  }
}

TEST_F(BattleKeyboardTest, KeysReachNoScriptWhileTheUnitWalksOrWithoutAPress) {
  Log().clear();
  ui.KeyUp('H');
  ui.Send(WM_CHAR, 'h');
  EXPECT_TRUE(Log().empty());

  unit->mRouteCount = 1;
  ui.KeyDown('H');
  EXPECT_TRUE(Log().empty());
  // Standing again, so only the missing selection can silence the next press.
  unit->mRouteCount = 0;

  battle->SetCurrentSelectedUnit(-1);
  ui.KeyDown('H');
  EXPECT_TRUE(Log().empty());
}

TEST_F(BattleKeyboardTest, AKeyAFocusedEditBoxTookReachesNoScript) {
  auto* box = new CUIEditBox(UIObjectId{0x4712}, battle, KernelRect{0, 0, 100, 20});
  ui.Manager().SetFocus(box);
  Log().clear();
  // The selected unit stands idle, so only the box's focus keeps the key from its script.
  EXPECT_TRUE(ui.KeyDown('H'));
  EXPECT_TRUE(Log().empty());
}

}  // namespace
