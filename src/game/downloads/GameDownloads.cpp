// The game object's downloads and server messages: the replies of its requester tag, the
// downloads screen and its list, a package's download, and the custom list dialog.
#include "data/Options.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "game/Game.h"
#include "game/downloads/GameServer.h"
#include "game/GameText.h"
#include "game/downloads/DownloadInstall.h"
#include "game/downloads/DownloadInstallJob.h"
#include "game/downloads/DownloadList.h"
#include "game/downloads/FilterButton.h"
#include "game/downloads/ServerReplies.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/KernelVersion.h"
#include "shell/core/ProductConfig.h"
#include "ui/files/UICommands.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UIWindow.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

// Bits of the "HelpFlags" option, one for each help text that FirstTimeHelp lets through once.
constexpr int32_t kHelpCustomShown = 2;
constexpr int32_t kHelpListShown = 4;
constexpr const char* kListIcon = "CAMPAIGNLISTICON.TGA";

bool NameIs(const CUIObject* control, const char* name) { return KernelStricmp(control->GetName(), name) == 0; }

// The help screen shown once per player: false when it has been shown before.
bool FirstTimeHelp(int32_t bit) {
  // Without options nothing could remember that the help was shown, so it counts as shown already.
  // The bit is stored before the caller shows anything.
  if (!gOptions) return false;
  const int32_t flags = gOptions->GetOption("HelpFlags");
  if (flags & bit) return false;
  gOptions->SetOption("HelpFlags", flags | bit);
  return true;
}

std::u16string WithNumber(const char* tag, int32_t number) {
  std::u16string text = GameString(tag);
  text += u":\n";
  text += Wide(std::to_string(number).c_str());
  return text;
}

// One question at a time: a notice that comes while one is open is shown as information.
void ShowNotice(CUIManager& ui, const char16_t* text, uint32_t buttons, UIConfirmCallback answer = [](int32_t) {}) {
  if (ui.HasPendingConfirm()) {
    ui.ShowInfo(text);
  } else {
    ui.ShowConfirm(text, std::move(answer), buttons);
  }
}

// Where the extras of this product lie on the maker's site, under the address the game's own
// links lead to. Only a product tag that is a plain path word joins it; the opener checks the
// whole address again before a browser sees it.
std::string NewVersionPage(const char* site, const char* productTag) {
  std::string page = std::string(site ? site : "") + "extras/";
  // A site "S/" and the tag "ABC" give "S/extras/ABC/"; a null, unsafe or slash-bearing tag leaves
  // "S/extras/". The site must bring its own closing slash, as none is added.
  if (productTag && IsSafeLinkPath(productTag) && !std::strchr(productTag, '/')) page += std::string(productTag) + "/";
  return page;
}

bool UserFolderExists(const std::string& folder) {
  char path[KERNEL_MAX_PATH];
  return UserFilePath(folder.c_str(), path) && CGame::IsFolder(path);
}

}  // namespace

void CGame::OnNewVersionConfirmed(int32_t ok) {
  if (!ok) return;
  std::string link = "#";
  link += NewVersionPage(mUI->GetLinkAddress(), ProductConfig().mGameProductTag);
  mUI->Window().SetRunAfterExit(link.c_str());
  SetPendingRequest(GAME_REQUEST_QUIT);
}

// The UI must already hold the list and both filter buttons: each is looked up by name and a
// missing one is a fatal error. The callbacks keep `this`, so the game object must live as long as
// the controls can call them.
void CGame::InitDownloadUI() {
  auto* list = dynamic_cast<CUIListBox*>(mUI->FindObject("DownloadList"));
  if (!list) KernelFatalErrorF("Missing DownloadList UI Object");
  list->SetRowCallback([this](CUIListBox& box, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                              int32_t state) { return DrawDownloadRow(box, item, rect, mode, state); });
  list->SetFont(list->GetFont());
  auto* single = dynamic_cast<CUIButton*>(mUI->FindObject("DownloadShowSingleButton"));
  if (!single) KernelFatalErrorF("Missing DownloadShowSingleButton UI Object");
  auto* multi = dynamic_cast<CUIButton*>(mUI->FindObject("DownloadShowMultiButton"));
  if (!multi) KernelFatalErrorF("Missing DownloadShowMultiButton UI Object");
  // The hide flag is passed as the toggle's state, so the mark is drawn while entries of type 0
  // are shown and goes when they are hidden.
  single->mDrawCallback = FilterButtonDrawCallback([this] { return mHideSingleDownloads; });
  multi->mDrawCallback = FilterButtonDrawCallback([this] { return mHideMultiDownloads; });
}

// Fills the list anew from the catalogue, and is called after whatever can change the rows: a
// filter toggle, a catalogue reply or the end of an install. Without the list control it does
// nothing.
void CGame::RebuildDownloadList() {
  auto* list = dynamic_cast<CUIListBox*>(mUI->FindObject("DownloadList"));
  if (!list) return;
  list->Clear();
  // A type whose button is absent from the UI is hidden, whatever its flag says.
  const bool hideSingle = mHideSingleDownloads || !mUI->FindObject("DownloadShowSingleButton");
  const bool hideMulti = mHideMultiDownloads || !mUI->FindObject("DownloadShowMultiButton");
  const std::string mb = Narrow(GameString("IDS_MB"), 16);
  const auto exists = mDownloadFolderExists ? mDownloadFolderExists : UserFolderExists;
  for (const TDownloadRow& row : DownloadRows(mCatalogue.Entries(), hideSingle, hideMulti, exists, mb)) {
    const std::u16string title = ServerTextForDisplay(row.title);
    const std::u16string detail = ServerTextForDisplay(row.detail);
    // The catalogue index goes in as the item's data; drawing and the download button find the
    // entry by it, not by the row's position.
    list->AddItem(title.c_str(), row.entry, row.colour, TUITexture{}, detail.c_str());
  }
}

// Draws only in the UI_ROW_DRAW_BEFORE pass and then returns 1; in another mode, or for a row
// without an item, it draws nothing and returns 0.
int32_t CGame::DrawDownloadRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                               int32_t state) {
  if (mode != UI_ROW_DRAW_BEFORE || !item) return 0;
  CUIManager& ui = *mUI;
  if (state & UI_ROW_SELECTED) ui.DrawQuad(rect, list.mSelectionTexture, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
  // Three columns: the title, the maker and the type, half, three tenths and the rest.
  const int32_t width = rect.right - rect.left;
  // A row 400 wide starting at 0 gets columns 0 to 200, 200 to 320 and 320 to 400; the last takes
  // what integer division leaves over.
  const int32_t first = rect.left + width / 2;
  const int32_t second = first + width * 3 / 10;
  const uint32_t colour = item->colour ? item->colour : list.mDefaultColour;
  const uint32_t flags = UI_TEXT_SINGLE_LINE | UI_TEXT_LITERAL;
  KernelRect column{rect.left, rect.top, first, rect.bottom};
  ui.DrawTextUnscaled(item->text.GetText(), column, flags, list.GetFont(), colour);
  const auto& entries = mCatalogue.Entries();
  if (item->data < 0 || static_cast<size_t>(item->data) >= entries.size()) return 1;
  const TContentEntry& entry = entries[static_cast<size_t>(item->data)];
  const std::u16string maker = ServerTextForDisplay(entry.maker);
  column = KernelRect{first, rect.top, second, rect.bottom};
  ui.DrawTextUnscaled(maker.c_str(), column, flags, list.GetFont(), colour);
  const char16_t* type = gStringStore ? gStringStore->GetStringIndexed("IDS_DOWNLOAD_TYPE", static_cast<int32_t>(entry.type))
                                      : u"";
  column = KernelRect{second, rect.top, rect.right, rect.bottom};
  ui.DrawTextUnscaled(type, column, UI_TEXT_SINGLE_LINE, list.GetFont(), colour);
  if (entry.local) {
    const int32_t side = rect.bottom - rect.top;
    ui.DrawQuad(KernelRect{rect.right - side, rect.top, rect.right, rect.bottom},
                UIFindTexture(UI_TEXTURE_FOLDER, kListIcon), 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
  }
  return 1;
}

// Finds the control by the event's id and acts by its name. The result is true for cancel, exit
// and the custom address, and false for the filter toggles, the download button and unknown
// controls.
bool CGame::HandleDownload(const CUIEvent* event) {
  CUIObject* control = event ? mUI->FindObjectById(UIObjectId{event->ID}) : nullptr;
  KASSERT(control && "HandleDownload");
  if (!control) return false;
  if (NameIs(control, "DownloadingCancel")) {
    // Waiting or running, the package and its progress are forgotten: nothing is installed.
    // An install stops where it can; one already swapping folders finishes unseen.
    HTTPCancelRequest(GAME_HTTP_REQUESTER, GAME_HTTP_PACKAGE);
    // Stop only asks: the job stays in mInstall, and later calls to PollDownloadInstall poll it
    // until it ends and then free it. Destroying it here would hold the frame until the worker
    // returned.
    if (mInstall) mInstall->Stop();
    mDownloadActive = false;
    mUI->HideScreen("Downloading");
    return true;
  }
  if (NameIs(control, "DownloadExitButton")) {
    ShowCampaignView(false, 1);
    return true;
  }
  if (NameIs(control, "DownloadCustomButton")) {
    // The address dialog is already open, so a second press must not open another or use up the
    // one-time help.
    if (mUI->HasPendingGetString()) return true;
    if (FirstTimeHelp(kHelpCustomShown)) mUI->ShowInfo(GameString("IDS_BETA_DOWNLOAD_HELP"));
    mUI->ShowGetString(GameString("IDS_CUSTOMDOWNLOAD"), u"",
                       [this](int32_t ok, const char16_t* text) { return CheckCustomDownloadUrl(ok, text); },
                       GameString("IDS_BETA_DOWNLOAD_INFO"));
    return true;
  }
  if (NameIs(control, "DownloadShowSingleButton") || NameIs(control, "DownloadShowMultiButton")) {
    bool& hidden = NameIs(control, "DownloadShowSingleButton") ? mHideSingleDownloads : mHideMultiDownloads;
    hidden = !hidden;
    RebuildDownloadList();
    return false;
  }
  if (NameIs(control, "DownloadButton")) {
    auto* list = dynamic_cast<CUIListBox*>(mUI->FindObject("DownloadList"));
    const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
    // No selection, or an index outside the catalogue, does nothing; StartDownload relies on this,
    // as it indexes without a check.
    if (row && row->data >= 0 && static_cast<size_t>(row->data) < mCatalogue.Entries().size()) StartDownload(row->data);
    return false;
  }
  return false;
}

void CGame::StartDownload(int32_t index) {
  const TContentEntry& entry = mCatalogue.Entries()[static_cast<size_t>(index)];
  const TGameServerHosts hosts = GameServerHosts(ProductConfig());
  const std::string url = DownloadPackageUrl(entry, hosts.contentHost, hosts.contentName);
  // An entry with its own link can have an address although its name gives no folder, so the name
  // is tested too, before anything is fetched.
  if (url.empty() || DownloadFolderName(entry.name).empty()) {
    KernelDebugPrint("A download was refused: no address may be asked for \"%s\"", entry.name.c_str());
    mUI->ShowError(WithNumber("IDS_DOWNLOAD_ERROR", DOWNLOAD_ERROR_NAME).c_str());
    return;
  }
  // Only one package at a time: a download before this one is forgotten.
  HTTPCancelRequest(GAME_HTTP_REQUESTER, GAME_HTTP_PACKAGE);
  // A copy, because the reply comes in a later poll and the catalogue may have changed by then;
  // OnPackageReceived takes the name, maker and checksum from here.
  mDownloading = entry;
  mDownloadIndex = index;
  mDownloadActive = true;
  // The progress option asks for the records that PollDownloads hands to ShowDownloadProgress
  // while the package is still arriving.
  HTTPSendURLWithCommand(GAME_HTTP_REQUESTER, url.c_str(), GAME_HTTP_PACKAGE, 0, HTTP_OPTION_PROGRESS);
  mUI->ShowScreen("Downloading");
  if (auto* bar = dynamic_cast<CUIProgressBar*>(mUI->FindObject("DownloadingBar"))) bar->SetValue(0);
  mUI->SetObjectText("DownloadingBar", GameString("IDS_DOWNLOAD_STARTING"));
  std::u16string text = GameString("IDS_DOWNLOADING_TITLE");
  text += u"\n\n";
  text += ServerTextForDisplay(entry.shownName);
  mUI->SetObjectText("DownloadingText", text.c_str());
}

void CGame::ShowDownloadProgress(const HTTPResult& progress) {
  int32_t percent = 0;
  const std::string text = DownloadProgressText(progress.length, progress.expectedLength, percent);
  if (auto* bar = dynamic_cast<CUIProgressBar*>(mUI->FindObject("DownloadingBar"))) bar->SetValue(percent);
  mUI->SetObjectText("DownloadingBar", Wide(text.c_str()).c_str());
}

void CGame::OnPackageReceived(const HTTPResult& result) {
  if (!mDownloadActive) {
    mUI->HideScreen("Downloading");
    return;
  }
  // An empty body is a failure even under a successful status, as there would be nothing to
  // unpack. The player sees the status as the error number.
  if (!result.Succeeded() || result.body.empty()) {
    mUI->HideScreen("Downloading");
    mDownloadActive = false;
    TDownloadOutcome outcome;
    outcome.kind = TDownloadOutcome::Refused;
    outcome.code = result.status;
    ShowDownloadOutcome(outcome);
    return;
  }
  // The package is written beside the frame; the screen stays up with its bar meanwhile. An
  // install left by a cancelled download ends first, so that two never share the folder.
  TDownloadPackage package;
  package.fileName = mDownloading.name;
  package.maker = mDownloading.maker;
  package.hasCrc = mDownloading.hasCrc;
  package.crc = mDownloading.crc;
  // The assignment below would not be enough: make_unique would start the new worker before the
  // old job was destroyed. The reset runs the old job's destructor, which waits for its thread.
  mInstall.reset();
  // The body is copied into the job, so the polling loop may reuse its result while the worker
  // still reads the bytes.
  mInstall = std::make_unique<CDownloadInstallJob>(DownloadUserRoot(), result.body, package, GetScriptHandler());
  ShowInstallProgress(0);
}

void CGame::ShowInstallProgress(int32_t percent) {
  if (auto* bar = dynamic_cast<CUIProgressBar*>(mUI->FindObject("DownloadingBar"))) bar->SetValue(percent);
  std::u16string text = GameString("IDS_DOWNLOAD_INSTALLING");
  text += u" ";
  text += Wide(std::to_string(percent).c_str());
  text += u"%";
  mUI->SetObjectText("DownloadingBar", text.c_str());
}

void CGame::PollDownloadInstall() {
  if (!mInstall) return;
  // Poll also runs a slice of the checks on this thread, so the install moves on only as long as
  // this is called regularly.
  if (!mInstall->Poll()) {
    if (mDownloadActive) ShowInstallProgress(mInstall->Percent());
    return;
  }
  // Copied before the reset, since Outcome returns a reference to a member of the job.
  const TDownloadOutcome outcome = mInstall->Outcome();
  mInstall.reset();
  // A cancelled download says nothing of how its install ended.
  if (mDownloadActive) {
    mDownloadActive = false;
    mUI->HideScreen("Downloading");
    ShowDownloadOutcome(outcome);
  } else {
    // The stop may have come too late to prevent the swap, so the folder may now exist and its row
    // must go.
    RebuildDownloadList();
  }
}

void CGame::ShowDownloadOutcome(const TDownloadOutcome& outcome) {
  switch (outcome.kind) {
    case TDownloadOutcome::Refused:
      mUI->ShowError(WithNumber("IDS_DOWNLOAD_ERROR", outcome.code).c_str());
      break;
    case TDownloadOutcome::UnpackFailed:
      mUI->ShowError(GameString("IDS_DOWNLOAD_UNPACK_ERROR"));
      break;
    case TDownloadOutcome::Installed: {
      std::u16string text = GameString("IDS_DOWNLOAD_SUCCESS");
      text += u":\n\n";
      text += ServerTextForDisplay(mDownloading.shownName);
      ShowNotice(*mUI, text.c_str(), UI_CONFIRM_OK);
      break;
    }
  }
  RebuildDownloadList();
}

// A cancelled dialog returns true without sending anything; only a refused address returns false.
bool CGame::CheckCustomDownloadUrl(int32_t ok, const char16_t* text) {
  if (!ok) return true;
  const std::u16string typed = text ? text : u"";
  if (!IsAcceptedCustomAddress(typed)) {
    mUI->ShowError(GameString("IDS_CUSTOMDOWNLOAD_ERROR"));
    return false;
  }
  // Accepted text is plain ASCII, so narrowing loses no character. The list id makes
  // GameSendRequest apply the catalogue's size limit to this request.
  GameSendRequest(Narrow(typed.c_str()).c_str(), GAME_HTTP_CUSTOM_LIST);
  return true;
}

// Empties the game's reply queue, then shows at most one progress record and gives a running
// install its turn. The order matters: a package received in the loop already has its job when
// PollDownloadInstall is reached.
void CGame::PollDownloads() {
  HTTPResult result;
  HTTPResult progress;
  bool hasProgress = false;
  while (HTTPGetResult(GAME_HTTP_REQUESTER, result)) {
    if (result.IsProgress()) {
      // Only the newest record waiting is shown: the frame is not held up for the others.
      if ((result.requestId & ~HTTP_PROGRESS_ID) == GAME_HTTP_PACKAGE) {
        progress = std::move(result);
        hasProgress = true;
      }
      continue;
    }
    switch (result.requestId) {
      case GAME_HTTP_CONTENT_LIST:
        OnMainCatalogueReceived(result);
        RebuildDownloadList();
        break;
      case GAME_HTTP_CUSTOM_LIST:
        mUI->HideScreen("Downloading");
        // The notice tells of a list added: a list that did not come says nothing.
        if (OnExtraCatalogueReceived(result) && FirstTimeHelp(kHelpListShown)) {
          mUI->ShowInfo(GameString("IDS_BETA_DOWNLOAD_DONE"));
        }
        RebuildDownloadList();
        break;
      case GAME_HTTP_PACKAGE:
        // The final reply outdates any progress record read before it in this loop.
        hasProgress = false;
        OnPackageReceived(result);
        break;
      case GAME_HTTP_MESSAGES:
      case GAME_HTTP_PRIVATE_MESSAGES: {
        if (!result.Succeeded()) break;
        std::vector<TServerMessage> messages;
        ReadServerMessages(result.body, result.requestId == GAME_HTTP_PRIVATE_MESSAGES, mSeenMessageIds, messages);
        for (TServerMessage& message : messages) AddServerMessage(std::move(message));
        break;
      }
      case GAME_HTTP_AWARDS: {
        uint32_t mask = 0;
        if (result.Succeeded() && ReadAwardMask(result.body, mask)) mAwardMask = mask;
        break;
      }
      case GAME_HTTP_VERSION:
        if (result.Succeeded() && IsNewerVersionAnnounced(result.body, GetGameVersion())) {
          // With a question already open this becomes plain information, and OnNewVersionConfirmed
          // is not called.
          ShowNotice(*mUI, GameString("IDS_NEW_VERSION_MSG"), UI_CONFIRM_OK | UI_CONFIRM_CANCEL,
                     [this](int32_t ok) { OnNewVersionConfirmed(ok); });
        }
        break;
      default:
        break;
    }
  }
  // Once mInstall exists the bar shows the install's percentage, so a late record of the transfer
  // must not overwrite it; after a cancel nothing is shown.
  if (hasProgress && mDownloadActive && !mInstall) ShowDownloadProgress(progress);
  PollDownloadInstall();
}
