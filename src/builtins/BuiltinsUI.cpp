// UI object and screen built-ins: any script (battle, UI or campaign) finds UI objects by name
// and changes their text, tooltip, texture, visibility, place and size, fills list boxes,
// reads and sets radio groups, clicks objects, draws arrows at them and shows screens.
// Positions from scripts are in 1024 x 768 units. Without a UI manager they do nothing; the
// few that act on the battle screen do nothing without a battle.
#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinText.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "kernel/text/KernelText.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Virtual keys of the two modifier keys scripts ask about: 0 shift, 1 control.
constexpr int32_t kModifierKeys[] = {16, 17};
// A bounce: from 1.2 times the size back to 1.0, over 8 updates.
constexpr float kBounceStart = 1.2f;
constexpr float kBounceEnd = 1.0f;
constexpr float kBounceSpeed = 0.125f;
// A move's speed counts tenths of the updates it takes.
constexpr float kMoveStepsPerSpeed = 10.0f;

CUIManager* Manager() { return GetUIManager(); }

// The named object, or null.
CUIObject* Find(const char* name) {
  CUIManager* manager = Manager();
  return manager ? manager->FindObject(name) : nullptr;
}

// The named object, or null after the warning "Could not find UI object: %s".
CUIObject* FindOrWarn(TBuiltinCall& call, const char* name) {
  CUIObject* object = Find(name);
  if (!object) call.handler.Warning("Could not find UI object: %s", name);
  return object;
}

// Pixel positions and sizes scripts may reach: far off any screen, and small enough that
// objects moved or sized by them keep their edges within 32 bits.
constexpr int64_t kPixelLimit = 1 << 24;

int32_t ClampPixels(int64_t value) {
  return static_cast<int32_t>(value < -kPixelLimit ? -kPixelLimit : value > kPixelLimit ? kPixelLimit : value);
}

// The point (x, y) from 1024 x 768 units to the screen's pixels.
void ScaleToScreen(int32_t& x, int32_t& y) {
  x = ClampPixels(static_cast<int64_t>(x) * UIScreenWidth() / UI_VIRTUAL_WIDTH);
  y = ClampPixels(static_cast<int64_t>(y) * UIScreenHeight() / UI_VIRTUAL_HEIGHT);
}

// A length in 1024 x 768 units times a screen scale, truncated.
int32_t ScaleLength(int32_t length, float scale) {
  const float pixels = static_cast<float>(length) * scale;
  const auto limit = static_cast<float>(kPixelLimit);
  return static_cast<int32_t>(pixels < -limit ? -limit : pixels > limit ? limit : pixels);
}

int32_t IsModKeyDown(TBuiltinCall& call) {
  const int32_t key = call[0];
  CUIManager* manager = Manager();
  if (key < 0 || key >= static_cast<int32_t>(std::size(kModifierKeys)) || !manager) return 0;
  return manager->Input().IsKeyDown(kModifierKeys[key]) ? 1 : 0;
}

int32_t LockUI(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->LockUI(call[0] != 0);
  return 0;
}

int32_t IsUIObject(TBuiltinCall& call) {
  const CUIObject* object = Find(call.Text(1));
  return object && object->GetId().value == call[0] ? 1 : 0;
}

int32_t SetUIObjectString(TBuiltinCall& call) {
  CUIObject* object = Find(call.Text(0));
  if (!object) return 0;
  const char16_t* text = call.handler.mUIStrings[0].GetText();
  if (auto* list = dynamic_cast<CUIListBox*>(object)) {
    list->Clear();
    list->SetWordWrap(true);
    list->AddItem(text, 0, 0, TUITexture{}, nullptr);
  } else {
    object->SetText(text);
  }
  return 0;
}

int32_t SetUIObjectTooltip(TBuiltinCall& call) {
  if (CUIObject* object = Find(call.Text(0))) object->SetTooltipText(call.handler.mUIStrings[0].GetText(), 0);
  return 0;
}

int32_t SetUIObjectEnabled(TBuiltinCall& call) {
  if (CUIObject* object = Find(call.Text(0))) object->SetEnabled(call[1] != 0, true);
  return 0;
}

int32_t SetUIObjectVisible(TBuiltinCall& call) {
  if (CUIObject* object = Find(call.Text(0))) object->SetVisible(call[1] != 0, true);
  return 0;
}

int32_t SetUIObjectTexture(TBuiltinCall& call) {
  CUIObject* object = Find(call.Text(0));
  if (!object) return 0;
  char name[260];
  BuiltinTextureName(call.Text(1), name);
  char folder[260];
  std::snprintf(folder, sizeof folder, "%s", call.Has(2) ? call.Text(2) : UI_TEXTURE_FOLDER);
  KernelStrUpr(folder);
  // Scripts come with downloaded campaigns too: what they name is looked for in the UI
  // texture folders and nowhere else.
  if (!UIIsUITextureFolder(folder) || !UIIsRelativeTexturePath(name)) {
    call.handler.Warning("Texture %s in %s is outside the UI textures", name, folder);
    return 0;
  }
  if (auto* button = dynamic_cast<CUIButton*>(object)) {
    button->SetImage(UIFindTexture(folder, name));
  } else if (auto* image = dynamic_cast<CUIImage*>(object)) {
    image->SetTexture(UIFindTexture(folder, name));
  } else {
    call.handler.Warning("Cannot set texture on control %s", object->GetName());
  }
  return 0;
}

int32_t GetUIObjectVisible(TBuiltinCall& call) {
  CUIObject* object = Find(call.Text(0));
  return object && object->IsVisible() ? 1 : 0;
}

int32_t SetUIObjectBounce(TBuiltinCall& call) {
  if (CUIObject* object = Find(call.Text(0))) object->StartZoom(kBounceStart, kBounceEnd, kBounceSpeed);
  return 0;
}

int32_t ShowSystemTip(TBuiltinCall& call) {
  CKString& text = call.handler.mUIStrings[0];
  const char16_t* all = text.GetText();
  const char16_t* mark = all;
  while (*mark && *mark != u'#') ++mark;
  CKString title = text;
  CKString body = text;
  if (*mark) {
    const auto at = static_cast<int32_t>(mark - all);
    title = text.Left(at);
    body = text.RightFrom(at + 1);
    // The UI string keeps only the title.
    text = title;
  }
  if (CBattleDisplay* battle = BuiltinBattle()) battle->ShowSystemTip(title, body);
  return 0;
}

int32_t ArrowUIObject(TBuiltinCall& call) {
  CUIObject* object = Find(call.Text(0));
  CUIManager* manager = Manager();
  if (!object || !manager) return 0;
  int32_t x = call[1], y = call[2];
  ScaleToScreen(x, y);
  TUIArrow arrow;
  arrow.fill = BuiltinColour(call.Text(3));
  arrow.border = BuiltinColour(call.Text(4));
  arrow.startX = static_cast<float>(x);
  arrow.startY = static_cast<float>(y);
  arrow.endX = static_cast<float>(object->GetClientX() + object->GetClientWidth() / 2);
  arrow.endY = static_cast<float>(object->GetClientY() + object->GetClientHeight() / 2);
  arrow.size = static_cast<float>(call[5]) / 1000.0f;
  arrow.flare = static_cast<float>(call[6]) / 1000.0f;
  arrow.curve = static_cast<float>(call[7]) / 1000.0f;
  arrow.extent = static_cast<float>(call[8]) / 1000.0f;
  manager->QueueImageDraw(arrow);
  return 0;
}

int32_t SetUIGroupSelection(TBuiltinCall& call) {
  CUIObject* object = FindOrWarn(call, call.Text(0));
  if (object) Manager()->SetRadioValue(object, static_cast<uint16_t>(call[1]), static_cast<int16_t>(call[2]));
  return 0;
}

int32_t GetUIGroupSelection(TBuiltinCall& call) {
  CUIObject* object = FindOrWarn(call, call.Text(0));
  return object ? Manager()->GetRadioValue(object, static_cast<uint16_t>(call[1])) : 0;
}

// The named list box, or null after the warning (an object that is no list box is as missing).
CUIListBox* FindList(TBuiltinCall& call, const char* name) {
  auto* list = dynamic_cast<CUIListBox*>(Find(name));
  if (!list) call.handler.Warning("Could not find UI object: %s", name);
  return list;
}

int32_t ClearUIListbox(TBuiltinCall& call) {
  if (CUIListBox* list = FindList(call, call.Text(0))) list->Clear();
  return 0;
}

int32_t AddUIListboxItem(TBuiltinCall& call) {
  CUIListBox* list = FindList(call, call.Text(0));
  if (!list) return 0;
  const uint32_t colour = call.Has(1) ? BuiltinColour(call.Text(1)) : 0xFFFFFFFFu;
  const char16_t* tooltip = nullptr;
  if (call.Has(2) && call[2] != -1) {
    if (call[2] >= 0 && call[2] < BUILTIN_UI_STRINGS) {
      tooltip = call.handler.mUIStrings[call[2]].GetText();
    } else {
      call.handler.Warning("Invalid string index: %d", call[2]);
    }
  }
  list->AddItem(call.handler.mUIStrings[0].GetText(), call.Has(3) ? call[3] : 0, colour, TUITexture{}, tooltip);
  return 0;
}

int32_t TriggerUIObject(TBuiltinCall& call) {
  if (CUIObject* object = FindOrWarn(call, call.Text(0))) Manager()->SetPendingTrigger(object->GetId(), call[1]);
  return 0;
}

// Moves the object (its children follow) by (dx, dy) pixels at once and ends any movement.
void PlaceAt(CUIObject& object, int32_t dx, int32_t dy) {
  object.Move(dx, dy);
  object.mMoveTargetX = object.mMoveTargetY = -1;
}

int32_t PlaceUIObject(TBuiltinCall& call) {
  CUIObject* object = FindOrWarn(call, call.Text(0));
  if (!object) return 0;
  int32_t x = call[1], y = call[2];
  ScaleToScreen(x, y);
  PlaceAt(*object, x - object->GetClientX(), y - object->GetClientY());
  return 0;
}

int32_t SetUIObjectMove(TBuiltinCall& call) {
  CUIObject* object = FindOrWarn(call, call.Text(0));
  if (!object) return 0;
  int32_t x = call[1], y = call[2];
  ScaleToScreen(x, y);
  const KernelRect& rect = object->GetRect();
  if (x == rect.left && y == rect.top) return 0;
  const int32_t speed = call[3];
  // A move needs at least one update's step towards the target: without a speed the object
  // is placed at once.
  if (speed <= 0) {
    PlaceAt(*object, x - rect.left, y - rect.top);
    return 0;
  }
  const float steps = static_cast<float>(speed) * kMoveStepsPerSpeed;
  object->mMoveTargetX = x;
  object->mMoveTargetY = y;
  object->mMovePosX = static_cast<float>(rect.left);
  object->mMovePosY = static_cast<float>(rect.top);
  object->mMoveStepX = (static_cast<float>(x) - object->mMovePosX) / steps;
  object->mMoveStepY = (static_cast<float>(y) - object->mMovePosY) / steps;
  Manager()->mObjectMoved = true;
  return 0;
}

int32_t GetUIObjectName(TBuiltinCall& call) {
  CUIManager* manager = Manager();
  CUIObject* object = manager ? manager->FindObjectById(UIObjectId{call[0]}) : nullptr;
  if (!object) return 0;
  call.handler.SetWorkString(0, object->GetName());
  return 1;
}

int32_t SetUIObjectSize(TBuiltinCall& call) {
  CUIObject* object = FindOrWarn(call, call.Text(0));
  if (!object) return 0;
  const int32_t flags = call.Has(3) ? call[3] : 0;
  float sx = static_cast<float>(UIScreenWidth()) / static_cast<float>(UI_VIRTUAL_WIDTH);
  float sy = static_cast<float>(UIScreenHeight()) / static_cast<float>(UI_VIRTUAL_HEIGHT);
  if (flags & 2) sx = sy = sx < sy ? sx : sy;
  const KernelRect old = object->GetRect();
  KernelRect sized = old;
  sized.right = old.left + ScaleLength(call[1], sx);
  sized.bottom = old.top + ScaleLength(call[2], sy);
  object->SetRect(sized);
  // Keeps the centre where it was.
  if (flags & 1) object->Move((old.right - sized.right) / 2, (old.bottom - sized.bottom) / 2);
  return 0;
}

int32_t GetUIObjectValue(TBuiltinCall& call) {
  const char* name = call.Text(0);
  CUIObject* object = FindOrWarn(call, name);
  if (!object) return 0;
  const int32_t index = call[1];
  if (index < 0 || index >= UI_VALUE_COUNT) {
    call.handler.Warning("Invalid index: %s (%d)", name, index);
    return 0;
  }
  return object->mValues[index];
}

int32_t IsUIObjectMoving(TBuiltinCall& call) {
  (void)call;
  CUIManager* manager = Manager();
  return manager && manager->mObjectMoved ? 1 : 0;
}

int32_t SetDebugUIObject(TBuiltinCall& call) {
  const char* name = call.Text(0);
  if (std::strlen(name) >= BUILTIN_DEBUG_NAME_SIZE) {
    call.handler.Warning("UI object name too long (max is %d): %s", static_cast<int>(BUILTIN_DEBUG_NAME_SIZE - 1),
                         name);
    return 0;
  }
  std::snprintf(call.handler.mDebugUIObjectName, BUILTIN_DEBUG_NAME_SIZE, "%s", name);
  // The battle's own messages go to the same list.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->SetScriptLogList(name);
  return 0;
}

int32_t SetBriefingScreen(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  // A set-up is taken whole or not at all: a page too long for the battle (which saves it)
  // leaves the one before.
  for (int32_t i = 0; i < call.count; ++i) {
    if (std::strlen(call.Text(i)) >= BRIEFING_ARG_SIZE) {
      call.handler.Warning("Line too long in SetBriefingScreen (max is %d): %.64s...",
                           static_cast<int>(BRIEFING_ARG_SIZE - 1), call.Text(i));
      return 0;
    }
  }
  const char* texts[MAX_BRIEFING_ARGS] = {};
  for (int32_t i = 0; i < call.count; ++i) texts[i] = call.Text(i);
  battle->SetBriefingArgs(texts, call.count);
  return 0;
}

int32_t ShowUIScreen(TBuiltinCall& call) {
  CUIManager* manager = Manager();
  if (!manager) return 0;
  const char* screen = call.Text(0);
  manager->InitScreenFromTag(screen, call.Text(2), call.Has(3) ? call.Text(3) : nullptr);
  manager->PlayScreenAnim(screen, call.Text(1));
  manager->ShowScreen(screen);
  return 0;
}

int32_t ShowBriefing(TBuiltinCall& call) {
  (void)call;
  // A request: the battle shows it once no UI animation runs, which also keeps a briefing
  // callback that asks for the briefing from calling itself.
  if (CBattleDisplay* battle = BuiltinBattle()) battle->ShowBriefing(0);
  return 0;
}

int32_t HideUIScreen(TBuiltinCall& call) {
  if (CUIManager* manager = Manager()) manager->HideScreen(call.Text(0));
  return 0;
}

int32_t ShowCustomUI(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->HideCustomUI(call[0] == 0);
  return 0;
}

int32_t IsUIScreenActive(TBuiltinCall& call) {
  CUIManager* manager = Manager();
  return manager && manager->IsScreenActive(call.Text(0)) ? 1 : 0;
}

const TBuiltinBinding kBindings[] = {
    {"IsModKeyDown", IsModKeyDown},
    {"LockUI", LockUI},
    {"IsUIObject", IsUIObject},
    {"SetUIObjectString", SetUIObjectString},
    {"SetUIObjectTooltip", SetUIObjectTooltip},
    {"SetUIObjectEnabled", SetUIObjectEnabled},
    {"SetUIObjectVisible", SetUIObjectVisible},
    {"SetUIObjectTexture", SetUIObjectTexture},
    {"GetUIObjectVisible", GetUIObjectVisible},
    {"SetUIObjectBounce", SetUIObjectBounce},
    {"ShowSystemTip", ShowSystemTip},
    {"ArrowUIObject", ArrowUIObject},
    {"SetUIGroupSelection", SetUIGroupSelection},
    {"GetUIGroupSelection", GetUIGroupSelection},
    {"ClearUIListbox", ClearUIListbox},
    {"AddUIListboxItem", AddUIListboxItem},
    {"TriggerUIObject", TriggerUIObject},
    {"PlaceUIObject", PlaceUIObject},
    {"SetUIObjectMove", SetUIObjectMove},
    {"GetUIObjectName", GetUIObjectName},
    {"SetUIObjectSize", SetUIObjectSize},
    {"GetUIObjectValue", GetUIObjectValue},
    {"IsUIObjectMoving", IsUIObjectMoving},
    {"SetDebugUIObject", SetDebugUIObject},
    {"SetBriefingScreen", SetBriefingScreen},
    {"ShowUIScreen", ShowUIScreen},
    {"ShowBriefing", ShowBriefing},
    {"HideUIScreen", HideUIScreen},
    {"ShowCustomUI", ShowCustomUI},
    {"IsUIScreenActive", IsUIScreenActive},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
