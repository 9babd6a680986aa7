/*
 * Carries the battle screen's calls to the game object, the UI manager, the sound system and a few
 * globals, and builds the set of adapters that does it. Most methods forward one call, and where
 * the game has no battle, campaign or options they answer with a neutral value such as 0, -1, null
 * or false. The presenter is shared: the UI and input adapters hold its address and ask it for its
 * passes or input at the time of the call. The seams object is constructed first, and AttachBattle
 * then connects the presenter to a battle and hangs the camera, fog, tooltip and light callbacks
 * on it.
 */
#include "game/battle/GameBattleSeams.h"

#include "battleview/input/BattleViewInput.h"

#include "battle/BattleDisplay.h"
#include "data/Options.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleFog.h"
#include "battleview/units/SquadModelSet.h"
#include "engine/models/Squad.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "game/cards/GlobalValueTable.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/diagnostics/KernelMetrics.h"
#include "kernel/text/KernelWideText.h"
#include "shell/core/KeyStateTable.h"
#include "ui/seams/UIClock.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"
#include "ui/seams/UITextMeasurer.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <cstring>
#include <string>

// A fixed time replaces the clock here only. StartFrame keeps reading the real clock, so frame
// lengths stay true in a seeded battle.
std::uint32_t CGameBattleClock::GetTimeMs() { return mFixed ? mFixedTime : mClock.GetTimeMs(); }

// The first call has no earlier frame to measure, so it yields 0 instead of the whole time since
// the clock began.
void CGameBattleClock::StartFrame() {
  const std::uint32_t now = mClock.GetTimeMs();
  // Unsigned subtraction stays right when the millisecond counter wraps: a start of 0xFFFFFFF0 and
  // a now of 5 give 21.
  mFrameMs = mStarted ? now - mFrameStart : 0;
  mFrameStart = now;
  mStarted = true;
}

// False when there is no presenter or it has no input handler, as when the handler itself declines
// the message. The last parameter is not passed on.
bool CGameBattleInput::HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam) {
  CBattleViewInput* input = mPresenter ? mPresenter->Input() : nullptr;
  return input && input->HandleKeyboard(message, wParam);
}

bool CGameBattleInput::HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam, UILParam) {
  CBattleViewInput* input = mPresenter ? mPresenter->Input() : nullptr;
  return input && input->HandleMouse(message, x, y, wParam);
}

// The leading :: picks the key table's free functions. Without it these methods would call
// themselves without end.
bool CGameBattleInput::IsKeyDown(std::int32_t key) { return ::IsKeyDown(key); }
bool CGameBattleInput::WasKeyPressed(std::int32_t key) { return ::WasKeyPressed(key); }
bool CGameBattleInput::AnyKeyPressed() { return ::AnyKeyPressWaiting(); }

void CGameBattleUI::ShowScreen(const char* name) { mUI.ShowScreen(name); }
void CGameBattleUI::HideScreen(const char* name) { mUI.HideScreen(name); }
void CGameBattleUI::ShowObject(const char* name, bool visible, bool recurse) { mUI.ShowObject(name, visible, recurse); }
void CGameBattleUI::SetScreenStateFlag(const char* name, std::uint8_t value) { mUI.SetScreenStateFlag(name, value); }
void CGameBattleUI::SetObjectText(const char* name, const char16_t* text) { mUI.SetObjectText(name, text); }

// The callback is captured by value because the answer can come after this call has returned. It
// is tested only when the answer arrives, so a confirm without a callback just closes with no
// effect here.
void CGameBattleUI::ShowConfirm(const char16_t* text, BattleConfirmCallback callback) {
  mUI.ShowConfirm(
      text, [callback](std::int32_t ok) {
        if (callback) callback(ok);
      },
      UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
}

void CGameBattleUI::ShowError(const char16_t* text) { mUI.ShowError(text); }
void CGameBattleUI::ShowLoading() { mUI.ShowLoading(); }
bool CGameBattleUI::IsScreenShown(const char* name) { return mUI.IsScreenActive(name); }
void CGameBattleUI::CloseScreensFrom(std::int32_t level) { mUI.CloseScreensFrom(UILevel{level}); }

void CGameBattleUI::GetScreenSize(std::int32_t& width, std::int32_t& height) {
  width = mUI.GetScreenWidth();
  height = mUI.GetScreenHeight();
}

KernelRect CGameBattleUI::MeasureText(const char16_t* text, std::int32_t font, const KernelRect& box,
                                      std::uint32_t flags) {
  // The manager measures into the rectangle it is given, so a copy goes in and the caller's box
  // stays as it was. Note that flags and font change places between the two calls.
  KernelRect rect = box;
  mUI.MeasureText(text, rect, flags, font);
  return rect;
}

void CGameBattleUI::DrawText(const char16_t* text, const KernelRect& rect, std::uint32_t flags, std::int32_t font,
                             std::uint32_t colour, std::uint32_t shadowColour, float scale) {
  mUI.DrawTextEx(text, rect, flags, font, colour, shadowColour, scale);
}

void CGameBattleUI::AddLogLine(const char* listName, const char* text) {
  // The cast gives null both for an unknown name and for an object that is not a list box; the
  // line is then dropped.
  auto* list = dynamic_cast<CUIListBox*>(mUI.FindObject(listName));
  if (!list || !text) return;
  // One wide character for each byte and one for the terminator: "abc" needs 4.
  std::u16string row(std::strlen(text) + 1, u'\0');
  KernelAnsiToWide(row.data(), text);
  list->AddItem(row.c_str(), 0, list->mDefaultColour, TUITexture{}, nullptr);
  // The newest line in view: the last row first, then as far back as fills the list.
  list->SetFirstRow(list->GetItemCount() - 1);
}

void CGameBattleUI::AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t mode, float u0,
                                float v0, float u1, float v1, std::uint32_t colour) {
  // The passes are looked up on each call, since they belong to the presenter and may not be
  // there. The quad is then dropped.
  CBattleEnginePasses* passes = mPresenter ? mPresenter->Passes() : nullptr;
  if (passes) passes->UnitTiles().AddHookQuad(texture, x, y, mode, u0, v0, u1, v1, colour);
}

// Only the handle leaves the UI, so scripts can keep a texture as a plain number. DrawQuad wraps
// that number in a TUITexture again, with the other fields at their defaults.
std::uint32_t CGameBattleUI::FindTexture(const char* folder, const char* name) {
  return mUI.Textures().FindTexture(folder, name).handle;
}

void CGameBattleUI::DrawQuad(std::uint32_t texture, const KernelRect& rect, float u0, float v0, float u1, float v1,
                             std::uint32_t colour) {
  TUITexture quadTexture;
  quadTexture.handle = texture;
  mUI.DrawQuad(rect, quadTexture, u0, v0, u1, v1, colour);
}

std::int32_t CGameBattleUI::FindFont(const char* name) { return mUI.TextMeasurer().FindFont(name); }

void CGameBattleUI::SetDrawnObjectTooltip(const char16_t* text) {
  CBattleDisplay* battle = GetBattleDisplay();
  // Does nothing unless an object is current. A null text is turned into an empty one before it
  // reaches the object.
  if (battle && battle->State().mCurrentUIObject) battle->State().mCurrentUIObject->SetTooltipText(text ? text : u"", 0);
}

void CGameBattleUI::SetDrawnObjectTexture(const char* folder, const char* name, std::uint32_t colour) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (battle && battle->State().mCurrentUIObject) ApplyDrawnObjectTexture(*battle->State().mCurrentUIObject, folder, name, colour);
}

void CGameBattleUI::AddTooltipRegion(const KernelRect& area, const char16_t* tooltip, std::uint8_t id) {
  // The regions take a corner and a size, not two corners: left 100 and right 180 become x 100 and
  // width 80.
  mRegions.AddRegion(area.left, area.top, area.right - area.left, area.bottom - area.top, id, tooltip);
}

void CGameBattleUI::ExtendDirtyRect(const KernelRect& area) {
  CBattleDisplay* battle = GetBattleDisplay();
  if (battle) battle->ExtendScenarioUIRect(area);
}

void CGameBattleMetrics::SendMetric(const char* name, std::int32_t value, std::int32_t flag) {
  ::SendMetric(name, value, flag);
}
void CGameBattleMetrics::UploadErrorLog() { ::UploadErrorLog(); }

std::int32_t CGameBattleContext::GetGameMode() { return mGame.GetGameType(); }
bool CGameBattleContext::UsesFlatUnits() { return gUse2D; }
void CGameBattleContext::SetGameMode(std::int32_t mode) { mGame.SetGameType(mode); }

// An option reads as 0 while no options are loaded, and SetOption then drops the value, so a write
// followed by a read need not agree.
std::int32_t CGameBattleContext::GetOption(const char* name) { return gOptions ? gOptions->GetOption(name) : 0; }

void CGameBattleContext::SetOption(const char* name, std::int32_t value) {
  if (gOptions) gOptions->SetOption(name, value);
}

namespace {

// The game's campaign; while a new one runs INIT_CAMPAIGN the game does not hold it yet, and
// the script reaches it as the published one.
CCampaign* LoadedCampaign(const CGame& game) {
  CCampaign* held = game.GetCampaignObject();
  return held ? held : GetCampaign();
}

}  // namespace

void CGameBattleContext::SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) {
  gGlobalValueTable.SetGlobalBaseValue(name, side, value);
}

std::int32_t CGameBattleContext::GetBonusBaseValue(const char* name, std::int32_t side) {
  return gGlobalValueTable.GetGlobalBaseValue(name, side);
}

std::int32_t CGameBattleContext::GetBonusValue(const char* name, std::int32_t side, const char* base) {
  return gGlobalValueTable.GetGlobalValue(name, side, base);
}

// Loads from the folder of the campaign LoadedCampaign finds, so a campaign still running its
// INIT_CAMPAIGN already counts. With no campaign the folder passed is an empty string, not null.
void CGameBattleContext::ReloadBonusValues() { LoadBonusValues(GetCampaignFolder()); }
std::uint32_t CGameBattleContext::GetBonusValuesChecksum() { return gGlobalValueTable.GetChecksum(); }
// 0 stands for no skirmish info, so a caller comparing checksums sees 0 on a side that has none.
std::uint32_t CGameBattleContext::GetArmyListChecksum() { return gSkirmishInfo ? gSkirmishInfo->GetArmyListCRC() : 0; }

void CGameBattleContext::SetCampaignScreenFilter(std::int32_t type) { mGame.SetCampaignScreenFilter(type); }

CAchievementRecord* CGameBattleContext::GetAchievementRecord() { return &mGame.Achievements(); }

const char* CGameBattleContext::GetCampaignFolder() {
  const CCampaign* campaign = LoadedCampaign(mGame);
  return campaign ? campaign->GetFolder() : "";
}

CScriptInstance* CGameBattleContext::GetCampaignScript() {
  const CCampaign* campaign = LoadedCampaign(mGame);
  return campaign ? campaign->GetScript() : nullptr;
}

std::int32_t* CGameBattleContext::FindCampaignVar(const char* name) {
  CCampaign* campaign = LoadedCampaign(mGame);
  return campaign ? campaign->FindVar(name) : nullptr;
}

std::int32_t* CGameBattleContext::FindCampaignArray(const char* name) {
  CCampaign* campaign = LoadedCampaign(mGame);
  return campaign ? campaign->FindArray(name) : nullptr;
}

// Null unless the campaign carries units over. The mission is not a parameter: the area is the one
// for the game's current campaign progress.
std::int32_t* CGameBattleContext::GetCarryoverArea(std::int32_t side) {
  CCampaign* campaign = LoadedCampaign(mGame);
  return campaign && campaign->CarriesOver() ? campaign->GetCarriedArea(mGame.GetCampaignProgress(), side) : nullptr;
}

const std::int32_t* CGameBattleContext::GetCarryoverSlot(std::int32_t mission, std::int32_t side, std::int32_t slot) {
  CCampaign* campaign = LoadedCampaign(mGame);
  // Refuses a mission outside the campaign: with 5 scenarios 0 to 4 pass, -1 and 5 give null. The
  // negative test comes before the cast to unsigned. Side and slot go on as given.
  if (!campaign || mission < 0 || static_cast<std::uint32_t>(mission) >= campaign->GetScenarioCount()) return nullptr;
  return campaign->GetCarriedSlot(mission, side, slot);
}

std::int32_t CGameBattleContext::GetMissionCount() {
  const CCampaign* campaign = LoadedCampaign(mGame);
  // -1 means no campaign, which a caller can tell from a campaign with 0 scenarios.
  return campaign ? static_cast<std::int32_t>(campaign->GetScenarioCount()) : -1;
}

const char* CGameBattleContext::GetMissionName(std::int32_t mission) {
  const CCampaign* campaign = LoadedCampaign(mGame);
  // Both a missing campaign and a scenario without a name end as an empty string, so the caller
  // gets a pointer it can read.
  const char* name = campaign ? campaign->GetScenarioName(mission) : nullptr;
  return name ? name : "";
}

std::uint32_t CGameBattleContext::GetCompletedMissions() { return mGame.GetCompletedMask(); }
bool CGameBattleContext::IsSkirmish() { return mGame.IsSkirmish(); }

void CGameBattleContext::StartBattleFromScript(const char* scenario) { mGame.StartBattleFromScript(scenario); }
void CGameBattleContext::StartSkirmishFromScript() { mGame.StartSkirmish(); }
// The carry-over screen's load starts the selected scenario.
void CGameBattleContext::SetChosenMission(std::int32_t mission) { mGame.SetSelectedScenario(mission); }
void CGameBattleContext::LoadSkirmishBattle() { mGame.LoadSkirmishBattle(); }

std::uint32_t CGameBattleContext::GetAISideMask() {
  // The game's own mask wins when one is set. The base class is named explicitly because an
  // unqualified call would come back to this override.
  return mGame.HasAISideMask() ? mGame.GetAISideMask() : CGameContext::GetAISideMask();
}

void CGameBattleContext::WriteDebugSave(const char* file, const char* name) {
  // Only the first characters of a save name are kept.
  const std::string cut = std::string(name ? name : "").substr(0, SAVE_NAME_CHARS - 1);
  // The name was cut to SAVE_NAME_CHARS - 1 characters, which leaves room here for the terminator.
  // A longer cut would overrun this array.
  char16_t wide[SAVE_NAME_CHARS];
  mGame.SaveGameToFile(file, KernelAnsiToWide(wide, cut.c_str()));
}

bool CGameBattleContext::WriteSavedGame(std::FILE* file) { return mGame.WriteSaveGame(file); }

void CGameBattleContext::ShowMainMenu() { mGame.ShowMainMenu(); }
void CGameBattleContext::LoadScenarioFile(const char* file, bool editing) { mGame.LoadScenarioFile(file, editing); }

void CGameBattleContext::ResetAutoAchievements(const char* scenarioPath) { mGame.ResetAutoAchievements(scenarioPath); }

void CGameBattleContext::InitLoadSave(std::int32_t mode, std::int32_t flag, const char* listObject) {
  CUIManager* ui = GetUIManager();
  // The list box is optional: no UI manager, a null name, an unknown name or an object of another
  // type each pass null to the game.
  mGame.InitLoadSave(mode, flag, ui && listObject ? dynamic_cast<CUIListBox*>(ui->FindObject(listObject)) : nullptr);
}
void CGameBattleContext::SetPendingRequest(std::int32_t code) { mGame.OnBattleRequest(code); }
void CGameBattleContext::ShowLobbyTalking() { mGame.ShowLobbyTalking(); }

// Members are built in the order the header declares them, not the order written here. That order
// matters: the sound system takes the combat sounds, which take the channels and the sound world,
// so those must be declared earlier. Moving a declaration can hand a constructor an object not yet
// built.
CGameBattleSeams::CGameBattleSeams(CGame& game, CUIManager& ui, CUIClock& clock, IGameSound& sound)
    : mGameObject(game),
      mClock(clock),
      mAssets(ui),
      mUI(ui, &mPresenter),
      mInput(&mPresenter),
      mGame(game),
      mSfxWorld(game),
      mChannels(sound),
      mCombat(mChannels, mSfxWorld),
      mSound(sound, mCombat) {
  mView.SetSounds(&mCombat);
  // The model is looked up by unit id whenever the view asks, so no model pointer is kept here. A
  // unit without a visual or a renderer gives null. The lambda holds this, so the seams object
  // must stay at its address.
  mView.SetUnitModels([this](std::int32_t unitId) -> CMFrame* {
    CSquadModelSet* set = mPresenter.GetUnitVisual(unitId);
    return set && set->mRenderer ? set->mRenderer->GetModel() : nullptr;
  });
  // Passes the address of the setting and not its present value. It is the same flag UsesFlatUnits
  // reports.
  mPresenter.SetUse2DSetting(&gUse2D);
  mPresenter.SetIconAwardLookup(
      [&game](std::int32_t player, const char* name) { return game.FindAwardFolder(player, 0, name); });
}

// Attach comes first, and only then are the presenter's passes and input asked for. Either may be
// null, and its part of the wiring is then skipped. The callbacks set here point into this object
// and the game, so both must outlive their use by the presenter.
void CGameBattleSeams::AttachBattle(CBattleDisplay* battle, CKString* scriptText) {
  mPresenter.Attach(battle);
  mPresenter.SetSounds(&mCombat);
  if (CBattleEnginePasses* passes = mPresenter.Passes()) {
    // The passes get the camera together with a way to update it, so the drawing side can refresh
    // the same camera the rest of the battle uses.
    passes->SetCamera(&mView.GetCamera(), [this] { mView.UpdateCamera(); });
    passes->SetFogFunction(&ComputeBattleFog);
    passes->Tooltip().SetScriptString(scriptText);
    passes->SetTooltipRegions(&mUI.Regions());
    passes->Tooltip().SetSmallFont(mUI.FindFont("SmallFont"));
    // A local reference lets the lambdas below capture the game itself rather than this. They stay
    // valid after the function returns, because a captured reference refers to the game and not to
    // the local name.
    CGame& game = mGameObject;
    passes->SetLightsFunction([&game](const CLightingSettings& lights) { game.ApplySceneLights(lights); });
    passes->SetMovieCapture([&game] { return game.IsCapturing(); });
    passes->EffectMarkers().SetMeshes([this](std::uint32_t anim) { return mAssets.GetBattleMesh(anim); });
  }
  if (CBattleViewInput* input = mPresenter.Input()) {
    CUITooltipRegions& regions = mUI.Regions();
    // Only whether the point lies in a region matters here, so no place for the found region is
    // given. These are the same regions AddTooltipRegion fills and the passes show.
    input->Bar().inScriptArea = [&regions](std::int32_t x, std::int32_t y) { return regions.HitTest(x, y, nullptr); };
  }
}

int32_t CGameSfxWorld::MapWidth() const {
  const CBattleDisplay* battle = mGame.GetBattleDisplay();
  return battle && battle->GetMap() ? battle->GetMap()->GetWidth() : 0;
}

int32_t CGameSfxWorld::MapHeight() const {
  const CBattleDisplay* battle = mGame.GetBattleDisplay();
  return battle && battle->GetMap() ? battle->GetMap()->GetHeight() : 0;
}

float CGameSfxWorld::GroundHeight(float x, float y) const {
  const CBattleDisplay* battle = mGame.GetBattleDisplay();
  // The map's height is in steps, and MapHeightStep turns it into world height: a height of 3 with
  // a step of 0.5 would give 1.5. Without a map the ground is flat at 0.
  return battle && battle->GetMap() ? battle->GetMap()->GetHeightAt(x, y) * MapHeightStep() : 0.0f;
}

uint32_t CGameSfxWorld::UnitCount() const {
  CBattleDisplay* battle = mGame.GetBattleDisplay();
  uint32_t count = 0;
  // The battle pointer is tested in the loop condition, so without a battle the loop never runs
  // and the count is 0.
  for (uint32_t s = 0; battle && s < MAX_BATTLE_SIDES; ++s) count += battle->GetSide(s).mUnitCount;
  return count;
}

// Treats the sides' unit arrays as one list, in the same side order UnitCount adds them. With 3
// units on side 0 and 2 on side 1, index 4 passes side 0, becomes 1 and finds side 1's second
// unit. An index past the last unit gives -1.
int32_t CGameSfxWorld::UnitIdAt(uint32_t index) const {
  CBattleDisplay* battle = mGame.GetBattleDisplay();
  for (uint32_t s = 0; battle && s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = battle->GetSide(s);
    if (index < side.mUnitCount) return side.mUnits[index].GetId();
    index -= side.mUnitCount;
  }
  return -1;
}

const CUnit* CGameSfxWorld::FindUnit(int32_t unit) const {
  CBattleDisplay* battle = mGame.GetBattleDisplay();
  return battle ? battle->GetUnit(unit) : nullptr;
}

// On false x and y are left untouched, so the caller must check the result before using them.
bool CGameSfxWorld::UnitTile(int32_t unit, int32_t& x, int32_t& y) const {
  const CUnit* found = FindUnit(unit);
  if (!found) return false;
  x = found->mTileX;
  y = found->mTileY;
  return true;
}

bool CGameSfxWorld::UnitLoopHas(int32_t unit, int32_t sample) const {
  const CUnit* found = FindUnit(unit);
  return found && found->ManTemplateListHas(sample);
}

// The picks below use the shared generator: which sound plays is never part of a battle.
int32_t CGameSfxWorld::UnitPickLoop(int32_t unit) {
  const CUnit* found = FindUnit(unit);
  return found ? found->PickManTemplateListEntry() : -1;
}

int32_t CGameSfxWorld::UnitRandomSfx(int32_t unit, uint32_t type) {
  const CUnit* found = FindUnit(unit);
  // The template index is checked against the arena's count before it is used. An unknown unit, no
  // arena or an index out of range gives -1, the same answer UnitPickLoop has for an unknown unit.
  if (!found || !gSideArena || found->mSquadTemplate >= gSideArena->GetSquadTemplateCount()) return -1;
  return gSideArena->GetRandomSquadSfx(found->mSquadTemplate, type);
}

namespace {
// Not owned. CGameBattleLobby reads it afresh on each call, so a lobby can come and go during a
// battle, but it must be replaced or set to null before it is destroyed.
CBattleLobby* gBattleLobby = nullptr;
}  // namespace

void SetGameBattleLobby(CBattleLobby* lobby) { gBattleLobby = lobby; }
CBattleLobby* GetGameBattleLobby() { return gBattleLobby; }

// Hands out addresses of this object's members, so it must outlive the battle that uses them. The
// values are matched to TBattleSeams by position, so their order must follow its fields.
TBattleSeams CGameBattleSeams::Seams() {
  return TBattleSeams{&mClock, &mView, &mPresenter, &mSound, &mAssets, &mUI, &mInput, &mGame, &mLobby, &mMetrics};
}
