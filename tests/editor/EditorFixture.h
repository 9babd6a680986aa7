#pragma once
// The scenario editor over a battle of its own (the units fixture's squads, map and folder),
// with the editor's screens of data/CORE/UI loaded and its panels on the battle screen, in
// editor mode. Controls are pressed as the handler table hands them on: the battle screen's
// (DEPLOYHANDLER) to its command, the editor panels' own to their seam.
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "editor/scenario/ScenarioEditor.h"
#include "kernel/text/KernelString.h"
#include "support/TestPaths.h"
#include "ui/widgets/UIListBox.h"
#include "world/WorldFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {

inline constexpr const char* kEditorScreens[] = {"SCENED.TXT",     "SCENEDCOOP.TXT", "SCENDATA.TXT",
                                                 "SCENEDMORE.TXT", "SCENEDCOPY.TXT", "SCENEDSQUADTEX.TXT"};

class EditorFixture : public battletest::UnitsFixture {
 protected:
  EditorFixture() : editor(*battle, ui.Manager()) {
    for (const char* file : kEditorScreens) {
      const std::string path = worldtest::RealDataFolder() + "/CORE/UI/" + file;
      EXPECT_TRUE(ui.LoadFile(path.c_str())) << file << ": " << ui.Loader().GetLastError();
    }
    battle->EditMode().SetEditorPanels(&editor);
    ScreenState(battle).mEditorAllowed = 1;
    ScreenState(battle).mEditorMode = 1;
  }

  // A control of the battle screen's handler, a click (0) or a right click (1).
  void Press(const char* name, std::int32_t click = 0) {
    CUIObject* control = ui.Find(name);
    ASSERT_NE(control, nullptr) << name;
    CUIEvent event;
    event.ID = static_cast<std::int32_t>(control->GetId().value);
    event.EVENT = click;
    battle->OnUICommand(event, control);
  }
  // A control of one of the editor's own handlers; whether the panels took it.
  bool PressPanel(const char* name) {
    CUIObject* control = ui.Find(name);
    EXPECT_NE(control, nullptr) << name;
    CUIEvent event;
    event.ID = control ? static_cast<std::int32_t>(control->GetId().value) : 0;
    return battle->EditMode().OnEditorPanelCommand(event, control);
  }
  // A list's row chosen and its control pressed.
  void Choose(const char* list, std::int32_t row, std::int32_t click = 0) {
    List(list).SetSelected(row);
    Press(list, click);
  }

  CUIListBox& List(const char* name) {
    auto* list = dynamic_cast<CUIListBox*>(ui.Find(name));
    EXPECT_NE(list, nullptr) << name;
    return *list;
  }
  std::vector<std::u16string> Rows(const char* name) {
    std::vector<std::u16string> rows;
    CUIListBox& list = List(name);
    for (std::int32_t i = 0; i < list.GetItemCount(); ++i) rows.emplace_back(list.GetItem(i).text.GetText());
    return rows;
  }
  std::vector<std::int32_t> Data(const char* name) {
    std::vector<std::int32_t> data;
    CUIListBox& list = List(name);
    for (std::int32_t i = 0; i < list.GetItemCount(); ++i) data.push_back(list.GetItem(i).data);
    return data;
  }
  std::u16string Text(const char* name) {
    CUIObject* object = ui.Find(name);
    if (!object) return u"<missing>";
    CKString text;
    object->GetText(text);
    return text.GetText() ? std::u16string(text.GetText()) : std::u16string();
  }

  CScenarioEditor editor;
};

}  // namespace editortest
