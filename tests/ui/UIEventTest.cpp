/*
 * Fires events at UI objects built through a CUIDriver and checks who sees them and in what order:
 * native handlers, the bound script, the object's own HandleEvent, then the parent. Native
 * handlers and CEventObject write to the one trail behind Handled(), while scripts write to the
 * driver's scriptHandler.logged, so order is proved within each list but not between the two. A
 * test first writes its script files into the fixture's fresh folder, then binds them to objects,
 * and only then fires. The later tests cover where binding looks for a script and what values the
 * script's render, update, activate and deactivate functions receive.
 */
#include "ui/objects/UIObject.h"

#include "script/ScriptInstance.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/seams/UIGameLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;
using Calls = std::vector<std::vector<int32_t>>;

// A static trail, because the handlers below get nothing but the event and so have no other way to
// reach the test. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& Handled() {
  static std::vector<std::string> trail;
  return trail;
}
// Returns false, so the event goes on to the next handler and beyond.
bool OldHandler(const CUIEvent*) {
  Handled().push_back("old handler");
  return false;
}
bool NewHandler(const CUIEvent*) {
  Handled().push_back("new handler");
  return false;
}
// Returns true, which ends the event's journey at this handler.
bool ConsumingHandler(const CUIEvent*) {
  Handled().push_back("consumer");
  return true;
}

// Records its HandleEvent and answers as told.
class CEventObject : public CUIObject {
 public:
  CEventObject(UIObjectId id, CUIObject* parent, bool consume = false) : CUIObject(id, parent), mConsume(consume) {}
  bool HandleEvent(const CUIEvent* event) override {
    // An entry reads "NAME ID/EVENT/DATA", such as "KEEPER 5/6/7". The expected names are in
    // capitals although the objects are created as "Keeper" or "Button".
    Handled().push_back(std::string(GetName()) + " " + std::to_string(event->ID) + "/" + std::to_string(event->EVENT) +
                      "/" + std::to_string(event->DATA));
    return mConsume;
  }

 private:
  bool mConsume;
};

// A UI script whose handler logs (tag, ID, EVENT, DATA); its parameter names are in mixed case.
std::string HandlerScript(int tag) {
  // The body reads the parameters back in another case than they are declared in (Id as id, EVENT
  // as Event), so right values in the log also show that script names ignore case. The tag tells
  // apart scripts that log into the same list.
  return "FUNCTION UI_OBJ_HANDLE(Id, EVENT, data)\n{\n  Log(" + std::to_string(tag) + ", id, Event, DATA)\n}\n";
}

class UIEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Handled().clear();
    mFolder = MakeTempDir("uievents");
  }
  void Script(const std::string& name, const std::string& text) { WriteFileBytes(mFolder + "/" + name, text); }
  // The id becomes the script instance's own id, as the 0x77 case below checks.
  void Bind(CUIObject* object, const char* name, uint32_t id = 0) {
    object->BindScript(id, name, mFolder.c_str(), &ui.scriptHandler);
  }

  std::string mFolder;
  CUIDriver ui;
};

TEST_F(UIEventTest, EventsPassHandlersScriptAndObjectThenClimbToTheRoot) {
  Script("ROOT.BSF", HandlerScript(1));
  Script("BUTTON.BSF", HandlerScript(2));
  auto* root = ui.Screen<CEventObject>("Root", 0);
  auto* panel = ui.Add<CEventObject>("Panel", root);
  auto* button = ui.Add<CEventObject>("Button", panel);
  // The file was written as ROOT.BSF; binding has to find it whatever the case of the name given.
  Bind(root, "root.bsf");
  Bind(button, "Button.bsf");
  // Handlers run last added first, so NewHandler comes before OldHandler in the trail.
  button->AddEventHandler(&OldHandler);
  button->AddEventHandler(&NewHandler);
  ui.RecordEvents(panel);

  button->FireEvent(button->GetId(), 1, 7);
  int32_t id = button->GetId().value;
  std::string ids = std::to_string(id) + "/1/7";
  EXPECT_EQ(Handled(), (std::vector<std::string>{"new handler", "old handler", "BUTTON " + ids, "PANEL " + ids,
                                               "ROOT " + ids}));
  // The panel has no script, so the log goes straight from the button's tag 2 to the root's tag 1.
  // Both see the button's id: climbing does not rewrite the event.
  EXPECT_EQ(ui.scriptHandler.logged, (Calls{{2, id, 1, 7}, {1, id, 1, 7}}));
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].ID, id);
  EXPECT_EQ(ui.events[0].reserved, 0);
}

TEST_F(UIEventTest, AConsumingHandlerStopsTheEventWhereItIs) {
  Script("ROOT.BSF", HandlerScript(1));
  Script("BUTTON.BSF", HandlerScript(2));
  auto* root = ui.Screen<CEventObject>("Root", 0);
  auto* button = ui.Add<CEventObject>("Button", root);
  Bind(root, "ROOT.BSF");
  Bind(button, "BUTTON.BSF");
  button->AddEventHandler(&ConsumingHandler);
  // Added after the consumer, so it runs before it and is still seen. The consumer then stops the
  // event ahead of the script, the button's HandleEvent and the root, none of which leave an
  // entry.
  button->AddEventHandler(&OldHandler);
  button->FireEvent(button->GetId(), 0, 0);
  EXPECT_EQ(Handled(), (std::vector<std::string>{"old handler", "consumer"}));
  EXPECT_TRUE(ui.scriptHandler.logged.empty());

  // An object whose own HandleEvent consumes keeps the event from its parents, but its script
  // has seen it.
  Handled().clear();
  auto* keeper = ui.Add<CEventObject>("Keeper", root, {0, 0, 1, 1}, true);
  Bind(keeper, "BUTTON.BSF");
  // SendEvent takes a ready event and returns whether it was consumed; FireEvent builds one from
  // its parts. Both must leave the same trace, with no ROOT entry after KEEPER.
  EXPECT_TRUE(keeper->SendEvent(&ui.events.emplace_back(CUIEvent{5, 6, 7, 0})));
  keeper->FireEvent(UIObjectId{5}, 6, 7);
  EXPECT_EQ(Handled(), (std::vector<std::string>{"KEEPER 5/6/7", "KEEPER 5/6/7"}));
  EXPECT_EQ(ui.scriptHandler.logged, (Calls{{2, 5, 6, 7}, {2, 5, 6, 7}}));
}

TEST_F(UIEventTest, AScriptWithoutAHandlerIsFatal) {
  // The script is valid but defines only the render function. Binding itself must fail, before any
  // event is fired.
  Script("BARE.BSF", "FUNCTION UI_OBJ_RENDER(PASS)\n{\n  Log(PASS)\n}\n");
  CUIObject* root = ui.Screen("Root", 0);
  EXPECT_FATAL(Bind(root, "bare.bsf"),
               "Missing UI_OBJ_HANDLE function in script " + mFolder + "/BARE.BSF for UI object ROOT");
}

TEST_F(UIEventTest, BindingSearchesTheFolderTheCampaignAndTheGameSilently) {
  struct CCampaign : CUICampaignFolder {
    const char* GetCampaignFolder() const override { return folder.c_str(); }
    std::string folder;
  } campaign;
  std::string dataRoot = MakeTempDir("uidataroot");
  campaign.folder = dataRoot + "/CAMPAIGNS/FIRST";
  WriteFileBytes(campaign.folder + "/DATA/UI/SCRIPTS/CAMP.BSF", HandlerScript(3));
  WriteFileBytes(dataRoot + "/DATA/UI/SCRIPTS/CAMP.BSF", HandlerScript(4));
  WriteFileBytes(dataRoot + "/DATA/UI/SCRIPTS/GAME.BSF",
                 HandlerScript(5) + "FUNCTION UI_OBJ_INIT()\n{\n  Log(50)\n}\n");
  // The game's own DATA/UI/SCRIPTS is looked up relative to the working folder, so the test's data
  // root has to be that folder while it runs.
  testsupport::ScopedWorkingFolder inDataRoot(dataRoot);
  CUIObject* root = ui.Screen("Root", 0);
  // Drops what has been logged so far, so that the next call returns only what binding adds.
  ui.NewLogLines();

  Bind(root, "NOWHERE.BSF");
  EXPECT_EQ(root->GetScript(), nullptr);
  EXPECT_EQ(ui.NewLogLines(), "");

  // mFolder is empty, so the search falls through to the game's folder.
  Bind(root, "GAME.BSF", 0x77);
  ASSERT_NE(root->GetScript(), nullptr);
  EXPECT_EQ(root->GetScript()->GetId(), 0x77u);
  EXPECT_EQ(ui.scriptHandler.logged, (Calls{{50}}));  // UI_OBJ_INIT, once

  ui.Manager().SetCampaignFolder(&campaign);
  Bind(root, "CAMP.BSF");
  root->FireEvent(root->GetId(), 0, 0);
  EXPECT_EQ(ui.scriptHandler.logged.back()[0], 3);  // the campaign's before the game's
  EXPECT_EQ(ui.scripts.GetInstanceCount(), 1u);      // binding again replaced the instance
  // The manager holds a pointer to the local campaign, which is destroyed before the fixture's
  // manager.
  ui.Manager().SetCampaignFolder(nullptr);
}

TEST_F(UIEventTest, ScriptsDrawAroundTheObjectInVirtualUnits) {
  Script("PANEL.BSF", HandlerScript(1) +
                          "FUNCTION UI_OBJ_RENDER(X, Y, WIDTH, HEIGHT, PASS)\n{\n  Log(X, Y, WIDTH, HEIGHT, PASS)\n}\n");
  // Twice 1024 x 768 each way, so pixels and virtual units differ. The script must still get
  // virtual ones: width 300 - 100 = 200 and height 150 - 50 = 100, not 400 and 200.
  CUIDriver big(2048, 1536);
  CUIObject* root = big.Screen("Root", 0);
  CUIObject* panel = big.Add("Panel", root, {100, 50, 300, 150});
  panel->BindScript(0, "PANEL.BSF", mFolder.c_str(), &big.scriptHandler);
  // Static so that the lambda can reach it without a capture; cleared because it would keep its
  // values if the test ran again.
  static std::vector<int32_t> passes;
  passes.clear();
  panel->mRenderCallback = [](CUIObject*, int32_t pass) { passes.push_back(pass); };
  panel->Draw(0.0f);
  EXPECT_EQ(big.scriptHandler.logged, (Calls{{100, 50, 200, 100, 0}, {100, 50, 200, 100, 1}}));
  EXPECT_EQ(passes, (std::vector<int32_t>{0, 1}));
}

TEST_F(UIEventTest, UpdateActivateAndDeactivateSeeTheirNamedValues) {
  Script("MENU.BSF", HandlerScript(1) +
                         "FUNCTION UI_OBJ_UPDATE(mousex, MouseY, BUTTONS, OVER, DRAGGING, FLAGS)\n{\n"
                         "  Log(mousex, MouseY, BUTTONS, OVER, DRAGGING, FLAGS)\n}\n"
                         "FUNCTION UI_OBJ_ACTIVATE(ID)\n{\n  Log(100, ID)\n}\n"
                         "FUNCTION UI_OBJ_DEACTIVATE(ID)\n{\n  Log(200, ID)\n}\n");
  CUIDriver big(2048, 1536);
  CUIObject* root = big.Screen("Menu", 0);
  CUIObject* item = big.Add("Item", root, {200, 100, 300, 200});
  root->BindScript(0, "MENU.BSF", mFolder.c_str(), &big.scriptHandler);
  big.Show("Menu");
  big.input.mouseX = 500;  // virtual (250, 150): over the item
  big.input.mouseY = 300;
  big.input.leftDown = big.input.rightDown = true;
  big.Tick();
  big.Hide("Menu");
  int32_t rootId = root->GetId().value;
  // Both buttons down make BUTTONS 3, and DRAGGING is -1 while nothing is dragged. The activate
  // and deactivate entries frame the single update, one from Show and one from Hide.
  EXPECT_EQ(big.scriptHandler.logged,
            (Calls{{100, rootId}, {250, 150, 3, item->GetId().value, -1, 0}, {200, rootId}}));
}

}  // namespace
