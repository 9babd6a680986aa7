#pragma once
// The scenario editor in the program, offscreen at 640 x 480, reached as a player reaches it
// the first time: the main menu's editor button, which asks for a campaign of the player's own
// since there is none yet, and the new campaign made on the way. Played with posted clicks.
#include "battle/state/BattleStateAccess.h"
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "editor/scenario/ScenarioEditor.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

class EditorProgramTest : public InProcessProgramTest {
 protected:
  // `documentsName`: the test's own Documents folder, made afresh.
  explicit EditorProgramTest(const std::string& documentsName) : documents(SmallWindowDocuments(documentsName)) {}

  // The program started with the editor, and the editor opened from the main menu in a new
  // campaign of this name and description, with `copyOf` a copy of that installed campaign
  // ("CAMPAIGNS/<name>" as the copy's list shows it): the editor's main panel is up.
  void OpenEditorInNewCampaign(const char* name, const char* description, const char* copyOf = nullptr) {
    ASSERT_TRUE(StartProgram(documents, &CreateGameWithEditor));
    CUIManager& ui = GetGame()->UI();
    Click("MainEditor");
    ASSERT_TRUE(ui.IsScreenActive("Confirm"));
    Click("ConfirmCancel");
    ASSERT_TRUE(ui.IsScreenActive("NewCamp"));
    Click("NewCampName");
    Type(name);
    Click("NewCampDesc");
    Type(description);
    if (copyOf) {
      Click("NewCampCopy");
      ASSERT_TRUE(ui.IsScreenActive("CampSel"));
      ASSERT_NO_FATAL_FAILURE(ClickRowNamed("CampSelList", std::u16string(copyOf, copyOf + std::strlen(copyOf))));
      Click("CampSelOK");
      ASSERT_FALSE(ui.IsScreenActive("CampSel"));
    }
    Click("NewCampOK");
    ASSERT_EQ(ScreenState(GetGame()->GetBattleDisplay()).mEditorMode, 1);
    ASSERT_TRUE(ui.IsScreenActive("ScenEd"));
  }

  // A new scenario of width x height tiles from the editor's New button, the panel's size
  // stepped to it; the camera given the frames to find the new map.
  void NewScenario(std::int32_t width, std::int32_t height) {
    CUIManager& ui = GetGame()->UI();
    const TNewScenarioValues& values = ScreenState(GetGame()->GetBattleDisplay()).mNewScenario;
    Click("ScenEdNew");
    ASSERT_TRUE(ui.IsScreenActive("NewScen"));
    for (int i = 0; i < 64 && values.width != width; ++i) Click(values.width > width ? "NewScenSizeXDown" : "NewScenSizeXUp");
    for (int i = 0; i < 64 && values.height != height; ++i)
      Click(values.height > height ? "NewScenSizeYDown" : "NewScenSizeYUp");
    Click("NewScenOK");
    ASSERT_FALSE(ui.IsScreenActive("NewScen"));
    ASSERT_TRUE(Frames(30));
  }

  // A point of the screen over a tile of the map, clear of the editor's panels; its tile. With
  // `skip`, the skip + 1st such point.
  bool MapPoint(std::int32_t& x, std::int32_t& y, std::int32_t& tileX, std::int32_t& tileY, std::int32_t skip = 0) {
    CGame& game = *GetGame();
    CBattleDisplay& battle = *game.GetBattleDisplay();
    for (const auto& [px, py] : {std::pair{200, 200}, {240, 240}, {160, 160}, {280, 200}, {200, 280}, {120, 240},
                                 {300, 300}, {80, 100}}) {
      MoveTo(px, py);
      // The click goes where the UI routes it: to the battle screen, past the plug-ins' layer.
      if (game.UI().HitTestScreens(px, py) != &battle || ScreenState(battle).mPointerTile[0] < 0) continue;
      if (skip-- > 0) continue;
      x = px;
      y = py;
      tileX = ScreenState(battle).mPointerTile[0];
      tileY = ScreenState(battle).mPointerTile[1];
      return true;
    }
    return false;
  }

  // A scenario of the campaign opened from the editor's file button.
  void OpenScenario(const char* file) {
    CUIManager& ui = GetGame()->UI();
    Click("ScenEdFile");
    ASSERT_TRUE(ui.IsScreenActive("LOADSAVE"));
    ASSERT_NO_FATAL_FAILURE(ClickRowNamed("LSLIST", std::u16string(file, file + std::strlen(file))));
    Click("LSLOAD");
    ASSERT_TRUE(Frames(30));
    ASSERT_EQ(ScreenState(GetGame()->GetBattleDisplay()).mEditorMode, 1);
    ASSERT_TRUE(ui.IsScreenActive("ScenEd"));
  }

  // The scenario saved from the editor's file button under a typed name, as a new file.
  void SaveScenarioAs(const char* name) {
    CUIManager& ui = GetGame()->UI();
    Click("ScenEdFile");
    ASSERT_TRUE(ui.IsScreenActive("LOADSAVE"));
    auto* files = dynamic_cast<CUIListBox*>(ui.FindObject("LSLIST"));
    ASSERT_NE(files, nullptr);
    ASSERT_GT(files->GetItemCount(), 0);
    ClickRow("LSLIST", files->GetItemCount() - 1);  // the new file's row
    Click("LSTEXT");
    for (int i = 0; i < 40; ++i) WinMessageQueue().Post(WM_KEYDOWN, VK_BACK, 1);
    Type(name);
    Click("LSSAVE");
  }

  std::string documents;
};
