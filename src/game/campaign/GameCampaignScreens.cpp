// The front end's campaign dialogs, one handler for them all: the language list, the editor's
// campaign chooser and its package export, the new-campaign dialog with its copy source, the
// carry-over start of a campaign, the end-of-campaign screen and the card screen's exit.
#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/Options.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/OsFiles.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t KEY_SHIFT = 0x10;

// Letter case is ignored, so the mixed spellings used below, such as CAMPSELOK and
// NewCampCarryover, match however a UI file writes them.
bool NameIs(const CUIObject* control, const char* name) { return KernelStricmp(control->GetName(), name) == 0; }

std::string TextOf(CUIManager& ui, const char* name, size_t limit) {
  CUIObject* object = ui.FindObject(name);
  if (!object) return {};
  CKString text;
  object->GetText(text);
  return Narrow(text.GetText(), limit);
}

}  // namespace

// The object may be a button or an image; a name that is not found gives null in both casts and
// changes nothing.
void CGame::SetCheckbox(CUIManager& ui, const char* name, bool on) {
  const TUITexture picture = UIFindTexture(UI_TEXTURE_FOLDER, on ? "CHECKBOXON.TGA" : "CHECKBOXOFF.TGA");
  CUIObject* object = ui.FindObject(name);
  if (auto* button = dynamic_cast<CUIButton*>(object)) button->SetImage(picture);
  if (auto* image = dynamic_cast<CUIImage*>(object)) image->SetTexture(picture);
}

// The tests below are separate ifs, not a chain, and none of them sets the result: a dialog button
// handled here still returns what HandleDownload answered. An event that is null or belongs to no
// known control returns false before HandleDownload sees it.
bool CGame::HandleCampaignScreens(const CUIEvent* event) {
  CUIManager& ui = *mUI;
  CUIObject* control = event ? ui.FindObjectById(UIObjectId{event->ID}) : nullptr;
  if (!control) return false;
  // The downloads handler sees every event first, and its answer is this handler's.
  const bool consumed = HandleDownload(event);

  if (NameIs(control, "CAMPSELCANCEL")) {
    // Cancelling also drops a source chosen earlier, so CreateNewCampaign then copies from
    // nothing.
    mCopySource.clear();
    UpdateNewCampaignCopyLabel(nullptr);
  }
  if (NameIs(control, "CAMPSELOK")) {
    auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("CAMPSELLIST"));
    if (const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr) {
      mCopySource = Narrow(row->text.GetText(), KERNEL_MAX_PATH - 1);
      UpdateNewCampaignCopyLabel(mCopySource.c_str());
      ui.HideScreen("CAMPSEL");
    }
  }
  if (NameIs(control, "LANGUAGEOK")) {
    auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("LanguageList"));
    if (const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr) {
      // The row's data is the three-letter code as FillLanguageList packed it into an integer.
      if (gOptions) gOptions->SetOption("Lang", row->data);
      SetPendingRequest(GAME_REQUEST_LANGUAGE);
      ui.CloseAllScreens();
      // Shown after the closing, since the other way round it would be closed with the rest.
      ui.ShowScreen("LOADING");
    }
  }
  struct TFlag {
    const char* name;
    uint8_t* flag;
  };
  // One name serves both to recognise the clicked box and to find the object SetCheckbox repaints.
  // The flags take effect when CreateNewCampaign reads them.
  for (const TFlag& f : {TFlag{"NewCampCarryover", &mNewCampCarryover}, TFlag{"NewCampMultiplayer", &mNewCampMultiplayer},
                         TFlag{"NewCampCopyLess", &mNewCampCopyLess}}) {
    if (!NameIs(control, f.name)) continue;
    *f.flag = *f.flag ? 0 : 1;
    SetCheckbox(ui, f.name, *f.flag != 0);
  }
  if (NameIs(control, "NEWCAMPCOPY")) {
    FillCampaignFolderList();
    ui.ShowScreen("CampSel");
  }
  if (NameIs(control, "NEWCAMPOK")) CreateNewCampaign();
  if (NameIs(control, "CarryoverStart")) {
    // This start takes the number after the highest, 5 when mHighestAuto is 4. It goes into the
    // save header, from which CampaignWinFacts later takes autoValue.
    mSaveHeader.autoNumber = mHighestAuto + 1;
    StartSelectedScenario();
  }
  if (NameIs(control, "CarryoverLoad") || NameIs(control, "CarryoverList")) HandleLoadSave(event);
  if (NameIs(control, "ChooseCampNewCamp")) OpenNewCampaignDialog();
  if (NameIs(control, "CHOOSECAMPPACKAGE")) {
    auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("ChooseCampList"));
    if (const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr) {
      const std::string folder = Narrow(row->text.GetText(), KERNEL_MAX_PATH - 1);
      char path[KERNEL_MAX_PATH];
      if (IsSafePackageName(folder) && UserFilePath(folder.c_str(), path)) {
        CCampPackageManager packages;
        packages.BuildPackage(path, static_cast<uint32_t>(row->data));
      }
    }
  }
  if (NameIs(control, "CHOOSECAMPOK")) {
    auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("ChooseCampList"));
    if (const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr) {
      // The row text already begins with CAMPAIGNS/ or MULTIPLAYER/, hence the empty prefix.
      CreateEditorScenario(Narrow(row->text.GetText(), KERNEL_MAX_PATH - 1).c_str(), "");
    }
  }
  if (NameIs(control, "ENDCAMPAIGNOK")) SetPendingRequest(GAME_REQUEST_CAMPAIGN_VIEW);
  if (NameIs(control, "CARDEXIT")) ShowCampaignView(false, 1);
  if (NameIs(control, "NEWCAMPCANCEL")) ui.HideScreen("NEWCAMP");
  if (NameIs(control, "CHOOSECAMPCANCEL")) ui.HideScreen("CHOOSECAMP");
  return consumed;
}

void CGame::CreateNewCampaign() {
  CUIManager& ui = *mUI;
  const std::string name = TextOf(ui, "NewCampName", KERNEL_MAX_PATH - 1);
  CKString description;
  if (CUIObject* box = ui.FindObject("NewCampDesc")) box->GetText(description);
  if (name.empty() || description.IsEmpty()) {
    ui.ShowError(GameString("IDS_NEWCAMP_NOSTRING"));
    return;
  }
  // The name becomes a folder of the user folder: only a plain name is taken.
  if (!IsSafeFolderName(name.c_str())) {
    ui.ShowError(GameString("IDS_NEWCAMP_BADNAME"));
    return;
  }
  CCampPackageManager packages;
  // Zero means success. An empty copy source is passed as null, not as an empty string.
  if (packages.CreateCampaignFolder(name.c_str(), description.GetText(), mNewCampCarryover != 0,
                                    mCopySource.empty() ? nullptr : mCopySource.c_str(), mNewCampMultiplayer != 0,
                                    mNewCampCopyLess != 0) != 0) {
    ui.ShowError(GameString("IDS_NEWCAMP_BADNAME"));
    return;
  }
  CreateEditorScenario(name.c_str(), mNewCampMultiplayer ? "MULTIPLAYER/" : "CAMPAIGNS/");
}

// A set mEditorStarter takes over completely and receives the two parts unjoined. Otherwise prefix
// and campaign together form the path below the user folder: CAMPAIGNS/ and Foo from the
// new-campaign dialog, an empty prefix and CAMPAIGNS/Foo from the chooser.
void CGame::CreateEditorScenario(const char* campaign, const char* prefix) {
  if (mEditorStarter) {
    mEditorStarter(campaign, prefix);
    return;
  }
  // An installed campaign is edited where it is; the player's own live in the user folder.
  std::string folder = campaign;
  if (!mChooserInstalled) {
    char path[KERNEL_MAX_PATH];
    if (!UserFilePath((std::string(prefix) + campaign).c_str(), path)) {
      KernelWarning("No user folder for the campaign %s%s", prefix, campaign);
      return;
    }
    folder = path;
  }
  // This must come before LoadBattle, which takes its folder from the save header that
  // SetCampaignPaths resets and fills.
  SetCampaignPaths(folder.c_str(), true);
  // The scenario has no file yet: the editor starts on an empty map.
  LoadBattle(false, 0, "???", true, false, nullptr, false);
  if (mBattleDisplay) mBattleDisplay->EditMode().EnterScenarioEditor();
}

// Adds one row per chunk of CORE/LANG.TXT. The chunk name is the language code and supplies the
// text key, the icon file name and the row value, so a new language needs a chunk, an IDS_LANG_
// string and a LANGICON_ picture.
void CGame::FillLanguageList() {
  auto* list = dynamic_cast<CUIListBox*>(mUI->FindObject("LanguageList"));
  if (!list) return;
  list->Clear();
  CParserFile file("CORE/LANG.TXT", false);
  for (int32_t i = 0; i < static_cast<int32_t>(file.GetChunkCount()); ++i) {
    const char* code = file.GetChunk(i)->GetName();
    KASSERT(code && std::strlen(code) == 3 && "Lang file chunks must be 3 char ids");
    std::u16string text = u" ";
    text += GameString((std::string("IDS_LANG_") + code).c_str());
    // Packs the code with its first letter in the lowest byte: ENG, bytes 45 4E 47 in hex, becomes
    // 0x474E45. The uint8_t casts keep a character above 127 from sign-extending over the other
    // bytes.
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
                                               static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
                                               static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16);
    const TUITexture icon = UIFindTexture(UI_TEXTURE_FOLDER, (std::string("LANGICON_") + code + ".TGA").c_str());
    list->AddItem(text.c_str(), value, 0, icon, nullptr);
  }
}

// Lists the campaign folders the editor can open, then shows the chooser or, with none found,
// offers to create a first one. mChooserInstalled is kept after this returns, because
// CreateEditorScenario uses it to decide where the chosen folder lies.
void CGame::OpenCampaignChooser() {
  CUIManager& ui = *mUI;
  const bool debug = gTweak[TWEAK_DEBUG_MODE] != 0;
  ui.ShowObject("ChooseCampPackage", debug, true);
  mChooserInstalled = debug && ui.Input().IsKeyDown(KEY_SHIFT);
  auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("ChooseCampList"));
  if (!list) KernelFatalError("Failed to find ChooseCampList.", __FILE__, __LINE__);
  list->Clear();
  list->SetSelected(-1);
  // Rows of CAMPAIGNS carry 0 and rows of MULTIPLAYER 2: an exported package unpacks where its
  // campaign came from.
  for (const auto& [folder, value] : {std::pair{"CAMPAIGNS", 0}, std::pair{"MULTIPLAYER", 2}}) {
    std::string pattern = std::string(folder) + "/*";
    char path[KERNEL_MAX_PATH];
    // With no user folder the pattern becomes empty, which skips the search and adds no rows.
    if (!mChooserInstalled) pattern = UserFilePath(pattern.c_str(), path) ? std::string(path) : std::string();
    const auto found = pattern.empty() ? nullptr : FindFilesInDir(pattern.c_str(), false);
    for (uint32_t i = 0; found && i < found->mArrayCount; ++i) {
      const KernelFindData& entry = (*found)[i];
      // Only directories count, and the leading-dot test rules out the . and .. entries along with
      // other dot folders.
      if ((entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) == 0 || entry.fileName[0] == '.') continue;
      list->AddItem(Wide((std::string(folder) + "/" + entry.fileName).c_str()).c_str(), value, 0, TUITexture{}, nullptr);
    }
  }
  if (list->GetItemCount() == 0) {
    ui.ShowConfirm(GameString("IDS_EDITOR_FIRST_CAMP"), [this](int32_t) { OpenNewCampaignDialog(); }, UI_CONFIRM_CANCEL);
    return;
  }
  ui.ShowScreen("ChooseCamp");
  // Selecting the first row lets OK work at once, since its handler ignores a click with no row
  // selected.
  list->SetSelected(0);
}
