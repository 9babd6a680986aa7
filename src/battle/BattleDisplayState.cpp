// The battle screen's named changes of its state (BattleDisplay.h): what the rest of the program
// may change, each change saying what it is for, so that a reader of the state finds who changes it.
#include "battle/BattleDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// The scenario interface's drawn area grows by `area` while it draws.
void CBattleDisplay::ExtendScenarioUIRect(const KernelRect& area) {
  if (!mScenarioUIDrawing) return;
  KernelRect& rect = mScenarioUIRect;
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    rect = area;
    return;
  }
  rect = KernelRect{std::min(rect.left, area.left), std::min(rect.top, area.top), std::max(rect.right, area.right),
                    std::max(rect.bottom, area.bottom)};
}

// The briefing's texts (at most MAX_BRIEFING_ARGS, each shorter than BRIEFING_ARG_SIZE).
void CBattleDisplay::SetBriefingArgs(const char* const* texts, std::int32_t count) {
  std::memset(mBriefingArgs, 0, sizeof mBriefingArgs);
  for (std::int32_t i = 0; i < count; ++i) std::snprintf(mBriefingArgs[i], BRIEFING_ARG_SIZE, "%s", texts[i]);
  mBriefingCount = count;
}

// What the headless runner sets on a battle it plays, sends or replays ----------------------------

// A runner that writes the state many times a turn does not want its size in the log each time.
void CBattleDisplay::SetLogStateSizes(bool log) { mLogStateSizes = log; }

// One run that chooses both sides' forces has no step of a purchase by mail to wait for.
void CBattleDisplay::SetForcePhase(std::uint8_t phase) { mForcePhase = phase; }

// A chat line that goes with the turn, as the chat panel's OK adds one.
void CBattleDisplay::AddChatMessage(TChatMessage message) { mChatMessages.push_back(std::move(message)); }

// The selection as a raw index, without the move display that SetCurrentSelectedUnit follows
// it with: for a state set aside and restored, where nothing must be drawn or run.
void CBattleDisplay::SetSelectionIndex(std::int32_t index) { mSelectedUnit = index; }

// This machine's co-operative partner number (-1 none).
void CBattleDisplay::SetLocalCoopSlot(std::int32_t slot) { mLocalCoopSlot = slot; }

// The camera and view: drawing only ---------------------------------------------------------------

void CBattleDisplay::SetCameraTarget(float x, float y) { mCameraTarget[0] = x, mCameraTarget[1] = y; }

void CBattleDisplay::ShiftCameraTarget(float dx, float dy) { mCameraTarget[0] += dx, mCameraTarget[1] += dy; }

void CBattleDisplay::SetCameraZoom(float zoom) { mCameraZoom = zoom; }

// The heading the view looks along, its motion's copy with it.
void CBattleDisplay::SetCameraHeading(float degrees) { mCameraHeading = mCameraHeadingTarget = degrees; }

void CBattleDisplay::SetUnitCameraUnit(std::int32_t side, std::int32_t unit) { mUnitCameraUnit[side] = unit; }

void CBattleDisplay::ShakeScreen(std::int32_t frames, float scale) { mShakeTicks = frames, mShakeScale = scale; }

void CBattleDisplay::CountShakeFrame() { --mShakeTicks; }

void CBattleDisplay::SetOptionSpeeds(float scroll, float gameSpeed) { mScrollSpeed = scroll, mTickRate = gameSpeed; }

// The pointer, and the target tile an order click fixes (-1 none).
void CBattleDisplay::SetPointerTile(std::int32_t x, std::int32_t y) { mPointerTile[0] = x, mPointerTile[1] = y; }

void CBattleDisplay::SetOrderTarget(std::int32_t x, std::int32_t y) { mTargetX = x, mTargetY = y; }

void CBattleDisplay::ClearOrderTarget() { SetOrderTarget(-1, -1); }

// The order bar and what order checks set on it --------------------------------------------------

void CBattleDisplay::SetOrderButton(std::uint32_t slot, CUIObject* button) { mOrderButtons[slot] = button; }

void CBattleDisplay::ClearOrderChoices() { mOrderChoices.clear(); }

void CBattleDisplay::SetCurrentUIObject(CUIObject* object) { mCurrentUIObject = object; }

void CBattleDisplay::SetSingleClick(bool allowed) { mSingleClick = allowed ? 1 : 0; }

void CBattleDisplay::SetIconPriority(std::int32_t priority) { mIconPriority = priority; }

void CBattleDisplay::SetIconMask(std::uint8_t mask) { mIconMask = mask; }

void CBattleDisplay::SetUITooltipColour(std::uint32_t colour) { mUITooltipColour = colour; }

// Switches scripts set ----------------------------------------------------------------------------

void CBattleDisplay::SetTileDisplay(bool on) { mTileDisplayOn = on ? 1 : 0; }

void CBattleDisplay::SetTileDisplayTexture(std::uint32_t index, std::uint32_t texture) {
  mTileDisplayTextures[index] = texture;
}

void CBattleDisplay::KeepTileDisplayOn(bool keep) { mTileDisplayKeepOn = keep ? 1 : 0; }

void CBattleDisplay::SetTransient(std::int32_t value) { mTransient = value; }

void CBattleDisplay::MarkScriptSkirmish() { mStateWord |= BATTLE_STATE_SCRIPT_SKIRMISH; }

void CBattleDisplay::ClearStateWord() { mStateWord = 0; }

void CBattleDisplay::SetCompassNorth(std::int32_t degrees) { mCompassNorth = degrees; }

void CBattleDisplay::SetNoStop(bool noStop) { mNoStop = noStop ? 1 : 0; }

void CBattleDisplay::SkipFirstPlayerTurn() { mSkipFirstPlayerTurn = 1; }

void CBattleDisplay::DisableStartTurnPanel() { mShowStartTurnPanel = 0; }

void CBattleDisplay::SetWeather(std::int32_t weather) { mWeather = weather; }

void CBattleDisplay::SetStyleIndex(std::uint32_t style) { mStyleIndex = style; }

void CBattleDisplay::LockUI(bool locked) { mUILocked = locked ? 1 : 0; }

void CBattleDisplay::HideCustomUI(bool hidden) { mCustomUIHidden = hidden ? 1 : 0; }

void CBattleDisplay::SetLightingSlot(std::uint32_t slot, std::int32_t choice) { mLightingSlots[slot] = choice; }

void CBattleDisplay::SetScenarioNames(const char* name, const std::string& path) {
  mSetup.scenarioName = name, mSetup.scenarioPath = path;
}

// The game's hold on a battle it loads or watches ------------------------------------------------

void CBattleDisplay::ForgetTurnRefusal() { mTurnRefusalShown = 0; }

void CBattleDisplay::SetLobbyGame(bool lobbyGame) { mLobbyGame = lobbyGame ? 1 : 0; }

void CBattleDisplay::ClearBattleFlags() { mBattleFlags = 0; }

// The player moved the camera himself: it stops going after the unit it follows until the selection
// changes or the unit's walk ends, and leaves the selection where it is.
void CBattleDisplay::TakeCamera() {
  mCameraFollowHeld = 1;
  mSelectionInView = 1;
}
