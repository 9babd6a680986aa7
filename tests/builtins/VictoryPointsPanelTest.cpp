// The victory-point plug-in's panel, drawn by its own script from data/: whatever the height of a
// line of the font at the screen's size and however many objectives the battle has, every line
// it writes stays inside the panel's frame, whose rim keeps its width as the panel grows.
#include "BuiltinsBattleFixture.h"

#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using builtinstest::BuiltinsBattleTest;

class VictoryPointsPanelTest : public BuiltinsBattleTest {
 protected:
  VictoryPointsPanelTest() { BuildBattle(); }
};

TEST_F(VictoryPointsPanelTest, EveryObjectiveStandsInsideThePanelsFrame) {
  CScopedStringStore strings;
  strings.Set("IDS_VP_TITLE", u"Victory points");
  strings.Set("IDS_VP_SIDES", u"Valdora - Kessia: ");
  strings.Set("IDS_UI_OBJECTIVE", u"Objective worth ");
  seams.ui.uiTextures["DATA/UI/TEXTURES/WINDOW.TGA"] = 5;
  const std::string path = testsupport::SourceDir() + "/data/TOOLS/QUARV_VICTORYPOINTS/UI/QUARV_VICTORYPOINTS.BSF";
  CScriptInstance* panel = ui.scripts.AddScript(0x9100, path.c_str(), &Handler());
  ASSERT_NE(panel, nullptr);
  // The frame's rim is drawn inside the panel's edge.
  constexpr std::int32_t kRim = 6;
  for (const std::int32_t lineHeight : {12, 20, 32}) {
    for (const std::int32_t count : {1, 3, 8}) {
      SCOPED_TRACE("line " + std::to_string(lineHeight) + ", objectives " + std::to_string(count));
      seams.ui.lineHeight = lineHeight;
      Call("SetUniversalVar", {Str("ObjCount"), count});
      for (std::int32_t i = 0; i < count; ++i) {
        Call("SetUniversalArray", {Str("OBJO"), i, i % 3 - 1});
        Call("SetUniversalArray", {Str("OBJV"), i, 2});
      }
      const TScriptNamedValue turn[] = {{"SIDE", 0}, {"MODE", 0}, {"", 0}};
      panel->CallFunctionNamed("STARTTURNPOST", turn);
      seams.ui.quads.clear();
      seams.ui.texts.clear();
      bool found = false;
      panel->CallFunctionNamed("DrawScenarioUI", nullptr, &found);
      ASSERT_TRUE(found);
      // The frame is the window picture in nine pieces: the rim pieces are drawn as wide as
      // the rim, whatever the panel's size, and only the middle is stretched.
      ASSERT_EQ(seams.ui.quads.size(), 9u);
      KernelRect frame = seams.ui.quads.front().rect;
      for (const auto& quad : seams.ui.quads) {
        EXPECT_EQ(quad.texture, 5u);
        const KernelRect& r = quad.rect;
        frame = KernelRect{std::min(frame.left, r.left), std::min(frame.top, r.top), std::max(frame.right, r.right),
                           std::max(frame.bottom, r.bottom)};
        if (quad.u1 - quad.u0 < 0.5f) {
          EXPECT_EQ(r.right - r.left, kRim);
        }
        if (quad.v1 - quad.v0 < 0.5f) {
          EXPECT_EQ(r.bottom - r.top, kRim);
        }
      }
      ASSERT_EQ(seams.ui.texts.size(), static_cast<std::size_t>(2 + count));
      for (const auto& text : seams.ui.texts) {
        const KernelRect& r = text.rect;
        EXPECT_TRUE(r.left >= frame.left + kRim && r.top >= frame.top + kRim && r.right <= frame.right - kRim &&
                    r.bottom <= frame.bottom - kRim)
            << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ") outside the frame ("
            << frame.left << ", " << frame.top << ", " << frame.right << ", " << frame.bottom << ")";
      }
    }
  }
}

}  // namespace
