#include "game/battle/BattleInputDriver.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleView.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/input/BattleViewInput.h"
#include "game/force/UIForceControl.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr float kTileSize = 32.0f;
// How far from the projected centre a point of the tile is looked for, and the step.
constexpr std::int32_t kSearchRadius = 24;
constexpr std::int32_t kSearchStep = 2;

// The screens the game puts up around the battle, each answered by its button, the first shown
// of them first.
struct TAnsweredScreen {
  const char* screen;
  const char* button;
};
constexpr TAnsweredScreen kAnsweredScreens[] = {
    {"Force", "ForceDone"}, {"Results", "ResultsOK"}, {"EndBattle", "EndBattleOK"}};
// F2's key: the virtual key and the scan code.
constexpr std::int32_t kF2Key = 0x71;
constexpr std::int32_t kF2ScanCode = 0x3C;
// Frames from F2 to the click that leaves the results: the hot key is read after the frame is
// drawn, and the next frame writes the picture.
constexpr std::int32_t kPictureFrames = 2;

CBattleViewPresenter* PresenterOf(CBattleDisplay& battle) {
  return dynamic_cast<CBattleViewPresenter*>(&battle.Presenter());
}

CBattleMouse* MouseOf(CBattleDisplay& battle) {
  CBattleViewPresenter* presenter = PresenterOf(battle);
  CBattleViewInput* input = presenter ? presenter->Input() : nullptr;
  return input ? &input->Mouse() : nullptr;
}

// The screen point of the tile's centre on the ground, through the camera as drawn.
bool ProjectTileCentre(CBattleDisplay& battle, std::int32_t tileX, std::int32_t tileY, std::int32_t& x,
                       std::int32_t& y) {
  const CBattleMap* map = battle.GetMap();
  if (!map || !map->IsOnMap(tileX, tileY)) return false;
  const float point[3] = {(static_cast<float>(tileX) + 0.5f) * kTileSize, 0.0f,
                          -(static_cast<float>(tileY) + 0.5f) * kTileSize};
  const float above[3] = {point[0], 100000.0f, point[2]};
  const float down[3] = {0.0f, -1.0f, 0.0f};
  float ground[3] = {point[0], 0.0f, point[2]};
  if (!map->PickTerrain(above, down, tileX, tileY, tileX, tileY, ground)) ground[1] = 0.0f;

  TBattleCameraFrame frame;
  battle.View().GetCameraFrame(frame);
  // The view's axes are its columns: the point in view space, then the projection's scales.
  float view[3] = {};
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < 3; ++i) view[axis] += (ground[i] - frame.eye[i]) * frame.view[i][axis];
  }
  if (view[2] <= 0.0f || frame.projection[0][0] == 0.0f || frame.projection[1][1] == 0.0f) return false;
  const float ndcX = frame.projection[0][0] * view[0] / view[2];
  const float ndcY = frame.projection[1][1] * view[1] / view[2];
  x = static_cast<std::int32_t>((ndcX + 1.0f) * 0.5f * static_cast<float>(UIScreenWidth()));
  y = static_cast<std::int32_t>((1.0f - ndcY) * 0.5f * static_cast<float>(UIScreenHeight()));
  return true;
}

// The offered choice of the selected unit's FUNCTION of that name; -1 without one.
std::int32_t FindChoice(CBattleDisplay& battle, const std::string& function) {
  const std::vector<TOrderChoice>& choices = battle.State().mOrderChoices;
  for (std::size_t i = 0; i < choices.size() && i < MAX_ORDER_CHOICES; ++i) {
    const CScriptInstance* script = battle.Orders().GetOrderScript(choices[i]);
    if (!script || choices[i].function < 0 || choices[i].function >= script->GetScript()->GetFunctionCount()) continue;
    if (KernelStricmp(script->GetScript()->GetFunction(choices[i].function).name, function.c_str()) == 0)
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace

CBattleInputDriver::CBattleInputDriver(std::vector<TControllerLine> lines, std::vector<TForceLine> force,
                                       MessageSink post)
    : mPacer(ORDER_FRAMES), mPost(std::move(post)), mForce(std::move(force)) {
  mPacer.SetLines(0, std::move(lines));
}

bool CBattleInputDriver::TilePoint(CBattleDisplay& battle, CBattleMouse& mouse, std::int32_t tileX,
                                   std::int32_t tileY, std::int32_t& x, std::int32_t& y) {
  std::int32_t cx = 0, cy = 0;
  CUIManager* ui = GetUIManager();
  if (!ui || !ProjectTileCentre(battle, tileX, tileY, cx, cy)) return false;
  const std::int32_t w = UIScreenWidth(), h = UIScreenHeight();
  // Ring by ring outwards from the centre, each ring row by row.
  for (std::int32_t r = 0; r <= kSearchRadius; r += kSearchStep) {
    for (std::int32_t dy = -r; dy <= r; dy += kSearchStep) {
      for (std::int32_t dx = -r; dx <= r; dx += kSearchStep) {
        if (dx != -r && dx != r && dy != -r && dy != r) continue;
        const std::int32_t px = cx + dx, py = cy + dy;
        // A pointer left in the band along the screen's edge would pan the map by the length
        // of each frame, which no two runs share: the point it rests on is away from it.
        if (px < 0 || py < 0 || px >= w || py >= h || CBattleMouse::IsInEdgeBand(px, py)) continue;
        std::int32_t tx = -1, ty = -1;
        if (!mouse.TileUnder(px, py, tx, ty) || tx != tileX || ty != tileY) continue;
        // The battle screen gets the click, and the bar offers orders only there.
        if (ui->HitTestScreens(px, py) != &battle) continue;
        x = px;
        y = py;
        return true;
      }
    }
  }
  return false;
}

bool CBattleInputDriver::MinimapPoint(CBattleDisplay& battle, std::int32_t tileX, std::int32_t tileY,
                                      std::int32_t& x, std::int32_t& y) {
  CBattleViewPresenter* presenter = PresenterOf(battle);
  CUIManager* ui = GetUIManager();
  if (!presenter || !presenter->Passes() || !ui) return false;
  const TMinimapLayout& layout = presenter->Passes()->Minimap().Layout();
  if (!layout.shown) return false;
  // Every point of the turned quad's square about its centre; of those that give the tile,
  // the one nearest their middle.
  const std::int32_t reach = (layout.width + layout.height) / 2 + 2;
  const auto cx = static_cast<std::int32_t>(layout.centre[0]), cy = static_cast<std::int32_t>(layout.centre[1]);
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  std::int64_t sumX = 0, sumY = 0;
  for (std::int32_t py = cy - reach; py <= cy + reach; ++py) {
    for (std::int32_t px = cx - reach; px <= cx + reach; ++px) {
      std::int32_t tx = px, ty = py;
      if (!CBattleMinimap::ScreenToTile(layout, tx, ty) || tx != tileX || ty != tileY) continue;
      if (ui->HitTestScreens(px, py) != &battle) continue;
      points.emplace_back(px, py);
      sumX += px;
      sumY += py;
    }
  }
  if (points.empty()) return false;
  const auto count = static_cast<std::int64_t>(points.size());
  std::int64_t best = -1;
  for (const auto& [px, py] : points) {
    const std::int64_t dx = px * count - sumX, dy = py * count - sumY;
    if (best >= 0 && dx * dx + dy * dy >= best) continue;
    best = dx * dx + dy * dy;
    x = px;
    y = py;
  }
  return true;
}

void CBattleInputDriver::AfterFrame(CBattleDisplay& battle, bool computer, std::string& digest) {
  // Orders and the end of the turn from the battle's first turn to its end.
  if (!battle.HasBattle() || AnswerScreens(battle)) return;
  const TControllerStep step = mPacer.BeforeInput(battle, !computer, false);
  if (step.action == CONTROLLER_END_TURN) PressKey(VK_RETURN, 0x1C, 13);
  if (step.action == CONTROLLER_ORDER) PlayOrder(battle, step, digest);
}

bool CBattleInputDriver::AnswerScreens(CBattleDisplay& battle) {
  CUIManager* ui = GetUIManager();
  if (!ui) return false;
  // Before the battle's first turn, while a question or the briefing is up, and after its end.
  const bool around = ui->HasPendingConfirm() || battle.State().mBriefingStage >= 2 ||
                      battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT || battle.State().mBattleEnded;
  if (!around) return false;
  // A screen that comes or goes takes no click yet.
  if (ui->IsTransitionRunning()) return true;
  if (ui->HasPendingConfirm()) {
    ClickObject(ui->FindObject("ConfirmOK"));
    return true;
  }
  // The briefing names its screen; its button is that name's OK.
  if (battle.State().mBriefingStage >= 2) {
    const std::string screen = battle.State().mBriefingArgs[0];
    if (ui->IsScreenActive(screen.c_str())) ClickObject(ui->FindObject((screen + "OK").c_str()));
    return true;
  }
  for (const TAnsweredScreen& answered : kAnsweredScreens) {
    if (!ui->IsScreenActive(answered.screen)) continue;
    // Results: the picture first, the button once the frame that writes it is drawn.
    if (KernelStricmp(answered.screen, "Results") == 0 && mResultsPicture < kPictureFrames) {
      if (mResultsPicture < 0) PressKey(kF2Key, kF2ScanCode, 0);
      ++mResultsPicture;
      return true;
    }
    if (KernelStricmp(answered.screen, "Force") == 0 && TradeForce()) return true;
    ClickObject(ui->FindObject(answered.button));
    return true;
  }
  return true;
}

bool CBattleInputDriver::TradeForce() {
  if (mForceLine >= mForce.size()) return false;
  const TForceLine& line = mForce[mForceLine];
  auto* panel = dynamic_cast<CUIForceControl*>(GetUIManager()->FindObject("ForceControl"));
  const std::int32_t squad = gSideArena ? gSideArena->FindSquadTemplate(line.squadTemplate.c_str()) : -1;
  const CForcePurchase* purchase = panel ? panel->GetPurchase() : nullptr;
  const std::int32_t entry = purchase && squad >= 0 ? purchase->FindTemplate(static_cast<std::uint32_t>(squad)) : -1;
  // The player at the window is side 0's: the lines stop at one it cannot click.
  if (entry < 0 || line.side != 0) {
    KernelWarning("Force file: side %d's %s is not on offer here", line.side, line.squadTemplate.c_str());
    mForceLine = mForce.size();
    return false;
  }
  // Until the panel has laid its buttons out they wait off the screen: no click reaches them.
  CUIButton* button = panel->GetButton(purchase->GetEntry(static_cast<std::uint32_t>(entry)).slot);
  if (!ClickObject(button, line.count < 0, true)) return true;
  if (++mForceClicks >= std::abs(line.count)) {
    ++mForceLine;
    mForceClicks = 0;
  }
  return true;
}

bool CBattleInputDriver::ClickObject(CUIObject* object, bool right, bool anywhere) {
  CUIManager* ui = GetUIManager();
  if (!ui || !object || !object->IsVisible()) return false;
  const std::int32_t left = object->GetX(), top = object->GetY(), w = object->GetWidth(), h = object->GetHeight();
  std::int32_t x = left + w / 2, y = top + h / 2;
  if (ui->HitTestScreens(x, y) != object) {
    if (!anywhere) return false;
    // The buy and sell buttons ride on a force entry's button: a point beside them.
    bool found = false;
    for (std::int32_t py = top + h - 2; py > top + h / 2 && !found; py -= 2) {
      for (std::int32_t px = left + 2; px < left + w - 2 && !found; px += 2) {
        found = ui->HitTestScreens(px, py) == object;
        if (found) x = px, y = py;
      }
    }
    if (!found) return false;
  }
  Click(x, y, right);
  return true;
}

void CBattleInputDriver::PlayOrder(CBattleDisplay& battle, const TControllerStep& step, std::string& digest) {
  const TControllerLine& line = *step.line;
  CBattleMouse* mouse = MouseOf(battle);
  if (!mouse) return;
  // The right button drops a target, then the selection, in the mode where the left one
  // orders; in the other the left click on the unit selects it whatever was selected.
  const bool leftOrders = battle.GetControlMode() != 0;
  std::int32_t x = 0, y = 0;
  if (step.look) {
    std::int32_t tx = 0, ty = 0;
    if (CControllerPacer::LookTile(battle, line, tx, ty) && MinimapPoint(battle, tx, ty, x, y)) {
      Click(x, y, false);
    } else {
      KernelWarning("Input file: tile %d %d is not on the minimap", tx, ty);
    }
  } else if (step.select) {
    const CUnit* unit = battle.GetUnit(line.unitId);
    if (!unit || !TilePoint(battle, *mouse, unit->mTileX, unit->mTileY, x, y)) {
      KernelWarning("Input file: unit %d is not on the screen", line.unitId);
      return;
    }
    if (leftOrders) {
      Click(x, y, true);
      Click(x, y, true);
    }
    Click(x, y, false);
    if (TilePoint(battle, *mouse, line.x, line.y, x, y)) {
      Move(x, y);
    } else {
      KernelWarning("Input file: tile %d %d is not on the screen", line.x, line.y);
    }
  } else if (!step.give) {
    // The target, once the bar offers orders for the tile pointed at.
    // A UI object over the tile (a tutorial's popup, say) keeps the bar away, as from a player.
    CUIObject* over = GetUIManager() ? GetUIManager()->GetObjectUnderMouse() : nullptr;
    if (over != &battle) KernelWarning("Input file: tile %d %d is under %s", line.x, line.y, over ? over->GetName() : "-");
    if (battle.State().mTargetX >= 0 || battle.State().mOrderChoices.empty()) return;
    if (!TilePoint(battle, *mouse, line.x, line.y, x, y)) {
      KernelWarning("Input file: tile %d %d is not on the screen", line.x, line.y);
      return;
    }
    Click(x, y, !leftOrders);
  }
  if (!step.give) return;

  const CUnit* selected = battle.GetSelectedUnit();
  const std::int32_t choice = FindChoice(battle, line.function);
  CUIObject* button = choice >= 0 ? battle.State().mOrderButtons[choice] : nullptr;
  const bool offered = selected && selected->GetId() == line.unitId && battle.State().mTargetX == line.x &&
                       battle.State().mTargetY == line.y && button &&
                       battle.State().mOrderChoices[static_cast<std::size_t>(choice)].enabled && button->IsVisible();
  if (offered) {
    if (ClickObject(button)) return;
    KernelWarning("Input file: the button of %s is covered", line.function.c_str());
  }
  KernelDebugPrint("Input file: %s of unit %d not offered (selected %d, target %d %d, %zu choices)",
                   line.function.c_str(), line.unitId, selected ? selected->GetId() : -1, battle.State().mTargetX,
                   battle.State().mTargetY, battle.State().mOrderChoices.size());
  digest += RefusedOrderLine(line);
  // The bar closes: a right click drops the target (the selection stays).
  if (battle.State().mTargetX >= 0 && TilePoint(battle, *mouse, battle.State().mTargetX, battle.State().mTargetY, x, y)) Click(x, y, true);
}

void CBattleInputDriver::Move(std::int32_t x, std::int32_t y) {
  mPost(TWinMessage{WM_MOUSEMOVE, 0, WinPackPoint(x, y)});
}

void CBattleInputDriver::Click(std::int32_t x, std::int32_t y, bool right) {
  Move(x, y);
  mPost(TWinMessage{right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, WinPackPoint(x, y)});
  mPost(TWinMessage{right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, WinPackPoint(x, y)});
}

void CBattleInputDriver::PressKey(std::int32_t key, std::int32_t scanCode, std::int32_t character) {
  // Pressed once and released; a key with a character gives it between.
  const std::int32_t first = 1 | scanCode << 16;
  mPost(TWinMessage{WM_KEYDOWN, static_cast<std::uint32_t>(key), first});
  if (character != 0) mPost(TWinMessage{WM_CHAR, static_cast<std::uint32_t>(character), first});
  mPost(TWinMessage{WM_KEYUP, static_cast<std::uint32_t>(key), first | KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION});
}
