// The map pins panel "MapPins" and the pins' markers: a player's notes on map tiles, up to
// MAX_MAP_PINS a side. The pins are kept with the battle, but they are this machine's view: no
// order, no synchronised draw, and the viewing side's pins alone are shown.
#include "battle/screen/MapPinPanel.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleUI.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"

namespace {

constexpr const char* kPanel = "MapPins";
constexpr const char* kTextBox = "MapPinsText";
constexpr const char* kMarkerAnim = "MapPin_Marker";
// The text floats this far above the ground under the pin.
constexpr float kMarkerLift = 10.0f;
constexpr std::uint32_t kMarkerColour = 0xFFFFFFFFu;

const char16_t* Text(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

CUIObject* FindUIObject(const char* name) {
  CUIManager* manager = GetUIManager();
  return manager ? manager->FindObject(name) : nullptr;
}

}  // namespace

// Pins are this player's notes: nothing here issues an order or draws a number. UpdateMapPins shows
// the panel for the viewing side's pins at tile (x, y), or for no tile with x below 0.
void CMapPinPanel::UpdateMapPins(std::int32_t x, std::int32_t y) {
  mBattle.UI().ShowScreen(kPanel);
  const bool tileGiven = x >= 0;
  mState.mMapPinEditTile[0] = tileGiven ? x : -1;
  mState.mMapPinEditTile[1] = tileGiven ? y : -1;
  const TMapPin* pins = mState.mMapPins[mState.mViewingSide & 1];
  bool free = false;
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_MAP_PINS); ++i) {
    if (pins[i].IsFree()) {
      free = true;
    } else if (tileGiven && pins[i].mTileX == x && pins[i].mTileY == y) {
      found = i;
    }
  }
  mBattle.UI().SetObjectText("MapPinsMessage", Text(free ? "IDS_MAPPIN_NORMAL" : "IDS_MAPPIN_FULL"));
  const bool canAdd = tileGiven && (free || found >= 0);
  mBattle.UI().ShowObject("MapPinsAdd", canAdd, false);
  if (canAdd) mBattle.UI().SetObjectText("MapPinsAdd", Text(found < 0 ? "IDS_MAPPIN_ADD" : "IDS_MAPPIN_EDIT"));
  mBattle.UI().ShowObject("MapPinsRemove", found >= 0, false);
  if (!canAdd) return;
  mBattle.UI().SetObjectText(kTextBox, found >= 0 ? pins[found].mText.GetText() : u"");
  if (CUIObject* box = FindUIObject(kTextBox)) GetUIManager()->SetFocus(box);
}

// The panel's buttons, by the control's name; false for a control that is not one of them.
bool CMapPinPanel::OnMapPinsCommand(const CUIEvent&, CUIObject* control) {
  if (!control) return false;
  const char* name = control->GetName();
  TMapPin* pins = mState.mMapPins[mState.mViewingSide & 1];
  const std::int32_t x = mState.mMapPinEditTile[0], y = mState.mMapPinEditTile[1];
  std::int32_t at = -1;
  for (std::int32_t i = 0; x >= 0 && i < static_cast<std::int32_t>(MAX_MAP_PINS); ++i) {
    if (!pins[i].IsFree() && pins[i].mTileX == x && pins[i].mTileY == y) at = i;
  }
  if (KernelStricmp(name, "MapPinsOK") == 0) {
    mState.mMapPinMode = 0;
    mBattle.UI().HideScreen(kPanel);
    return true;
  }
  if (KernelStricmp(name, "MapPinsAdd") == 0) {
    std::int32_t slot = at;
    for (std::int32_t i = 0; slot < 0 && i < static_cast<std::int32_t>(MAX_MAP_PINS); ++i) {
      if (pins[i].IsFree()) slot = i;
    }
    // Without a tile the button is not offered; a press that comes anyway changes nothing.
    if (slot < 0 || x < 0) return true;
    pins[slot].mTileX = x;
    pins[slot].mTileY = y;
    CKString text;
    if (CUIObject* box = FindUIObject(kTextBox)) box->GetText(text);
    pins[slot].mText = text;
    RebuildMapPinMarker(mState.mViewingSide & 1, slot);
    mState.mMapPinMode = 0;
    mBattle.UI().HideScreen(kPanel);
    return true;
  }
  if (KernelStricmp(name, "MapPinsRemove") == 0) {
    if (at >= 0) {
      pins[at].Free();
      RebuildMapPinMarker(mState.mViewingSide & 1, at);
    }
    UpdateMapPins(-1, -1);
    return true;
  }
  return false;
}

// The pin's text marker and model made again from the pin (removed for a free pin).
void CMapPinPanel::RebuildMapPinMarker(std::int32_t side, std::int32_t index) {
  const std::int32_t id = MapPinMarkerId(side, index);
  CBattleTextManager* texts = mBattle.GetTextManager();
  if (texts) texts->HideTextMarker(id);
  mBattle.HideEffectMarker(-id);
  const TMapPin& pin = mState.mMapPins[side][index];
  if (pin.IsFree() || !Map()) return;
  const float cx = static_cast<float>(pin.mTileX) + 0.5f, cy = static_cast<float>(pin.mTileY) + 0.5f;
  float point[3];
  TileMarkerPoint(pin.mTileX, pin.mTileY, kMarkerLift, point);
  if (texts && pin.mText.GetLength() > 0) {
    const std::u16string wrapped = WrapMapPinText(pin.mText.GetText());
    texts->ShowLiteralText(point, wrapped.c_str(), 0, kMarkerColour, 0.0f, -1, id);
  }
  mBattle.Effects().PlayBattleAnim(cx, cy, kMarkerAnim, -1, -1, 0, -id, side, 0, 0);
}

// The world point `lift` above the ground at the centre of tile (x, y): where a marker of the tile
// is drawn.
void CMapPinPanel::TileMarkerPoint(std::int32_t x, std::int32_t y, float lift, float (&point)[3]) const {
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  const float ground = Map() ? Map()->GetHeightAt(cx, cy) * static_cast<float>(gTweak[TWEAK_HEIGHT_STEP]) : 0.0f;
  point[0] = cx * 32.0f;
  point[1] = ground + lift;
  point[2] = cy * -32.0f;
}

// Once per battle update: the markers rebuilt when asked for, and shown as the viewer may see them.
void CMapPinPanel::UpdateMapPinMarkers() {
  if (mState.mMapPinRefresh) {
    for (std::int32_t side = 0; side < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++side) {
      for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_MAP_PINS); ++i) RebuildMapPinMarker(side, i);
    }
  }
  mState.mMapPinRefresh = 0;
  CBattleTextManager* texts = mBattle.GetTextManager();
  if (!texts) return;
  // One pass over the texts rather than one a pin: a rebuild touches only its own pin's text, and
  // each text id is at most one pin's.
  for (std::uint32_t e = 0; e < texts->GetCount(); ++e) {
    TBattleText& entry = texts->GetEntry(e);
    const std::int32_t slot = entry.id - MAP_PIN_MARKER_ID;
    if (slot < 0 || slot >= MAP_PIN_MARKER_COUNT) continue;
    const std::int32_t side = slot / static_cast<std::int32_t>(MAX_MAP_PINS);
    const TMapPin& pin = mState.mMapPins[side][slot % static_cast<std::int32_t>(MAX_MAP_PINS)];
    const bool hovered = pin.mTileX == mState.mPointerTile[0] && pin.mTileY == mState.mPointerTile[1];
    const bool shown = side == mState.mViewingSide && !pin.IsFree() && (mState.mMapPinMode || hovered);
    CBattleTextManager::SetEntryVisible(entry, shown);
  }
}

// The P key: the panel and map-pin mode on or off.
void CMapPinPanel::ToggleMapPins() {
  if (mState.mMapPinMode) {
    mBattle.UI().HideScreen(kPanel);
    mState.mMapPinMode = 0;
    return;
  }
  UpdateMapPins(-1, -1);
  mState.mMapPinMode = 1;
}

// The pin text box gives its focus up while Tab or Enter is held.
void CMapPinPanel::ReleaseMapPinFocus() {
  CUIManager* manager = GetUIManager();
  if (!manager || !manager->mFocus || KernelStricmp(manager->mFocus->GetName(), kTextBox) != 0) return;
  if (mBattle.Input().IsKeyDown(BATTLE_KEY_RETURN) || mBattle.Input().IsKeyDown(BATTLE_KEY_TAB)) manager->ReleaseFocus();
}
