#pragma once
// The editor's tool panels over a battle of the flow fixture (64 x 64 open ground, squads
// WALKER and TANK), with the game's own panel files of CORE/UI loaded into the UI driver, the
// game's string tables installed and a user folder of the test's own.
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "editor/panels/EditorToolPanels.h"
#include "support/ScopedEnv.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"

#include <memory>
#include <string>
#include <vector>

namespace editortest {

class EditorPanelFixture : public battletest::FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    for (const char* file : {"SCENEDREINF.TXT", "SCENEDTEXT.TXT", "SCENEDLIGHTING.TXT", "SCENEDUIWIZARD.TXT",
                             "SCENARIONAMEPOP.TXT", "HELPPOPUP.TXT"}) {
      ASSERT_TRUE(ui.LoadFile((testsupport::SourceDir() + "/data/CORE/UI/" + file).c_str())) << file;
    }
    ScreenState(battle).mEditorMode = 1;
    panels = std::make_unique<CEditorToolPanels>(
        TEditorPanelContext{*battle, ui.Manager(), [this] { mainRefreshes.push_back(ScreenState(battle).mEditorTool); },
                            [this] { ++pointRefreshes; }});
    panels->Attach();
  }
  void TearDown() override { panels.reset(); }

  // The text of a UI object, narrowed.
  std::string Text(const char* name) { return ui.Text(name); }
  // Types into an edit box of a panel: the box takes the focus, then each character.
  void TypeInto(const char* box, const char16_t* text) {
    CUIObject* object = ui.Find(box);
    ASSERT_TRUE(object) << box;
    ui.Manager().SetFocus(object);
    ui.Type(text);
  }
  // Empties an edit box (a backspace for each character).
  void Clear(const char* box) {
    CUIObject* object = ui.Find(box);
    ASSERT_TRUE(object) << box;
    ui.Manager().SetFocus(object);
    for (std::size_t i = Text(box).size(); i > 0; --i) ui.Key(VK_BACK);
  }

  CScopedStringStore strings{(testsupport::SourceDir() + "/data/DATA/TEXT").c_str()};
  std::string docs = testsupport::MakeTempDir("editor_docs");
  testsupport::ScopedEnv documents{"SALIENT_DOCUMENTS", docs.c_str()};
  std::unique_ptr<CEditorToolPanels> panels;
  std::vector<std::int32_t> mainRefreshes;   // the tool at each main panel refresh
  int pointRefreshes = 0;
};

}  // namespace editortest
