/*
 * Checks how the colours and scenario positions of the interface come from built-in values
 * overlaid by an optional text file. The file is read while a CUIDriver is constructed, so each
 * step writes the file first and then makes a new driver in its own block.
 */
#include "ui/dialogs/UIDefaults.h"

#include "support/TempDataFolder.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Goes from no file, to a file with one key, to a file with chunks; after each step the keys that
// were not given must hold their built-in values.
TEST(UIDefaultsTest, AKeyTheFileLacksKeepsItsDefault) {
  testsupport::CTempDataFolder data;
  const TUIDefaults builtIn;
  {
    // No file: every value as built in.
    CUIDriver ui;
    EXPECT_EQ(ui.Manager().mDefaultTextColour, 0xFFDDEE99u);
    EXPECT_EQ(ui.Manager().mDefaults.scenarioColour, 0xFF000000u);
    EXPECT_EQ(ui.Manager().mDefaults.scenarioEndY, 575);
  }
  data.Write("SYSTEM/UIDEFAULTS.TXT", "TOOLTIPCOLOUR FF00FF00\n");
  {
    CUIDriver ui;
    // The key stands in the file without a chunk header before it and is still read.
    EXPECT_EQ(ui.Manager().mDefaultTextColour, 0xFF00FF00u);
    const TUIDefaults& d = ui.Manager().mDefaults;
    EXPECT_EQ(d.battleMessageColour, builtIn.battleMessageColour);
    EXPECT_EQ(d.deployMessageColour, builtIn.deployMessageColour);
    EXPECT_EQ(d.uiMessageColour, builtIn.uiMessageColour);
    EXPECT_EQ(d.scenarioTitleX, 400);
    EXPECT_EQ(d.scenarioTitleY, 70);
    EXPECT_EQ(d.scenarioStartX, 70);
    EXPECT_EQ(d.scenarioEndX, 650);
    EXPECT_EQ(d.scenarioStartY, 140);
    EXPECT_EQ(d.scenarioEndY, 575);
    EXPECT_EQ(d.scenarioColour, builtIn.scenarioColour);
    // New objects take it as their tooltip colour.
    EXPECT_EQ(ui.Add("Tip", ui.Screen("Menu", 0))->GetTooltipColour(0), 0xFF00FF00u);
  }
  // The keys of the first chunk; a later chunk is not read.
  data.Write("SYSTEM/UIDEFAULTS.TXT",
                 "[Defaults]\nSCENTITLEX 512\nSCENCOLOUR FF102030\nUIMESSAGECOLOUR 80FFFFFF\n[Other]\nSCENTITLEY 1\n");
  {
    CUIDriver ui;
    EXPECT_EQ(ui.Manager().mDefaults.scenarioTitleX, 512);
    // SCENTITLEY 1 stands under [Other], so the built-in 70 remains.
    EXPECT_EQ(ui.Manager().mDefaults.scenarioTitleY, 70);
    EXPECT_EQ(ui.Manager().mDefaults.scenarioColour, 0xFF102030u);
    EXPECT_EQ(ui.Manager().mDefaults.uiMessageColour, 0x80FFFFFFu);
    // Back to the built-in colour: this file has no TOOLTIPCOLOUR, and nothing is carried over
    // from the driver before.
    EXPECT_EQ(ui.Manager().mDefaultTextColour, 0xFFDDEE99u);
  }
}

}  // namespace
