// The game object's front-end screens: main menu, campaign view, lobby wait panel, the
// army-list panel and its lights, the language selector and the new-content pulse.
#include "data/LightingSettings.h"
#include "data/Tweak.h"
#include "engine/device/DeviceOwner.h"
#include "engine/scene/RenderSettings.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/view/UIGameView.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/net/TestServerOverride.h"
#include "kernel/text/KernelLanguage.h"
#include "shell/core/GameSound.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void PlayMenuMusic() {
  if (!gSoundSystem) return;
  gSoundSystem->LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  gSoundSystem->PlayMusic(0);
}

}  // namespace

// The lobby flag is kept for ShowMainMenu, which picks the screen to go back to by it. Clearing
// the skirmish flag matters to saving too: SaveGameToFile accepts a game without a campaign folder
// only while that flag is set.
void CGame::ShowCampaignView(bool fromLobby, int32_t flag) {
  (void)flag;  // the campaign list takes it and does not use it
  mIsSkirmish = false;
  mFromLobby = fromLobby;
  ShowGameView();
  if (CUIGameView* view = GetUIGameView()) view->ShowCampaignList();
}

void CGame::CloseCampaign() { mCampaign.reset(); }

// Destroys the campaign object, so a pointer got from CreateCampaign must not be used after this.
// The lobby flag is read but not cleared: later calls lead to the lobby too until a load or the
// campaign view sets it anew.
void CGame::ShowMainMenu() {
  mCampaign.reset();
  PlayMenuMusic();
  mUI->CloseAllScreens();
  if (mFromLobby) {
    mUI->ShowScreen("Lobby");
  } else {
    mUI->ShowScreen("MainMenu");
    mUI->ShowScreen("MainMenuOverlay");
  }
}

// Only brings up the screens. The caller picks the page afterwards, as ShowCampaignView does with
// the campaign list and StartSavedGame with the progress page.
void CGame::ShowGameView() {
  mUI->CloseAllScreens();
  mUI->ShowScreen("GAMEVIEW");
  mUI->ShowScreen("GAMEVIEWINFO");
  mUI->ShowScreen("QUESTCONTROLS");
  if (CUIGameView* view = GetUIGameView()) view->ShowCustomDisplay();
  // A server on this machine needs no network.
  const bool online = HTTPIsConnected() || !TestServerOverride().empty();
  // The test server stands in for the connection only; a session is still required.
  mUI->EnableObject("CampaignDownloadContent", online && HTTPHasSession(), true);
}

void CGame::ShowLobbyTalking() {
  mWaitStartMs = Now();
  mUI->ShowObject("LobbyTalkingCancel", false, true);
  mUI->ShowScreen("LobbyTalking");
}

void CGame::ApplyLanguageSelector(bool consultSwitch) {
  CUIObject* selector = mUI->FindObject("MainLangSelect");
  if (!selector) return;
  // The shell offers no language selector switch: at start-up the selector stays hidden.
  if (consultSwitch) {
    selector->SetVisible(false, true);
    return;
  }
  const char* code = GetLanguageCode();
  char name[32];
  // Only a three-letter code is put into the name, which also keeps it well within the buffer:
  // "FRA" gives LANG_FRA.TGA, while a null or two-letter code gives LANG_ENG.TGA.
  std::snprintf(name, sizeof name, "LANG_%s.TGA", code && std::strlen(code) == 3 ? code : "ENG");
  // The type id is checked before each cast because static_cast checks nothing at run time; a
  // selector of another type keeps its picture.
  if (selector->GetTypeId() == UI_TYPE_BUTTON) {
    static_cast<CUIButton*>(selector)->SetImageByName(name);
  } else if (selector->GetTypeId() == UI_TYPE_IMAGE) {
    static_cast<CUIImage*>(selector)->SetTexture(UIFindTexture(UI_TEXTURE_FOLDER, name));
  }
}

void CGame::OnScreenShown(int32_t value) {
  (void)value;
  CLightingSettings lights;
  ClearLighting(lights);
  if (!mArmyListHelpShown && gTweak[TWEAK_DEBUG_MODE] == 0) {
    if (CUIObject* help = mUI->FindObject("ARMYLISTHELPBUTTON")) help->Click(0, 0);
  }
  // Set even when debug mode or a missing button kept the help from opening, so it is tried on the
  // first showing only.
  mArmyListHelpShown = true;
  mUI->HideScreen("BuySquadInfo");
  mUI->ShowObject("ARMYLISTSQUADNAME", true, true);
  mUI->ShowObject("ARMYLISTSKILLBOX", false, true);
  LoadLighting(lights, "DATA/ARMYLISTLIGHTS.TXT");
  ApplySceneLights(lights);
  if (gSoundSystem) gSoundSystem->PlayMusic(0);
}

void CGame::ApplySceneLights(const CLightingSettings& lights) {
  // Without a device the lights are dropped, not kept for later.
  if (!gDevice || !gDevice->GetDevice()) return;
  CMDevice& device = *gDevice->GetDevice();
  device.SetLight(0, MakeDirectionalLight(lights.world));
  device.LightEnable(0, true);
  device.SetLight(1, MakeDirectionalLight(lights.squad));
  // Light 1 receives the squad values but is left switched off.
  device.LightEnable(1, false);
}

void CGame::PulseNewContent() {
  if (!mPulseNewContent) return;
  // Runs from 0 to 31. Dividing by 31 below makes the sine complete a full turn within those
  // frames, so it is zero at both 0 and 31 and the bob passes from one cycle to the next without a
  // jump.
  const int32_t f = static_cast<int32_t>(mUI->Frame().tickCount % 32u);
  CUIObject* campaign = mUI->FindObject("MainCampaign");
  CUIObject* download = mUI->FindObject("CampaignDownloadContent");
  if (f == 0) {
    if (campaign) campaign->StartZoom(1.0f, 1.0f, 1.0f / 12.0f);
    if (download) download->StartZoom(1.0f, 1.0f, 1.0f / 12.0f);
  }
  if (!download) return;
  // A visual bob, once every 32 frames.
  const int32_t top =
      kDownloadBobMiddle + static_cast<int32_t>(kDownloadBobReach * std::sin(2.0 * f * 3.14159265358979 / 31.0));
  // Move takes a distance, so the current position is subtracted; adding the bob itself each frame
  // would make the button drift.
  download->Move(0, top - download->GetY());
}
