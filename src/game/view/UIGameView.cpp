/*
 * Runs one screen in two modes, told apart by mListMode: a list of campaigns, and the mission
 * pages of the campaign that is open. ShowCampaignList scans the campaign folders and fills the
 * list, OpenCampaign switches to the missions, and Update then sets the buttons, texts and
 * overlays anew from the current page. Commands from the buttons come in through HandleCommand. In
 * list mode one number serves as list row, InfoC page and index into mCampaigns; in mission mode
 * it is the scenario's index, shared by mOverlays and mStars. String group 1 holds one campaign's
 * texts at a time, so each use loads it afresh.
 */
#include "game/view/UIGameView.h"

#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "shell/core/GameSound.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIInfoDisplay.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The view made last. The constructor sets it and the destructor clears it, so it is null while no
// view exists.
CUIGameView* gGameView = nullptr;

constexpr int32_t kMenuTrack = 1;
constexpr uint32_t kFolderAttribute = 0x10;

bool NameIs(const CUIObject* control, const char* name) { return KernelStricmp(control->GetName(), name) == 0; }

CUIManager& UI() { return *GetUIManager(); }

bool HasFile(const std::string& path) { return FileExists(path.c_str()); }

// A texture of a folder when its file is there; none otherwise (no placeholder, no warning).
TUITexture TextureIfPresent(const std::string& folder, const char* name) {
  if (!HasFile(folder + "/" + name)) return {};
  return UIFindTexture(folder.c_str(), name);
}

// A string of the loaded tables when it is there; null otherwise.
const char16_t* StringIfPresent(const char* tag) {
  // The store itself may be absent, which counts as a missing string. The pointer belongs to the
  // store, so copy the text before its group is unloaded.
  return gStringStore && gStringStore->HasString(tag) ? gStringStore->GetString(tag) : nullptr;
}

// A small file of a campaign: from its archive when it holds it, else from disk.
bool ReadCampaignFile(CCampaignAccess& access, const std::string& path, std::vector<char>& bytes) {
  std::unique_ptr<char[]> archived;
  uint32_t size = 0;
  access.LoadFileData(path.c_str(), &archived, &size, 0);
  // An archived copy wins over a loose file even when it holds no bytes: the test is on the
  // buffer, not on the size.
  if (archived) {
    bytes.assign(archived.get(), archived.get() + size);
    return true;
  }
  return ReadWholeFile(path.c_str(), bytes);
}

// The lines of a plain text file, blanks at either end cut, empty lines left out.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<char> bytes;
  std::vector<std::string> lines;
  if (!ReadWholeFile(path.c_str(), bytes)) return lines;
  std::string line;
  // Ends the current line. "  ALPHA ONE \r" is kept as "ALPHA ONE", inner spaces included; a line
  // of blanks alone has no first character to keep and is dropped.
  auto flush = [&] {
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r");
    if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\n') {
      flush();
    } else {
      line += c;
    }
  }
  // The last line may end without a newline, so what is left over is flushed here.
  flush();
  return lines;
}

// A control that is missing, or is not an image, is passed over without a message.
void SetImage(const char* name, const TUITexture& texture) {
  if (auto* image = dynamic_cast<CUIImage*>(UI().FindObject(name))) image->SetTexture(texture);
}

}  // namespace

CUIGameView* GetUIGameView() { return gGameView; }

CUIGameView::CUIGameView(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_GAMEVIEW;
  SetVirtualRect(rect, false);
  mCampaigns.reserve(32);
  mRowBack = UIFindTexture(UI_TEXTURE_FOLDER, "CAMPAIGNLISTBACK.TGA");
  mRowOver = UIFindTexture(UI_TEXTURE_FOLDER, "CAMPAIGNLISTOVER.TGA");
  mRowSelected = UIFindTexture(UI_TEXTURE_FOLDER, "CAMPAIGNLISTSEL.TGA");
  gGameView = this;
}

CUIGameView::~CUIGameView() {
  // A newer view may already have put itself in gGameView; its pointer must survive the end of the
  // older one.
  if (gGameView == this) gGameView = nullptr;
}

CUIObject* CUIGameView::Make(const TUIObjectSpec& spec) { return new CUIGameView(spec.id, spec.parent, spec.rect); }

CUIListBox* CUIGameView::FindCampaignList() {
  auto* list = dynamic_cast<CUIListBox*>(UI().FindObject("CampaignList"));
  if (!list) KernelFatalError("Missing CampaignList UI object", __FILE__, __LINE__);
  return list;
}

CUIInfoDisplay* CUIGameView::FindDisplay(const char* name, const char* missing) {
  auto* display = dynamic_cast<CUIInfoDisplay*>(UI().FindObject(name));
  if (!display) KernelFatalError(missing, __FILE__, __LINE__);
  return display;
}

// Empties the entries, the rows and the pages together, since they share one numbering. mList and
// mInfoC must have been found before the call.
void CUIGameView::ClearCampaigns() {
  mCampaigns.clear();
  mList->Clear();
  mInfoC->Clear();
}

// ----- the campaign list ----------------------------------------------------------------------

void CUIGameView::ShowCampaignList() {
  // Builds the list from scratch. The open campaign is closed first, and both widgets are looked
  // up before ClearCampaigns and ScanRoot, which use them without a check.
  CUIManager& ui = UI();
  CGame* game = GetGame();
  mCustomDisplay = false;
  if (game) game->CloseCampaign();
  mChosen = -1;
  ui.ShowLoading();
  mListMode = true;
  if (game) game->SetCampaignViewAllowsSaving(false);
  ui.RemoveTemporaryScreens();

  mList = FindCampaignList();
  mList->Clear();
  ui.ShowObjectWithBack("CampaignList", true, true);
  // The callback holds a bare pointer to this view, so it may run only while the view lives.
  mList->SetRowCallback([this](CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                               int32_t state) { return DrawRow(list, item, rect, mode, state); });
  mBackground = TextureIfPresent(UI_TEXTURE_FOLDER, "CAMPAIGNBACK.TGA");
  ui.ShowObject("Info", false, true);
  ui.ShowObject("GameViewAchStarBack", false, true);

  mInfoC = FindDisplay("InfoC", "Failed to find INFOC UI object for the gameview...");
  mInfoC->SetVisible(true, true);
  mInfoC->Clear();
  if (mInfoC->Slots().empty()) mInfoC->CollectSlots();
  ClearCampaigns();
  // Installed campaigns are scanned first and so take the lower rows. The player's own follow, if
  // a path to their folder can be made.
  ScanRoot("CAMPAIGNS", true);
  char user[KERNEL_MAX_PATH];
  if (UserFilePath("CAMPAIGNS", user)) ScanRoot(user, false);

  UpdateListArrows();
  // Row and page are set as a pair; nothing here ties the two widgets together by itself.
  mList->SetSelected(0);
  mInfoC->SetPage(0);
  ui.ShowScreen("CAMPAIGNBACK");
  ShowCardsButton();
}

// Adds the campaigns of one folder in two passes: those named in CAMPAIGNS.TXT, then the rest as
// found. With folders A, B and C and a file that lists C and A, the order is C, A, B. The player's
// folder gets the second pass alone.
void CUIGameView::ScanRoot(const char* root, bool installed) {
  std::unique_ptr<CKArray<KernelFindData>> found = FindFilesInDir((std::string(root) + "/*").c_str(), false);
  // These point into the found array, which has to outlive them. A null entry marks a folder that
  // has been added.
  std::vector<const KernelFindData*> entries;
  for (uint32_t i = 0; found && i < found->mArrayCount; ++i) entries.push_back(&found->mArray[i]);
  if (installed) {
    // The installed campaigns' own order comes first; a line that names no folder is skipped.
    for (const std::string& line : ReadLines(std::string(root) + "/CAMPAIGNS.TXT")) {
      for (const KernelFindData*& entry : entries) {
        if (!entry || !(entry->attributes & kFolderAttribute) || KernelStricmp(entry->fileName, line.c_str()) != 0)
          continue;
        AddCampaign(root, entry->fileName, installed);
        // Clearing the entry keeps the second pass from adding the folder again, and makes a
        // repeated line in the file find nothing.
        entry = nullptr;
        break;
      }
    }
  }
  for (const KernelFindData* entry : entries) {
    // Names that start with a dot are left out, which covers the "." and ".." entries of a folder
    // listing.
    if (!entry || !(entry->attributes & kFolderAttribute) || entry->fileName[0] == '.') continue;
    AddCampaign(root, entry->fileName, installed);
  }
  // Drops the strings of the last campaign scanned, so that its name and text do not answer for
  // another one.
  if (gStringStore) gStringStore->UnloadGroup(1);
}

// Reads one campaign folder and adds its entry, row and page under the same number. Each early
// return comes before the first item is added; a return further down would leave a page without
// its entry and shift the campaigns that follow.
void CUIGameView::AddCampaign(const char* root, const char* name, bool installed) {
  CGame* game = GetGame();
  TCampaignListEntry entry;
  entry.folder = std::string(root) + "/" + name;
  entry.name = name;
  entry.installed = installed;
  const std::string& folder = entry.folder;
  CCampaignAccess access(folder.c_str());

  // A campaign of the player's folder is someone else's work: its files are read in the
  // refusing mode, and one that cannot be read is left out.
  int32_t type = 0;
  std::vector<char> bytes;
  // A campaign without this file is still listed: its type stays 0 and it carries nothing over.
  if (ReadCampaignFile(access, folder + "/CAMPAIGN.TXT", bytes)) {
    CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (file.HasError()) {
      KernelWarning("%s/CAMPAIGN.TXT: %s\nThe campaign is left out of the list.", folder.c_str(), file.GetError());
      return;
    }
    // Read as the campaign object reads them: a bare CARRYOVER is on, a bare TYPE is 0.
    if (CParserChunk* global = file.GetDefaultChunk()) {
      bool carryOver = false;
      global->GetBool("CARRYOVER", carryOver);
      entry.carryOver = carryOver ? 1 : 0;
      const char* typeText = nullptr;
      // Text that does not begin with a number gives 0, the same as no TYPE at all.
      if (global->GetString("TYPE", typeText) && typeText) type = static_cast<int32_t>(std::strtol(typeText, nullptr, 10));
    }
  }
  // The list shows one type at a time, the one the game asks for; without a game that is type 0.
  if (type != (game ? game->GetCampaignScreenFilter() : 0)) return;

  bytes.clear();
  if (ReadCampaignFile(access, folder + "/MAKER.TXT", bytes)) {
    const size_t length = std::min<size_t>(bytes.size(), GAMEVIEW_MAKER_MAX);
    // The copy stops at a zero byte or at the limit and writes no terminator, so it relies on the
    // field being zeroed beforehand.
    for (size_t i = 0; i < length && bytes[i] != 0; ++i) entry.maker[i] = bytes[i];
  }

  if (HasFile(folder + "/DATA/UI/CAMPAIGNDISPLAY.TXT")) entry.displayFlags |= GAMEVIEW_HAS_DISPLAY;
  if (gStringStore) {
    // The group is emptied before loading. Otherwise a campaign that lacks IDS_CAMPAIGN_TEXT could
    // be shown with the text of the one scanned before it.
    gStringStore->UnloadGroup(1);
    gStringStore->LoadLanguage(folder.c_str(), 1);
  }
  // The description falls back in steps: the campaign's text, then its name, then the folder's
  // name. It is stored in the entry now because the next campaign replaces the string group.
  const char* textTag = StringIfPresent("IDS_CAMPAIGN_TEXT") ? "IDS_CAMPAIGN_TEXT" : "IDS_CAMPAIGN_NAME";
  const char16_t* text = StringIfPresent(textTag);
  entry.text = text ? text : Wide(name);

  // The size before the push at the end is the index this entry will get, so it can number the
  // page and the row already.
  const int32_t page = static_cast<int32_t>(mCampaigns.size());
  if (HasFile(folder + "/DATA/UI/CAMPAIGN_OVERLAY.TXT")) {
    entry.displayFlags |= GAMEVIEW_HAS_OVERLAY;
  } else {
    // The last argument is true when the words themselves are passed and false for a string tag. A
    // campaign with an overlay gets no text here, since the overlay brings its own.
    mInfoC->AddItem(page, "Text", text ? textTag : name, text == nullptr);
  }
  entry.icon = TextureIfPresent(folder + "/DATA/UI/TEXTURES", "CAMPAIGNICON.TGA");
  const std::string icon = folder + "/ICON.TGA";
  // Every campaign that gets this far has an image item, a generic one if need be, so even one
  // with an overlay has something on its page.
  mInfoC->AddItem(page, "Image",
                  HasFile(icon) ? icon.c_str() : "DATA/UI/TEXTURES/GENERIC_CAMPAIGN_OVERLAY.TGA", true);

  const char16_t* title = StringIfPresent("IDS_CAMPAIGN_NAME");
  const std::u16string row = title ? title : Wide(name);
  mList->AddItem(row.c_str(), page, 0, TUITexture{}, nullptr);
  // The move comes last: folder is a reference into entry and must not be read after it.
  mCampaigns.push_back(std::move(entry));
}

// Shows an arrow only where rows lie hidden in that direction. With 8 rows per page and 20 in all,
// row 0 at the top shows the down arrow; at row 12 the sum 12 + 8 is no longer below 20, so just
// the up arrow remains. In mission mode both are hidden.
void CUIGameView::UpdateListArrows() {
  if (!mList) return;
  const int32_t perPage = std::max(1, gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT]);
  const int32_t rows = mList->GetItemCount();
  const int32_t first = mList->GetFirstRow();
  const bool more = mListMode && rows > perPage;
  UI().ShowObject("CampaignListUp", more && first > 0, true);
  UI().ShowObject("CampaignListDown", more && first + perPage < rows, true);
}

void CUIGameView::ScrollList(int32_t direction) {
  const int32_t perPage = std::max(1, gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT]);
  const int32_t rows = mList->GetItemCount();
  // A list that fits needs no scrolling, and std::clamp below requires that its upper bound is not
  // under 0.
  if (rows <= perPage) return;
  // A step is one row short of a page, so one row stays in sight as a landmark. With 8 per page
  // and 20 rows the top row goes 0, 7, 12, the last being 14 cut to 20 - 8.
  const int32_t step = std::max(1, perPage - 1);
  const int32_t first = std::clamp(mList->GetFirstRow() + direction * step, 0, rows - perPage);
  mList->SetFirstRow(first);
  UpdateListArrows();
}

int32_t CUIGameView::DrawRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                             int32_t state) {
  // A tweak of zero or less counts as one row; the height below is divided by it.
  const int32_t perPage = std::max(1, gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT]);
  // The list asks for the row height through the same callback. A list 400 high with 8 rows per
  // page gets rows of 50.
  if (mode == UI_ROW_HEIGHT) return std::max(1, list.GetHeight() / perPage);
  if (mode != UI_ROW_DRAW_BEFORE || !item) return 0;
  CUIManager& ui = UI();
  // Selection wins over hovering, so the chosen row keeps its look under the pointer.
  const TUITexture& back = (state & UI_ROW_SELECTED) ? mRowSelected : (state & UI_ROW_HOVERED) ? mRowOver : mRowBack;
  ui.DrawQuad(rect, back, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
  KernelRect text = rect;
  // The margin is given in virtual units and scaled to the real screen: 10 units become 20 pixels
  // on a screen twice the virtual width. Multiplying before dividing keeps the fraction from being
  // lost early.
  text.left += gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_TEXT_LEFT] * ui.GetScreenWidth() / UI_VIRTUAL_WIDTH;
  ui.DrawTextEx(item->text.GetText(), text, UI_TEXT_VCENTRE | UI_TEXT_SINGLE_LINE | UI_TEXT_LITERAL, list.GetFont(),
                list.mDefaultColour, 0xFF000000, 1.0f);
  return 1;
}

// ----- one campaign's missions --------------------------------------------------------------

CCampaign* CUIGameView::OpenCampaign(const char* folder, std::unique_ptr<CCampaign> resumed) {
  // Switches from the list to the missions of one campaign. Ownership of a resumed campaign passes
  // to CreateCampaign; the result is null when there is no game, and the pages and stars are then
  // not filled.
  CUIManager& ui = UI();
  CGame* game = GetGame();
  mList = FindCampaignList();
  if (!mInfoC) mInfoC = FindDisplay("InfoC", "Failed to find INFOC UI object for the gameview...");
  // A campaign can be opened before the list was ever shown. The entries are still needed, because
  // PrepareMissionScreen looks the campaign up in them and Select refuses to start a mission
  // without a match.
  if (mCampaigns.empty()) {
    if (mInfoC->Slots().empty()) mInfoC->CollectSlots();
    ClearCampaigns();
    ScanRoot("CAMPAIGNS", true);
    char user[KERNEL_MAX_PATH];
    if (UserFilePath("CAMPAIGNS", user)) ScanRoot(user, false);
  }
  mCustomDisplay = false;
  ui.ShowLoading();
  ui.ShowObjectWithBack("CampaignList", false, true);

  CCampaign* campaign = game ? game->CreateCampaign(folder, std::move(resumed)) : nullptr;

  // These screens are taken down by name here: HideOverlays goes by mListMode, which is about to
  // change.
  ui.HideScreen("CAMPAIGNBACK");
  ui.HideScreen("CAMPAIGN_OVERLAY");
  ui.RemoveScreen("CAMPAIGN_OVERLAY");
  ui.RemoveScreen("CAMPAIGNDISPLAY");

  const std::string root = folder;
  // The campaign's own backdrop is tried as TGA, then as DDS, and the shared one last. A zero
  // handle means that no file was found.
  mBackground = TextureIfPresent(root, "BACKDROP.TGA");
  if (!mBackground.handle) mBackground = TextureIfPresent(root, "BACKDROP.DDS");
  if (!mBackground.handle) mBackground = TextureIfPresent(UI_TEXTURE_FOLDER, "WORLD_BACKGROUND.DDS");

  mListMode = false;
  // Overlay names belong to the campaign opened before. Their screens go first, since
  // FillMissionPages may load new ones under the same names, and blank names mean pages without an
  // overlay.
  for (char (&name)[GAMEVIEW_OVERLAY_NAME_MAX + 1] : mOverlays) {
    if (name[0]) ui.RemoveScreen(name);
    name[0] = 0;
  }
  mOverlayShown = false;
  // Forgetting the page makes UpdateOverlays bring up the new campaign's overlay even when the
  // page number is the same as before.
  mOverlayPage = -1;
  mInfoC->SetVisible(false, true);

  const std::string display = root + "/DATA/UI/CAMPAIGNDISPLAY.TXT";
  if (!HasFile(display)) {
    mInfo = FindDisplay("Info", "Failed to find INFO UI object for the gameview...");
    mInfo->SetVisible(true, true);
    if (mInfo->Slots().empty()) mInfo->CollectSlots();
    mInfo->Clear();
    if (campaign) FillMissionPages(*campaign);
  } else {
    // A campaign with its own display screen replaces the Info pages altogether. mCustomDisplay
    // records this for CanSave, ShowCustomDisplay and the warning in PrepareMissionScreen.
    CUIScript(ui).LoadFile(display.c_str());
    ui.ShowScreen("CAMPAIGNDISPLAY");
    mCustomDisplay = true;
  }

  mStars.clear();
  if (campaign) FillStars(*campaign);
  ui.ShowObject("GameViewAchStarBack", true, true);
  ShowCardsButton();
  return campaign;
}

// Gives each scenario a page with a picture, and either an overlay screen or a text. For a
// scenario M1 the overlay is SCENUI_M1.TXT and the text tag IDS_SCENARIO_DESC_M1; failing both,
// the bare name is shown. Scenarios past GAMEVIEW_MAX_PAGES get no page, as mOverlays has no slot
// for them.
void CUIGameView::FillMissionPages(const CCampaign& campaign) {
  const std::string root = campaign.GetFolder();
  CUIManager& ui = UI();
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(campaign.GetScenarioCount()), GAMEVIEW_MAX_PAGES);
  for (int32_t page = 0; page < count; ++page) {
    const char* scenario = campaign.GetScenarioName(page);
    const std::string image = root + "/SCENARIOS/" + scenario + ".TGA";
    mInfo->AddItem(page, "Image",
                   HasFile(image) ? image.c_str() : "DATA/UI/TEXTURES/GENERIC_MISSION_BACKGROUND.TGA", true);
    const std::string overlay = std::string("SCENUI_") + scenario;
    const std::string overlayFile = root + "/DATA/UI/" + overlay + ".TXT";
    if (HasFile(overlayFile)) {
      CUIScript(ui).LoadFile(overlayFile.c_str());
      // The file's name without its ending doubles as the screen name that UpdateOverlays shows
      // later, so the script has to define a screen called that.
      std::snprintf(mOverlays[page], sizeof mOverlays[page], "%s", overlay.c_str());
      continue;
    }
    const std::string description = std::string("IDS_SCENARIO_DESC_") + scenario;
    if (StringIfPresent(description.c_str())) {
      mInfo->AddItem(page, "Text", description.c_str(), false);
    } else {
      mInfo->AddItem(page, "Text", scenario, true);
    }
  }
}

// Finds the achievements of each scenario by loading its script and picking the functions that
// carry the achievement prefix. Slots are numbered in the order of those functions, and
// MarkAchievement relies on that numbering.
void CUIGameView::FillStars(const CCampaign& campaign) {
  const std::string root = campaign.GetFolder();
  CGame* game = GetGame();
  CCampaignAccess access(root.c_str());
  const size_t prefix = std::strlen(ACHIEVEMENT_FUNCTION_PREFIX);
  // One entry per scenario, made up front: a scenario whose script does not load keeps its place
  // with no stars, and the index stays equal to the page.
  mStars.resize(campaign.GetScenarioCount());
  for (uint32_t s = 0; s < campaign.GetScenarioCount(); ++s) {
    const std::string base = root + "/SCENARIOS/" + campaign.GetScenarioName(static_cast<int32_t>(s));
    const std::string path = base + ".BSF";
    // The map's path as the battle of this scenario knows it, which names its achievements.
    const std::string map = base + ".RKM";
    const std::string automatic = base + "_AUTOACH.BSF";
    // The list ends with a null pointer, and its text belongs to automatic, which must stay alive
    // during the load.
    const char* const extra[] = {automatic.c_str(), nullptr};
    std::unique_ptr<CCScript> script =
        CCScript::Load(path.c_str(), game ? game->GetScriptHandler() : nullptr, &access, root.c_str(), extra);
    if (!script) continue;
    TScenarioStars& stars = mStars[s];
    for (int32_t f = 0; f < script->GetFunctionCount() && stars.count < MAX_SCENARIO_ACHIEVEMENTS; ++f) {
      const char* name = script->GetFunction(f).name;
      if (!KernelHasPrefix(name, ACHIEVEMENT_FUNCTION_PREFIX)) continue;
      TAchievementSlot& slot = stars.slots[stars.count++];
      std::snprintf(slot.name, sizeof slot.name, "%s", name + prefix);
      // The record is asked with the full function name, while the slot keeps the name without its
      // prefix for the tooltip. Without a record nothing counts as met.
      slot.met = mRecord && mRecord->HasMet(map.c_str(), name) ? 1 : 0;
    }
  }
}

void CUIGameView::ShowStars(int32_t page) {
  CUIManager& ui = UI();
  const TScenarioStars* stars =
      page >= 0 && page < static_cast<int32_t>(mStars.size()) ? &mStars[static_cast<size_t>(page)] : nullptr;
  // Goes through all the star controls, not just those in use, so that stars left from a page with
  // more achievements are hidden. List mode or a page out of range hides them all.
  for (uint32_t i = 0; i < MAX_SCENARIO_ACHIEVEMENTS; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "GameViewAchStar%u", i);
    const bool shown = !mListMode && stars && i < stars->count;
    ui.ShowObject(name, shown, true);
    if (!shown) continue;
    const TAchievementSlot& slot = stars->slots[i];
    SetImage(name, UIFindTexture(UI_TEXTURE_FOLDER, slot.met ? "USSTARDONE.TGA" : "USSTAR.TGA"));
    ui.SetObjectTooltip(name, Wide(slot.name).c_str());
  }
}

// Changes the star in memory alone; the record is not written, and the picture follows when
// ShowStars next runs. An unknown scenario or slot is ignored.
void CUIGameView::MarkAchievement(const char* scenario, int32_t slot) {
  const CCampaign* campaign = GetCampaign();
  const int32_t index = campaign && scenario ? campaign->FindScenario(scenario) : -1;
  if (index < 0 || index >= static_cast<int32_t>(mStars.size())) return;
  TScenarioStars& stars = mStars[static_cast<size_t>(index)];
  if (slot < 0 || static_cast<uint32_t>(slot) >= stars.count) return;
  stars.slots[slot].met = 1;
}

int32_t CUIGameView::GetCurrentPage() const {
  const CUIInfoDisplay* display = Display();
  return display ? display->GetPage() : 0;
}

const char* CUIGameView::GetCurrentScenarioName() const {
  const CCampaign* campaign = GetCampaign();
  const char* name = campaign ? campaign->GetScenarioName(GetCurrentPage()) : nullptr;
  // Callers get an empty string, not null, when no campaign is open or the page has no scenario.
  return name ? name : "";
}

const char* CUIGameView::GetOverlayName(int32_t page) const {
  return page >= 0 && page < GAMEVIEW_MAX_PAGES ? mOverlays[page] : "";
}

void CUIGameView::PrepareMissionScreen() {
  const CCampaign* campaign = GetCampaign();
  CGame* game = GetGame();
  // Finds the open campaign's row again by its folder, ignoring case. It stays -1 when there is no
  // match, and Select then starts nothing.
  mChosen = -1;
  for (size_t i = 0; campaign && i < mCampaigns.size(); ++i) {
    if (KernelStricmp(mCampaigns[i].folder.c_str(), campaign->GetFolder()) == 0) {
      mChosen = static_cast<int32_t>(i);
      break;
    }
  }
  if (ProgramSkirmishInfo().mSwapSides && gSideArena) gSideArena->SwapSides();
  if (game && !game->IsSkirmish() && campaign && mChosen < 0 && !mCustomDisplay)
    KernelWarning("Failed to find campaign in MissionScreen: %s", campaign->GetFolder());
  CBattleDisplay* battle = game ? game->GetBattleDisplay() : nullptr;
  if (!game || !game->IsSkirmish() || !battle) return;
  // After a skirmish the player returns to its setup screen, unless the script had set it up. The
  // flag is read before ClearStateWord below wipes it.
  if ((battle->State().mStateWord & BATTLE_STATE_SCRIPT_SKIRMISH) == 0) game->OpenSkirmishScreen();
  battle->ClearStateWord();
}

void CUIGameView::StartSkirmish() {
  CGame* game = GetGame();
  if (!game) return;
  game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, true);
  // The settings are shared by the whole program, so they are reset before the screen opens;
  // choices from an earlier skirmish would show up otherwise.
  ProgramSkirmishInfo().SetDefaults();
  game->OpenSkirmishScreen();
}

void CUIGameView::ShowProgressPage() {
  KASSERT(GetCampaign() && "gCampaign");
  PrepareMissionScreen();
  const int32_t progress = GetGame() ? GetGame()->GetCampaignProgress() : 0;
  if (CUIInfoDisplay* display = Display()) display->SetPage(progress);
  // The stars do not follow the display by themselves: whoever sets a mission page calls ShowStars
  // with the same number.
  ShowStars(progress);
}

void CUIGameView::ShowCustomDisplay() {
  if (mListMode || !mCustomDisplay) return;
  UI().ShowObject("Info", false, true);
  UI().ShowScreen("CAMPAIGNDISPLAY");
}

bool CUIGameView::CanSave() {
  CGame* game = GetGame();
  const CCampaign* campaign = GetCampaign();
  // Saving needs a campaign that carries over and at least one step of progress; at progress 0 it
  // is refused, unless the campaign has its own display screen. Update passes the answer on to the
  // game.
  return game && UI().IsScreenActive("GAMEVIEW") && !mListMode && campaign && campaign->CarriesOver() &&
         (game->GetCampaignProgress() >= 1 || mCustomDisplay);
}

// ----- the frame ------------------------------------------------------------------------------

void CUIGameView::OnActivate(int32_t value) {
  CUIObject::OnActivate(value);
  // OnDeactivate took the overlay down, so the next UpdateOverlays has to treat the page as new
  // and show it again.
  mOverlayShown = false;
  mOverlayPage = -1;
  PrepareMissionScreen();
  ShowCardsButton();
  if (mListMode) return;
  const int32_t progress = GetGame() ? GetGame()->GetCampaignProgress() : 0;
  if (CUIInfoDisplay* display = Display()) display->SetPage(progress);
  ShowStars(progress);
  // The track is started only if another one is playing, so coming back to the view does not
  // restart the music.
  if (gSoundSystem && gSoundSystem->GetCurrentTrack() != kMenuTrack) gSoundSystem->PlayMusic(kMenuTrack);
}

// The page overlays are screens of their own: they leave with the view.
void CUIGameView::OnDeactivate() {
  CUIObject::OnDeactivate();
  HideOverlays();
}

void CUIGameView::ShowCardsButton() { UI().ShowObject("GAMEVIEWCARDS", !mListMode, true); }

bool CUIGameView::HandleMouse(uint32_t, int32_t, int32_t, UIWParam, UILParam) { return false; }

void CUIGameView::Render(float value) {
  // Drawn before the base class renders, so that whatever it draws lies on top.
  if (mBackground.handle) UI().DrawQuad(GetRect(), mBackground, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
  CUIObject::Render(value);
}

void CUIGameView::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  CUIManager& ui = UI();
  CGame* game = GetGame();
  // Control states are set from scratch on each call. Later lines override earlier ones, so the
  // order matters: general rules first, exceptions after them.
  ui.ShowObject("GAMEVIEWDEMO", false, true);
  UpdateListArrows();
  ui.ShowObject("CampaignDownloadContent", false, true);
  ui.ShowObject("CampaignDeleteCampaign", false, true);

  CUIInfoDisplay* display = Display();
  const int32_t page = display ? display->GetPage() : 0;
  const int32_t pages = display ? display->GetPageCount() : 0;
  if (!mListMode) {
    ui.ShowObject("CAMPAIGN_ONLY", false, true);
    ui.ShowObject("MISSION_ONLY", true, true);
  } else {
    // Null when the page has no entry, as in an empty list; the texts are then blanked and the
    // icon hidden.
    const TCampaignListEntry* entry =
        page >= 0 && page < static_cast<int32_t>(mCampaigns.size()) ? &mCampaigns[static_cast<size_t>(page)] : nullptr;
    ui.SetObjectText("CAMPAIGNDESC", entry ? entry->text.c_str() : u"");
    ui.ShowObject("CampaignDownloadContent", true, true);
    if (entry && !entry->installed) {
      ui.ShowObject("CampaignDeleteCampaign", true, true);
      ui.SetObjectText("CampaignMakerName", Wide(entry->maker).c_str());
    } else {
      ui.SetObjectText("CampaignMakerName", u"");
    }
    ui.ShowObject("CAMPAIGN_ONLY", true, true);
    ui.ShowObject("MISSION_ONLY", false, true);
    const bool icon = entry && entry->icon.handle != 0;
    ui.ShowObject("CAMPAIGNIMAGE", icon, true);
    if (icon) SetImage("CAMPAIGNIMAGE", entry->icon);
  }

  ui.EnableObject("GameViewLeft", true, true);
  ui.EnableObject("GameViewRight", true, true);
  if (pages == 0) {
    ui.EnableObject("GameViewSelect", false, true);
    ui.EnableObject("GameViewLeft", false, true);
    ui.EnableObject("GameViewRight", false, true);
  }
  // With three pages, page 0 turns the left button off and page 2 the right one; a single page
  // turns off both.
  if (page <= 0) ui.EnableObject("GameViewLeft", false, true);
  if (page >= pages - 1) ui.EnableObject("GameViewRight", false, true);
  ui.ShowObject("GameViewSelect", true, true);
  if (pages > 0) {
    ui.EnableObject("GameViewSelect", true, true);
    ui.SetObjectTooltip("GameViewSelect", GameString("IDS_SELECT"));
  }

  // The progress lock: a locked campaign's later missions, and every mission of a carry-over
  // campaign but the one it has reached.
  const CCampaign* campaign = GetCampaign();
  if (!mListMode && campaign && game && gTweak[TWEAK_DEBUG_MODE] == 0) {
    const int32_t progress = game->GetCampaignProgress();
    // With progress 2, a locked campaign leaves pages 0 to 2 open, a carry-over campaign just page
    // 2. This has to follow the general enabling above, and Select reads the button's state as the
    // lock. A nonzero debug tweak lifts it.
    if ((campaign->IsLocked() && page > progress) || (campaign->CarriesOver() && page != progress)) {
      ui.EnableObject("GameViewSelect", false, true);
      ui.SetObjectTooltip("GameViewSelect", GameString("IDS_MISSION_LOCKED"));
    }
  }
  if (game) game->SetCampaignViewAllowsSaving(CanSave());
  UpdateOverlays();
}

// A page's overlay carries its name and description, so it stays up while its page rests in
// the display, wherever the pointer is: the player reads the campaign he picked in the list.
// It goes while the pages slide, whose pictures would run under it.
void CUIGameView::UpdateOverlays() {
  CUIManager& ui = UI();
  CUIInfoDisplay* display = Display();
  if (!display || !display->IsVisible() || display->GetPageCount() == 0 ||
      display->GetPageShown() != display->GetPage()) {
    HideOverlays();
    return;
  }
  const int32_t page = display->GetPage();
  // Keeps the overlay script from being loaded again on every update while the page rests.
  if (mOverlayShown && mOverlayPage == page) return;
  // The old overlay is hidden before the new page is noted, because HideOverlays finds it through
  // mOverlayPage and then clears that.
  HideOverlays();
  // Set even if the page turns out to have no overlay, so that the next call can stop at the check
  // above.
  mOverlayShown = true;
  mOverlayPage = page;
  if (!mListMode) {
    if (page >= 0 && page < GAMEVIEW_MAX_PAGES && mOverlays[page][0]) ui.ShowScreen(mOverlays[page]);
    return;
  }
  if (page < 0 || page >= static_cast<int32_t>(mCampaigns.size())) return;
  const TCampaignListEntry& entry = mCampaigns[static_cast<size_t>(page)];
  if (!(entry.displayFlags & GAMEVIEW_HAS_OVERLAY)) return;
  // All campaigns use the same screen name for their overlay, so the previous one is removed
  // before another is loaded.
  ui.RemoveScreen("CAMPAIGN_OVERLAY");
  if (gStringStore) {
    gStringStore->UnloadGroup(1);
    // The scan left the string group empty; the campaign's own strings must be back before its
    // overlay script is read.
    gStringStore->LoadLanguage(entry.folder.c_str(), 1);
  }
  CUIScript(ui).LoadFile((entry.folder + "/DATA/UI/CAMPAIGN_OVERLAY.TXT").c_str());
  ui.ShowScreen("CAMPAIGN_OVERLAY");
}

void CUIGameView::HideOverlays() {
  if (!mOverlayShown) return;
  CUIManager& ui = UI();
  // Which screen to hide depends on the mode, so call this while mListMode still has the value it
  // had when the overlay was shown.
  if (mListMode) {
    ui.HideScreen("CAMPAIGN_OVERLAY");
  } else if (mOverlayPage >= 0 && mOverlayPage < GAMEVIEW_MAX_PAGES && mOverlays[mOverlayPage][0]) {
    ui.HideScreen(mOverlays[mOverlayPage]);
  }
  mOverlayShown = false;
  mOverlayPage = -1;
}

// ----- commands -------------------------------------------------------------------------------

bool CUIGameView::HandleCommand(const CUIEvent* event, CUIObject* control) {
  (void)event;
  // Acts on the control's name, ignoring case, and returns false whether or not a name matched.
  if (!control) return false;
  CGame* game = GetGame();
  CUIInfoDisplay* display = Display();
  if (NameIs(control, "CampaignDisplayLoadSave") && game) game->InitLoadSave(0, 0, nullptr);
  if (NameIs(control, "CampaignList") && mList && display) {
    // A row's index is also its page number, so the selection can be used directly.
    if (const int32_t row = mList->GetSelectedIndex(); row >= 0) display->SetPage(row);
  }
  // The downloads screen comes with the downloads issue; its placeholder stands in.
  if (NameIs(control, "CampaignDownloadContent")) UI().ShowScreen("DOWNLOAD");
  if (NameIs(control, "CampaignListUp") && mList) ScrollList(-1);
  if (NameIs(control, "CampaignListDown") && mList) ScrollList(1);
  if (NameIs(control, "GameViewLeft")) TurnPage(-1);
  if (NameIs(control, "GameViewRight")) TurnPage(1);
  if (NameIs(control, "CampaignDeleteCampaign") && mListMode && display) DeleteCampaign(display->GetPage());
  if (NameIs(control, "GameViewSelect")) Select();
  if (NameIs(control, "QUESTQUIT") && game) {
    if (mListMode) {
      game->ShowMainMenu();
    } else {
      game->ShowCampaignView(false, 1);
    }
  }
  if (NameIs(control, "QuestRandom")) StartSkirmish();
  return false;
}

void CUIGameView::TurnPage(int32_t step) {
  CUIInfoDisplay* display = Display();
  // With no pages the upper bound below would be -1, which std::clamp does not allow.
  if (!display || display->GetPageCount() == 0) return;
  const int32_t page = std::clamp(display->GetPage() + step, 0, display->GetPageCount() - 1);
  display->SetPage(page);
  if (!mListMode) {
    ShowStars(page);
    return;
  }
  if (!mList) return;
  mList->SetSelected(page);
  const int32_t perPage = std::max(1, gTweak[TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT]);
  const int32_t first = mList->GetFirstRow();
  // Scrolls just far enough to keep the selected row in view. With 8 rows per page and row 0 at
  // the top, page 8 moves the top row to 8 - 8 + 1 = 1.
  if (page < first) mList->SetFirstRow(page);
  if (page >= first + perPage) mList->SetFirstRow(page - perPage + 1);
}

void CUIGameView::Select() {
  CGame* game = GetGame();
  CUIInfoDisplay* display = Display();
  if (!game || !display || display->GetPageCount() == 0) return;
  CUIManager& ui = UI();
  const int32_t page = display->GetPage();
  if (mListMode) {
    if (page < 0 || page >= static_cast<int32_t>(mCampaigns.size())) return;
    // A copy, so that the entry stays valid should the list be rebuilt while the campaign opens.
    const TCampaignListEntry entry = mCampaigns[static_cast<size_t>(page)];
    game->SetCampaignPaths(entry.folder.c_str(), true);
    if (entry.displayFlags & GAMEVIEW_HAS_DISPLAY) {
      game->InitLoadSave(2, 0, dynamic_cast<CUIListBox*>(ui.FindObject("CarryoverList")));
      // The next automatic save gets the number after the highest one in use: 5 when that is 4.
      game->SaveHeader().autoNumber = game->GetHighestAuto() + 1;
    }
    mChosen = page;
    const int32_t progress = game->GetCampaignProgress();
    // The display is asked for again, since the one held above was fetched while the list was up.
    if (CUIInfoDisplay* missions = Display()) missions->SetPage(progress);
    ShowStars(progress);
    return;
  }
  if (mChosen < 0) return;
  const CCampaign* campaign = GetCampaign();
  if (!campaign) return;
  // The lock holds for the button's own press too, not only for its look.
  if (!ui.FindObject("GameViewSelect") || !ui.FindObject("GameViewSelect")->IsEnabled()) return;
  // Stored before the branch, because StartSelectedScenario takes no argument and the Carryover
  // screen comes up before any start.
  game->SetSelectedScenario(page);
  if (campaign->CarriesOver() && game->GetCampaignProgress() == 0) {
    // The first mission of a carry-over campaign does not start at once: the Carryover screen with
    // its list of saves is shown instead.
    game->InitLoadSave(2, 0, dynamic_cast<CUIListBox*>(ui.FindObject("CarryoverList")));
    ui.ShowScreen("Carryover");
    return;
  }
  game->StartSelectedScenario();
}

// Asks before removing one of the player's campaigns; installed ones are refused outright. The
// work is done in the callback, after the answer.
void CUIGameView::DeleteCampaign(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(mCampaigns.size())) return;
  const TCampaignListEntry& entry = mCampaigns[static_cast<size_t>(index)];
  if (entry.installed) return;
  const std::u16string row = index < mList->GetItemCount() ? mList->GetItem(index).text.GetText() : u"";
  std::u16string question = GameString("IDS_DELETE_CONFIRM");
  question += u"\n";
  question += row;
  // Folder and name are copied into the callback, as the answer may come after mCampaigns has been
  // rebuilt and the entry is gone.
  const std::string folder = entry.folder;
  const std::string name = entry.name;
  UI().ShowConfirm(
      question.c_str(),
      [folder, name](int32_t ok) {
        if (!ok) return;
        // Only a plain folder of the player's own campaigns is removed.
        char user[KERNEL_MAX_PATH];
        // The path is built again from the player's folder and the name, the way ScanRoot and
        // AddCampaign made it, and has to match exactly. Any mismatch ends in the warning, with
        // nothing removed.
        if (!IsSafeFolderName(name.c_str()) || !UserFilePath("CAMPAIGNS", user) ||
            folder != std::string(user) + "/" + name) {
          KernelWarning("The campaign folder %s is not removed: it is not one of the player's", folder.c_str());
          return;
        }
        CCampPackageManager packages;
        // A result other than 0 is a failure. It is reported, and the list is rebuilt all the
        // same, so it shows what is really on disk.
        if (packages.RemoveFolder(folder.c_str()) != 0) KernelWarning("Failed to remove the campaign %s", folder.c_str());
        // The view that asked may have been made again meanwhile (a change of language).
        if (CUIGameView* view = GetUIGameView()) view->ShowCampaignList();
      },
      UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
}
