// The load/save screen ("LOADSAVE") in its four modes, and the options screen its handler also
// serves: what is listed, in which order, under which name and number, what a row may do and
// which confirmations come first. Reading and writing the files is done by the saved-game code.
#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/FileBytes.h"
#include "data/Options.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceOwner.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "game/campaign/PlayerScenario.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"
#include "kernel/KernelVersion.h"
#include "shell/core/GameSound.h"
#include "shell/core/ShellServices.h"
#include "ui/manager/UIManager.h"
#include "ui/manager/UIScreenRecord.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIProgressBar.h"
#include "world/map/Clipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Marks the row that stands for a file not yet written; the low bits are the number it gets.
constexpr uint32_t NEW_FILE_ROW = 0x80000000u;
// Save numbers from here on are listed but never raise the next number.
constexpr int32_t SAVE_NUMBER_LIMIT = 13000;
constexpr int32_t VOLUME_MAX = 127;
constexpr int32_t VOLUME_STEP = 4;

bool IsNewFileRow(int32_t value) { return (static_cast<uint32_t>(value) & NEW_FILE_ROW) != 0; }
int32_t RowNumber(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) & ~NEW_FILE_ROW); }

bool NameIs(const CUIObject* control, const char* name) { return KernelStricmp(control->GetName(), name) == 0; }

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  return text.size() >= length && KernelStricmp(text.c_str() + text.size() - length, tail) == 0;
}

// The decimal number at the start of a file name (0 when none).
int32_t LeadingNumber(const char* name) {
  int64_t number = 0;
  for (const char* p = name; *p >= '0' && *p <= '9' && number < INT32_MAX; ++p) number = number * 10 + (*p - '0');
  return static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
}

// A name the player typed becomes a file of the user folder only when it names nothing else.
bool IsSafeFileName(const std::string& name, const char* extension) {
  std::string stem = name;
  if (EndsWithNoCase(stem, extension)) stem.resize(stem.size() - std::strlen(extension));
  return IsSafeFolderName(stem.c_str());
}

// The map file of a scenario named in the scenarios list ("NAME" or "NAME.RKM").
std::string ScenarioMapPath(const char* campaign, const std::string& name) {
  const std::string stem = EndsWithNoCase(name, ".RKM") ? name.substr(0, name.size() - 4) : name;
  return std::string(campaign) + "/SCENARIOS/" + stem + ".RKM";
}

// What the list shows of a saved game: its header as far as the list needs it.
struct TListedSave {
  bool read = false;
  std::u16string name;
  std::string campaign;  // as written, "::" for the Documents folder
  int32_t autoNumber = 0;
  bool isAuto = false;
};

TListedSave ReadListedSave(const char* path) {
  TListedSave save;
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes)) return save;
  // Saves travel between players: read in the refusing mode, a broken one is left out.
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) return save;
  CParserChunk* global = file.GetDefaultChunk();
  if (!global) return save;
  save.read = true;
  uint8_t stored[SAVE_NAME_BYTES] = {};
  global->GetBinary("SAVENAME", stored, sizeof stored);
  char16_t name[SAVE_NAME_CHARS] = {};
  TSaveHeader::DecodeName(stored, name);
  save.name = name;
  global->GetValue("AUTO", save.autoNumber);
  global->GetBool("ISAUTO", save.isAuto);
  const char* campaign = nullptr;
  if (global->GetString("CAMPAIGN", campaign) && campaign) save.campaign = campaign;
  return save;
}


// The files of a pattern (of the user folder, or of the working folder) oldest first; the
// listing is sorted by name, so equal times keep name order.
std::vector<KernelFindData> ListOldestFirst(const char* pattern, bool userFolder) {
  std::vector<KernelFindData> files;
  char path[KERNEL_MAX_PATH] = {};
  const std::string full = !userFolder ? std::string(pattern) : UserFilePath(pattern, path) ? std::string(path) : std::string();
  if (full.empty()) return files;
  if (auto found = FindFilesInDir(full.c_str(), true)) {
    for (uint32_t i = 0; i < found->mArrayCount; ++i) files.push_back((*found)[i]);
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const KernelFindData& a, const KernelFindData& b) { return a.lastWriteTime < b.lastWriteTime; });
  return files;
}

// What the panel's rows are, in its title and in the row for a file not yet written: saved
// games, the editor's scenarios or its map clipboards.
struct TLoadSaveTags {
  const char* loadAndSave;
  const char* loadOnly;
  const char* newFile;
};
TLoadSaveTags LoadSaveTags(int32_t mode) {
  switch (mode) {
    case 1: return {"IDS_LOADSAVE_SCENARIO", "IDS_LOAD_SCENARIO", "IDS_NEWSCENARIO"};
    case 3: return {"IDS_LOADSAVE_CLIPBOARD", "IDS_LOAD_CLIPBOARD", "IDS_NEWCLIPBOARD"};
    default: return {"IDS_LOADSAVE", "IDS_LOAD", "IDS_NEWSAVEGAME"};
  }
}

}  // namespace

CGame::TSaveScan CGame::ScanSaves(bool campaignOnly) const {
  TSaveScan scan;
  char shortened[SAVE_CAMPAIGN_SIZE] = {};
  ShortenDocumentsPath(mSaveHeader.campaign, shortened, sizeof shortened);
  for (const KernelFindData& entry : ListOldestFirst("SAVES/*.LSF", true)) {
    char path[KERNEL_MAX_PATH];
    if (!UserFilePath((std::string("SAVES/") + entry.fileName).c_str(), path)) continue;
    const TListedSave save = ReadListedSave(path);
    if (!save.read) continue;
    if (campaignOnly) {
      if (save.campaign.empty() || KernelStricmp(save.campaign.c_str(), shortened) != 0) continue;
      scan.highestAuto = std::max(scan.highestAuto, save.autoNumber);
    }
    const int32_t number = LeadingNumber(entry.fileName);
    if (campaignOnly && save.autoNumber != 0 && save.autoNumber == mSaveHeader.autoNumber && save.isAuto) {
      scan.autosaveSlot = number;
    }
    if (number > scan.highestSlot && number < SAVE_NUMBER_LIMIT) scan.highestSlot = number;
    scan.rows.push_back({save.name.empty() ? Wide(entry.fileName) : save.name, number, entry.fileName});
  }
  return scan;
}

void CGame::InitLoadSave(int32_t mode, int32_t flags, CUIListBox* list) {
  CUIManager& ui = *mUI;
  mLoadSaveMode = mode;
  ui.EnableObject("LSEXIT", true, true);
  ui.EnableObject("LSSAVE", true, true);
  ui.EnableObject("LSLOAD", true, true);
  ui.ShowObject("LSNewCampaign", false, true);
  ui.EnableObject("LSDELETE", false, true);
  ui.ShowObject("LSDELETE", false, true);
  if (mode == 0 || mode == 2) ui.ShowObject("LSDELETE", true, true);
  ui.ShowObject("LSSAVE", true, true);
  ui.ShowObjectWithBack("LSTEXT", true, true);
  mHighestAuto = 0;
  mAutosaveSlot = 0;
  mHighestSaveSlot = 0;

  bool canSave = (flags & 1) == 0 && mode != 2;
  if (!list) list = dynamic_cast<CUIListBox*>(ui.FindObject("LSLIST"));
  if (!list) KernelFatalError("InitLoadSave: Failed to find listbox.", __FILE__, __LINE__);
  mLoadSaveList = list->GetId();
  list->Clear();
  std::vector<std::string>& files = mLoadSaveFiles[mLoadSaveList.value];
  files.clear();

  std::string pattern;
  bool userFolder = true;
  switch (mode) {
    case 0:
    case 2:
      pattern = "SAVES/*.LSF";
      if (mode == 0 && !(mBattleDisplay && mBattleDisplay->HasBattle()) && !mCampaignViewAllowsSaving) canSave = false;
      break;
    case 1:
      pattern = std::string(mSaveHeader.campaign) + "/SCENARIOS/*.RKM";
      userFolder = false;
      ui.ShowObject("LSNewCampaign", true, true);
      break;
    case 3:
      pattern = "*.CLP";
      canSave = canSave && mClipboard && (mClipboard->GetWidth() > 0 || mClipboard->GetHeight() > 0);
      break;
    default:
      break;
  }
  if (!canSave) {
    ui.ShowObject("LSSAVE", false, true);
    ui.ShowObjectWithBack("LSTEXT", false, true);
  }
  const TLoadSaveTags tags = LoadSaveTags(mode);
  ui.SetObjectText("LSPanellabelbacktext", GameString(canSave ? tags.loadAndSave : tags.loadOnly));

  if (mode == 0 || mode == 2) {
    if (mode == 2) KASSERT((mCampaign != nullptr || mSaveHeader.campaign[0] != 0) && "InitLoadSave: no campaign is loaded");
    const TSaveScan scan = ScanSaves(mode == 2);
    mHighestSaveSlot = scan.highestSlot;
    mHighestAuto = scan.highestAuto;
    mAutosaveSlot = scan.autosaveSlot;
    for (const TSaveScan::TRow& row : scan.rows) {
      list->AddItem(row.text.c_str(), row.number, 0, TUITexture{}, nullptr);
      files.push_back(row.file);
    }
  } else {
    for (const KernelFindData& entry : ListOldestFirst(pattern.c_str(), userFolder)) {
      list->AddItem(Wide(entry.fileName).c_str(), 0, 0, TUITexture{}, nullptr);
      files.push_back(entry.fileName);
    }
  }

  auto* text = dynamic_cast<CUIEditBox*>(ui.FindObject("LSTEXT"));
  KASSERT(text != nullptr && "Missing LSTEXT");
  if (text) {
    text->mMaxChars = SAVE_NAME_STORED;
    text->SetText(GameString("IDS_NEWSAVEGAME"));
  }
  if (list->GetItemCount() > 0) {
    list->SetSelected(list->GetItemCount() - 1);
    list->ScrollTo(list->GetItemCount() - 1);
  }
  if (canSave) {
    const char* rowTag = tags.newFile;
    if (text) text->SetText(GameString(rowTag));
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(mHighestSaveSlot + 1) | NEW_FILE_ROW);
    list->AddItem(GameString(rowTag), value, 0, TUITexture{}, nullptr);
    files.emplace_back();
    list->SetSelected(list->GetItemCount() - 1);
    list->ScrollTo(list->GetItemCount() - 1);
    ui.EnableObject("LSLOAD", false, true);
    if (text) ui.SetFocus(text);
  }
  if (mode != 2) ui.ShowScreen("LOADSAVE");
  if ((mode == 0 || mode == 2) && list->GetItemCount() > 0) {
    const CUIListBoxItem* selected = list->GetSelectedItem();
    if (selected && !IsNewFileRow(selected->data)) ui.EnableObject("LSDELETE", true, true);
  }
}

std::string CGame::LoadSaveRowFile(UIObjectId list, const CUIListBoxItem& row) const {
  const size_t index = static_cast<size_t>(row.order);
  const auto listed = mLoadSaveFiles.find(list.value);
  if (!IsNewFileRow(row.data) && listed != mLoadSaveFiles.end() && index < listed->second.size() &&
      !listed->second[index].empty()) {
    return "SAVES/" + listed->second[index];
  }
  char name[32];
  std::snprintf(name, sizeof name, "SAVES/%d.LSF", RowNumber(row.data));
  return name;
}

bool CGame::HandleLoadSave(const CUIEvent* event) {
  CUIManager& ui = *mUI;
  CUIObject* control = event ? ui.FindObjectById(UIObjectId{event->ID}) : nullptr;
  if (!control) return false;
  auto* list = dynamic_cast<CUIListBox*>(ui.FindObjectById(mLoadSaveList));
  if (!list) list = dynamic_cast<CUIListBox*>(ui.FindObject("LSLIST"));
  const bool savesMode = mLoadSaveMode == 0 || mLoadSaveMode == 2;

  if (NameIs(control, "LSLIST") && list) {
    if (const CUIListBoxItem* row = list->GetSelectedItem()) {
      ui.SetObjectText("LSTEXT", row->text.GetText());
      const bool existing = !IsNewFileRow(row->data);
      ui.EnableObject("LSLOAD", existing, true);
      if (savesMode) ui.EnableObject("LSDELETE", existing, true);
    }
  }
  if (NameIs(control, "LSNewCampaign")) OpenNewCampaignDialog();
  if (NameIs(control, "LSEXIT")) {
    mLoadSaveMode = -1;
    // The options carry this panel: closing either half closes both, as Esc does.
    if (ui.IsScreenActive("Options")) ui.HideScreen("Options");
    // Esc is this button's hot key too: the same press must not open the options again.
    mOptionsClosedThisFrame = true;
  }
  if (NameIs(control, "OptionsExit")) {
    // The options screen itself goes by the button's own command.
    if (ui.IsScreenActive("LoadSave")) {
      mLoadSaveMode = -1;
      ui.HideScreen("LoadSave");
    }
    mOptionsClosedThisFrame = true;
  }
  if (NameIs(control, "LSTEXT") && list) {
    const int32_t selected = list->GetSelectedIndex();
    if (selected >= 0 && selected < list->GetItemCount()) {
      CKString typed;
      control->GetText(typed);
      list->SetItemText(selected, typed.GetText());
    }
  }
  if (NameIs(control, "CarryoverLoad")) list = dynamic_cast<CUIListBox*>(ui.FindObject("CarryoverList"));
  const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
  if (row) {
    const bool load = NameIs(control, "LSLOAD") || NameIs(control, "CarryoverLoad");
    if (load) {
      if (savesMode) {
        LoadSaveGame(LoadSaveRowFile(list->GetId(), *row).c_str());
      } else if (mLoadSaveMode == 1) {
        // The name may have been typed: only a plain file of the campaign's scenarios is opened.
        const std::string name = Narrow(row->text.GetText());
        if (IsSafeFileName(name, ".RKM")) {
          LoadScenarioFile(name.c_str());
        } else {
          KernelWarning("No scenario named %s", name.c_str());
          ui.ShowError(GameString("IDS_FAILED_GAME_LOAD"));
        }
      } else if (mLoadSaveMode == 3) {
        std::string name = Narrow(row->text.GetText());
        if (name.size() < 4 || !EndsWithNoCase(name, ".CLP")) name += ".CLP";
        LoadClipboardFile(name.c_str());
      }
    }
    if (NameIs(control, "LSSAVE")) {
      mSaveRow = *row;
      if (!IsNewFileRow(row->data)) {
        ui.ShowConfirm(GameString("IDS_OVERWRITE_CHECK"), [this](int32_t ok) { OnOverwriteAnswer(ok); },
                       UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
      } else {
        SaveFromScreen();
      }
    }
    if (NameIs(control, "LSDELETE") && savesMode) {
      char path[KERNEL_MAX_PATH];
      if (UserFilePath(LoadSaveRowFile(list->GetId(), *row).c_str(), path)) {
        mDeletePath = path;
        const int32_t mode = mLoadSaveMode;
        std::u16string question = GameString("IDS_DELETE_CONFIRM");
        question += u"\n\n";
        question += row->text.GetText();
        ui.ShowConfirm(
            question.c_str(),
            [this, mode](int32_t ok) {
              if (!ok) return;
              KernelDeleteFile(mDeletePath.c_str());
              // The list the mode was set up with is filled again (the carry-over list in mode 2).
              InitLoadSave(mode, 0, dynamic_cast<CUIListBox*>(mUI->FindObjectById(mLoadSaveList)));
            },
            UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
      }
    }
  }
  if (NameIs(control, "OptionsExitGame")) {
    ui.ShowConfirm(GameString("IDS_EXITGAME_CONFIRM"),
                   [this](int32_t ok) {
                     if (ok) SetPendingRequest(GAME_REQUEST_QUIT);
                   },
                   UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
  }
  if (gOptions) {
    COptions& options = *gOptions;
    if (NameIs(control, "OptionsUIModeButton")) {
      options.SetOption("ControlMode", (options.GetOption("ControlMode") + 1) & 1);
      RefreshOptions();
    }
    if (NameIs(control, "OptionsFile")) InitLoadSave(0, 0, nullptr);
    if (NameIs(control, "OptionsToggleMiniButton")) {
      options.SetOption("DisableMinimap", (options.GetOption("DisableMinimap") + 1) % 3);
      RefreshOptions();
    }
    if (NameIs(control, "OptionsScrollSpeedButton")) {
      const int32_t speed = options.GetOption("ScrollSpeed") + 1;
      options.SetOption("ScrollSpeed", speed > 4 ? 0 : speed);
      ApplySpeedOptions();
      RefreshOptions();
    }
    if (NameIs(control, "OptionsGameSpeedButton")) {
      const int32_t speed = options.GetOption("GameSpeed") + 1;
      const bool wraps = speed > COptions::GetMax(OPTION_GAME_SPEED);
      options.SetOption("GameSpeed", wraps ? COptions::GetMin(OPTION_GAME_SPEED) : speed);
      ApplySpeedOptions();
      RefreshOptions();
    }
    if (NameIs(control, "OptionsRezList")) {
      auto* modes = dynamic_cast<CUIListBox*>(control);
      if (const CUIListBoxItem* mode = modes ? modes->GetSelectedItem() : nullptr) {
        options.SetOption("RezX", mode->data & 0xFFFF);
        options.SetOption("RezY", (mode->data >> 16) & 0xFFFF);
      }
    }
    const int32_t effectsNow = gSoundSystem ? gSoundSystem->GetEffectsVolume() : options.GetOption("SFX");
    const int32_t musicNow = gSoundSystem ? gSoundSystem->GetMusicVolume() : options.GetOption("Music");
    int32_t effects = effectsNow, music = musicNow;
    if (NameIs(control, "OptionsSFXDown")) effects -= VOLUME_STEP;
    if (NameIs(control, "OptionsSFXUp")) effects += VOLUME_STEP;
    if (NameIs(control, "OptionsMusicDown")) music -= VOLUME_STEP;
    if (NameIs(control, "OptionsMusicUp")) music += VOLUME_STEP;
    if (NameIs(control, "OptionsSFXBar")) effects = event->DATA * VOLUME_MAX / 100;
    if (NameIs(control, "OptionsMusicBar")) music = event->DATA * VOLUME_MAX / 100;
    effects = std::clamp(effects, 0, VOLUME_MAX);
    music = std::clamp(music, 0, VOLUME_MAX);
    if (effects != effectsNow || music != musicNow) {
      options.SetOption("SFX", effects);
      options.SetOption("Music", music);
      options.Save();
      RefreshOptions();
    }
  }
  return false;
}

void CGame::LoadScenarioFile(const char* entry, bool forEditor) {
  std::string text = entry;
  std::string folder = mSaveHeader.campaign;
  const size_t split = text.find("::");
  if (split != std::string::npos) {
    folder = text.substr(0, split);
    text = text.substr(split + 2);
  }
  std::string path = folder + "/SCENARIOS/" + text;
  if (EndsWithNoCase(path, ".RKM")) path.resize(path.size() - 4);
  // A damaged map of the player's folder leaves the battle on screen as it was.
  if (!AcceptPlayerScenarioMap(mUI.get(), mSaveHeader.campaign, path + ".RKM")) return;
  if (mBattleDisplay) {
    // The scenario being edited is left unsaved: its texts must not reach the next save.
    mBattleDisplay->EditMode().DropUnsavedEditorTexts();
    mBattleDisplay->CloseBattle();
  }
  LoadBattle(false, 0, path.c_str(), forEditor, true, nullptr, false);
  if (forEditor && mBattleDisplay) mBattleDisplay->EditMode().EnterScenarioEditor();
}

void CGame::LoadClipboardFile(const char* name) {
  char path[KERNEL_MAX_PATH];
  if (!mClipboard) return;
  // The name may have been typed: one that leaves the user folder, or a file that is not
  // there, is refused rather than read.
  if (!IsSafeFileName(name, ".CLP") || !UserFilePath(name, path) || !FileExists(path)) {
    KernelWarning("No map clipboard named %s", name);
    mUI->ShowError(GameString("IDS_FAILED_GAME_LOAD"));
    return;
  }
  mClipboard->Load(path);
  // The editor's next click on the map puts the loaded copy down.
  if (mBattleDisplay) mBattleDisplay->EditMode().SetEditorPastePending();
}

void CGame::OnOverwriteAnswer(int32_t ok) {
  if (ok) SaveFromScreen();
}

void CGame::SaveFromScreen() {
  const std::string name = Narrow(mSaveRow.text.GetText());
  switch (mLoadSaveMode) {
    case 0:
      SaveGameToFile(LoadSaveRowFile(mLoadSaveList, mSaveRow).c_str(), mSaveRow.text.GetText());
      break;
    case 1:
      if (!IsSafeFileName(name, ".RKM")) {
        KernelWarning("The scenario was not saved as %s", name.c_str());
        mUI->ShowError(GameString("IDS_FAILED_GAME_SAVE"));
        break;
      }
      if (!mScenarioSaver) {
        KernelWarning("Saving a scenario needs the scenario editor: %s not written", name.c_str());
        break;
      }
      // The editor shows what went wrong itself.
      if (mScenarioSaver(ScenarioMapPath(mSaveHeader.campaign, name).c_str())) ShowSavedFileRow(name, ".RKM");
      break;
    case 3: {
      char path[KERNEL_MAX_PATH];
      const std::string file = EndsWithNoCase(name, ".CLP") ? name : name + ".CLP";
      if (!mClipboard) break;
      if (!IsSafeFileName(file, ".CLP") || !UserFilePath(file.c_str(), path) || !mClipboard->Save(path)) {
        KernelWarning("The map clipboard was not saved as %s", file.c_str());
        mUI->ShowError(GameString("IDS_FAILED_GAME_SAVE"));
      } else {
        ShowSavedFileRow(file, ".CLP");
      }
      break;
    }
    default:
      break;
  }
}

void CGame::ShowSavedFileRow(const std::string& name, const char* extension) {
  // The list is read again, so that the file just written is a row of its own, chosen and ready
  // to be loaded back.
  auto* list = dynamic_cast<CUIListBox*>(mUI->FindObjectById(mLoadSaveList));
  if (!list) return;
  InitLoadSave(mLoadSaveMode, 0, list);
  const std::string file = EndsWithNoCase(name, extension) ? name : name + extension;
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    const CUIListBoxItem& row = list->GetItem(i);
    if (IsNewFileRow(row.data) || KernelStricmp(Narrow(row.text.GetText()).c_str(), file.c_str()) != 0) continue;
    list->SetSelected(i);
    list->ScrollTo(i);
    mUI->SetObjectText("LSTEXT", row.text.GetText());
    mUI->EnableObject("LSLOAD", true, true);
    return;
  }
}

void CGame::ApplySpeedOptions() {
  if (!mBattleDisplay || !gOptions) return;
  const int32_t scroll = gOptions->GetOption("ScrollSpeed");
  mBattleDisplay->SetOptionSpeeds((static_cast<float>(scroll) / 2.0f + 1.0f) / 2.0f,
                                 static_cast<float>(100 - gOptions->GetOption("GameSpeed") * 10) / 100.0f);
}

std::vector<std::pair<int32_t, int32_t>> CGame::ListScreenModes(IDirect3D9* d3d) {
  std::vector<std::pair<int32_t, int32_t>> modes;
  if (!d3d) return modes;
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    const uint32_t count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    for (uint32_t i = 0; i < count; ++i) {
      D3DDISPLAYMODE mode{};
      if (d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode) != D3D_OK) continue;
      const std::pair<int32_t, int32_t> size{static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height)};
      // The smallest size the options accept: a display of 640 x 480 lists its own size.
      if (size.first < 640 || size.second < 480) continue;
      if (std::find(modes.begin(), modes.end(), size) == modes.end()) modes.push_back(size);
    }
  }
  std::sort(modes.begin(), modes.end());
  return modes;
}

void CGame::RefreshOptions() {
  if (!gOptions) return;
  CUIManager& ui = *mUI;
  const int32_t effects = gOptions->GetOption("SFX");
  const int32_t music = gOptions->GetOption("Music");
  if (auto* bar = dynamic_cast<CUIProgressBar*>(ui.FindObject("OptionsSFXBar"))) bar->SetValue(effects * 100 / VOLUME_MAX);
  if (auto* bar = dynamic_cast<CUIProgressBar*>(ui.FindObject("OptionsMusicBar"))) bar->SetValue(music * 100 / VOLUME_MAX);
  if (gSoundSystem) {
    gSoundSystem->SetEffectsVolume(effects);
    gSoundSystem->SetMusicVolume(music);
  }
  if (mBattleDisplay) {
    // The labels are composed in UTF-16: a translated text keeps every character.
    char value[32];
    std::snprintf(value, sizeof value, ": %0.2f", static_cast<double>(mBattleDisplay->State().mScrollSpeed));
    ui.SetObjectText("OptionsScrollSpeedLabel", StringWith("IDS_SCROLLSPEED", value).c_str());
    std::snprintf(value, sizeof value, ": %d%%", static_cast<int32_t>(mBattleDisplay->State().mTickRate * 100.0f));
    ui.SetObjectText("OptionsGameSpeedLabel", StringWith("IDS_GAMESPEED", value).c_str());
  }
  const bool lobbyGame = IsLobbyGame();
  for (const char* name : {"OptionsDifficultyBack", "OptionsGameSpeedLabel", "OptionsGameSpeedButton"}) {
    ui.ShowObject(name, !lobbyGame, true);
  }
  ui.SetObjectText("OptionsUIModeButton",
                   GameString(gOptions->GetOption("ControlMode") == 1 ? "IDS_CONTROL_MODE1" : "IDS_CONTROL_MODE0"));
  // The minimap button names the state it is in, as the control mode's button does.
  char minimap[24];
  std::snprintf(minimap, sizeof minimap, "IDS_OPT_MINIMAP%d", std::clamp(gOptions->GetOption("DisableMinimap"), 0, 2));
  ui.SetObjectText("OptionsToggleMiniButton", GameString(minimap));
  char version[48];
  const uint32_t number = GetGameVersion();
  std::snprintf(version, sizeof version, " (%u.%u.%u)", (number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
  ui.SetObjectText("OptionsVersionText", StringWith("IDS_LOAD_BETA", version).c_str());

  if (auto* rows = dynamic_cast<CUIListBox*>(ui.FindObject("OptionsRezList"))) {
    IDirect3D9* d3d = gDevice && gDevice->GetDevice() ? gDevice->GetDevice()->GetD3D() : nullptr;
    FillScreenModes(*rows, ListScreenModes(d3d), ui.GetScreenWidth(), ui.GetScreenHeight());
  }
}

void CGame::FillScreenModes(CUIListBox& rows, const std::vector<std::pair<int32_t, int32_t>>& modes, int32_t width,
                            int32_t height) {
  rows.Clear();
  int32_t current = -1;
  // The size the game runs at is always a choice, though the display may not list it (a
  // window smaller than the desktop): the list is never empty and shows where the player is.
  std::vector<std::pair<int32_t, int32_t>> sizes = modes;
  if (width > 0 && height > 0 && std::find(sizes.begin(), sizes.end(), std::pair{width, height}) == sizes.end()) {
    sizes.insert(std::upper_bound(sizes.begin(), sizes.end(), std::pair{width, height}), {width, height});
  }
  for (const auto& [w, h] : sizes) {
    char label[32];
    std::snprintf(label, sizeof label, "%dx%d", w, h);
    const int32_t row = rows.AddItem(Wide(label).c_str(), (h << 16) | w, 0, TUITexture{}, GameString("IDS_OPT_RESTART"));
    if (w == width && h == height) current = row;
  }
  if (current >= 0) rows.SetSelected(current);
}

void CGame::ToggleOptions() {
  CUIManager& ui = *mUI;
  const bool battle = mBattleDisplay && mBattleDisplay->HasBattle();
  if (!battle || IsLobbyGame()) {
    ui.ShowObject("OptionsExitGame", false, true);
  } else if (mBattleDisplay->CanEndTurn()) {
    ui.ShowObject("OptionsExitGame", true, true);
  }
  TUIScreenRecord* record = ui.FindScreenOfObject(ui.FindObject("Options"));
  if (record) {
    RefreshOptions();
    ui.ShowScreen("Options");
    record->flags.bits &= ~UI_SCREEN_MODAL.bits;
    // The options have their own Close in every game: the load/save half beside them can be
    // closed or replaced on its own, and a panel left without a way out holds the player.
    ui.ShowObject("OptionsExit", true, true);
  }
  if (!IsLobbyGame()) {
    InitLoadSave(0, 0, nullptr);
  } else if (record) {
    record->flags.bits |= UI_SCREEN_MODAL.bits;
  }
}
