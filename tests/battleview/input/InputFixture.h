#pragma once
// A battle on a 64 x 64 map (tiles 16..47 in play) with its window input: the battle screen
// shown as the UI's level-0 screen, a camera straight above the map, and the mouse driven
// through the window's event translation and the UI's routing, as a player's mouse is. Unit
// scripts may call, beside Log and Rand, the UI built-ins SetIconPriority(p),
// AllowUISingleClick(), SetUITexture("NAME", "AARRGGBB") (logged as "tex:NAME") and
// SetUITooltip("text"), the last two on the battle's current UI object as the game's do.
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleCamera.h"
#include "battleview/input/BattleViewInput.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "platform/win/WinEventTranslator.h"
#include "platform/win/WinMessageQueue.h"
#include "script/ScriptStrings.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "world/map/BattleMap.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace inputtest {

class CInputBuiltins : public battletest::CTestBuiltins {
 public:
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance* context) override {
    CBattleDisplay* battle = GetBattleDisplay();
    switch (index) {
      case kPriority:
        if (battle) ScreenState(battle).mIconPriority = values[0];
        return 0;
      case kSingleClick:
        if (battle) ScreenState(battle).mSingleClick = 1;
        return 0;
      case kTexture: {
        const std::string name = ScriptStringText(static_cast<std::uint32_t>(values[0]));
        log.push_back("tex:" + name);
        const auto colour = static_cast<std::uint32_t>(
            std::strtoul(ScriptStringText(static_cast<std::uint32_t>(values[1])), nullptr, 16));
        if (battle && ScreenState(battle).mCurrentUIObject) {
          ApplyDrawnObjectTexture(*ScreenState(battle).mCurrentUIObject, "DATA/UI/TEXTURES", (name + ".TGA").c_str(), colour);
        }
        return 0;
      }
      case kTooltip: {
        const std::string text = ScriptStringText(static_cast<std::uint32_t>(values[0]));
        if (battle && ScreenState(battle).mCurrentUIObject) {
          ScreenState(battle).mCurrentUIObject->SetTooltipText(std::u16string(text.begin(), text.end()).c_str(), 0);
        }
        return 0;
      }
      default:
        return CTestBuiltins::CallFunction(index, values, count, context);
    }
  }
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    const std::string n = name;
    if (n == "SetIconPriority") return minParams = maxParams = 1, kPriority;
    if (n == "AllowUISingleClick") return minParams = maxParams = 0, kSingleClick;
    if (n == "SetUITexture") return minParams = maxParams = 2, kTexture;
    if (n == "SetUITooltip") return minParams = maxParams = 1, kTooltip;
    return CTestBuiltins::FindFunction(name, minParams, maxParams);
  }

 private:
  static constexpr std::int32_t kPriority = 100;
  static constexpr std::int32_t kSingleClick = 101;
  static constexpr std::int32_t kTexture = 102;
  static constexpr std::int32_t kTooltip = 103;
};

class InputFixture : public battletest::UnitsFixture {
 protected:
  InputFixture() : UnitsFixture(std::make_unique<CInputBuiltins>()) {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSideToMove = 0;
    ScreenState(battle).mViewingSide = 0;
    seams.game.aiSides = 0;
    gTweak.Set(TWEAK_LAYOUT_UNIT_BUTTON_WIDTH, 64);
    gTweak.Set(TWEAK_LAYOUT_UNIT_BUTTON_WIDTH_EX, 128);
    ui.Manager().ShowScreen(BATTLE_SCREEN_NAME);
    input = std::make_unique<CBattleViewInput>(*battle);
    seams.input.onMouse = [this](std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam) {
      return input->HandleMouse(message, x, y, wParam);
    };
    seams.input.onKeyboard = [this](std::uint32_t message, UIWParam wParam) {
      return input->HandleKeyboard(message, wParam);
    };
    LookFromAbove(32.0f, 32.0f);
  }
  ~InputFixture() override {
    seams.input.onMouse = nullptr;
    seams.input.onKeyboard = nullptr;
    input.reset();
    gTweak.Set(TWEAK_LAYOUT_UNIT_BUTTON_WIDTH, 0);
    gTweak.Set(TWEAK_LAYOUT_UNIT_BUTTON_WIDTH_EX, 0);
  }

  // The unit script of the test's units (made after it).
  void UseScript(const std::string& text) { testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF", text); }
  // A unit with the 20 action points of its turn, seen by its side.
  CUnit& Ready(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    CUnit& unit = Made(side, squad, x, y);
    unit.SetSquadDef(esaAP, 20);
    unit.mAttribs[esaAP] = 20;
    See(side, x, y);
    return unit;
  }
  void See(std::int32_t side, std::int32_t x, std::int32_t y) {
    battle->GetMap()->GetTile(x, y).sight |= 1u << (8 * side);
  }

  // The camera 4200 units above the map point (in tiles), looking straight down, north up: the
  // whole map is on the screen, a tile some 7 pixels wide.
  void LookFromAbove(float x, float y) {
    CMCamera camera;
    camera.mEye = CMVector3(x * 32.0f, 4200.0f, -y * 32.0f);
    camera.mForward = CMVector3(0.0f, -1.0f, 0.0f);
    camera.mUp = CMVector3(0.0f, 0.0f, 1.0f);
    camera.BuildView();
    CMMatrix projection;
    CMCamera::SetProjection(static_cast<float>(UIScreenWidth()), static_cast<float>(UIScreenHeight()), camera,
                            projection, nullptr);
    TBattleCameraFrame& frame = seams.view.camera;
    CBattleCamera::FrameOf(camera, frame);
  }
  // The screen pixel of a tile's centre.
  void Pixel(std::int32_t tx, std::int32_t ty, std::int32_t& px, std::int32_t& py) {
    const float world[3] = {(static_cast<float>(tx) + 0.5f) * 32.0f, 0.0f, -(static_cast<float>(ty) + 0.5f) * 32.0f};
    float screen[2] = {};
    battle->CameraMoves().ProjectToScreen(world, screen);
    px = static_cast<std::int32_t>(std::lround(screen[0]));
    py = static_cast<std::int32_t>(std::lround(screen[1]));
  }

  // Window events, through the translator and the UI's routing.
  void Pump(const SDL_Event& event) {
    translator.Translate(event, queue);
    TWinMessage message;
    while (queue.Get(message)) {
      if (message.message == WM_MOUSEMOVE || (message.message >= WM_LBUTTONDOWN && message.message <= WM_MOUSEWHEEL)) {
        ui.input.mouseX = static_cast<std::int16_t>(message.lParam & 0xFFFF);
        ui.input.mouseY = static_cast<std::int16_t>((message.lParam >> 16) & 0xFFFF);
      }
      ui.Manager().HandleInput(message.message, message.wParam, message.lParam);
    }
  }
  void MoveTo(std::int32_t px, std::int32_t py) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = px;
    e.motion.y = py;
    Pump(e);
  }
  void Button(std::int32_t px, std::int32_t py, bool down, bool right) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.x = px;
    e.button.y = py;
    Pump(e);
  }
  void ClickPixel(std::int32_t px, std::int32_t py, bool right = false) {
    MoveTo(px, py);
    Button(px, py, true, right);
    Button(px, py, false, right);
  }
  // The mouse to the tile's centre; a click there.
  void Hover(std::int32_t tx, std::int32_t ty) {
    std::int32_t px = 0, py = 0;
    Pixel(tx, ty, px, py);
    MoveTo(px, py);
  }
  void ClickTile(std::int32_t tx, std::int32_t ty, bool right = false) {
    std::int32_t px = 0, py = 0;
    Pixel(tx, ty, px, py);
    ClickPixel(px, py, right);
  }
  // A click on order button `slot` as the player gives it.
  void ClickButton(std::uint32_t slot, bool right = false) {
    const KernelRect& r = Bar().Button(slot)->GetRect();
    ClickPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2, right);
  }
  void Wheel(std::int32_t notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    Pump(e);
  }
  // The battle tick's part of the input: the bar rebuilt.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) input->OnBattleTick();
  }
  CBattleOrderBar& Bar() { return input->Bar(); }
  CBattleMouse& Mouse() { return input->Mouse(); }
  std::int32_t HoverX() const { return ScreenState(battle).mPointerTile[0]; }
  std::int32_t HoverY() const { return ScreenState(battle).mPointerTile[1]; }
  std::vector<std::string>& Log() { return handler->log; }

  std::unique_ptr<CBattleViewInput> input;
  CWinEventTranslator translator;
  CWinMessageQueue queue;
};

}  // namespace inputtest
