#pragma once
// Battle seams that remember what the battle asked of them, with answers a test can set:
// the clock's time, the camera's moves, the shown spot animations, played sounds, loaded
// textures (each path keeps its handle), fonts and battle animations by name, screens and
// objects shown, keys held, the game mode and options, the lobby's players and metrics sent.
// `Seams()` bundles one of each for a battle screen.
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleClock.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleMetrics.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleSeams.h"
#include "battle/seams/BattleSound.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

class CRecordingBattleClock : public CBattleClock {
 public:
  std::uint32_t GetTimeMs() override { return now; }
  std::uint32_t GetFrameTimeMs() override { return frame; }
  std::uint32_t now = 0;
  std::uint32_t frame = 33;
};

class CRecordingBattleView : public CBattleView {
 public:
  struct TMove {
    float x, y;
    bool once, force;
  };
  void CreateCamera(float fieldOfView, float nearDistance, float farDistance) override {
    cameras.push_back({fieldOfView, nearDistance, farDistance});
  }
  // Answers "moved" for the first `stepsPerMove` calls towards a point, then "arrived".
  bool UpdateCameraFrame(float x, float y, bool once, bool force) override {
    moves.push_back({x, y, once, force});
    if (moves.size() == 1 || moves[moves.size() - 2].x != x || moves[moves.size() - 2].y != y) mStepsTaken = 0;
    return mStepsTaken++ < stepsPerMove;
  }
  std::vector<std::vector<float>> cameras;
  std::vector<TMove> moves;
  int stepsPerMove = 1;

 private:
  int mStepsTaken = 0;
};

class CRecordingBattlePresenter : public CBattlePresenter {
 public:
  struct TShownSpot {
    float x, y;
    std::string name;
    std::int32_t effect, ticks;
    std::uint32_t sequenceId;
    std::int32_t showSide, facing;
  };
  void Render(float value) override { renders.push_back(value); }
  void StartSpotAnimation(const TSpotAnimation& a) override {
    spots.push_back({a.x, a.y, a.name, a.effect, a.ticks, a.sequenceId, a.showSide, a.facing});
  }
  std::vector<float> renders;
  std::vector<TShownSpot> spots;
};

class CRecordingBattleSound : public CBattleSound {
 public:
  void FadeOutMusic() override { calls.push_back("fade"); }
  void SwitchMusicChannel(std::int32_t track) override { calls.push_back("music " + std::to_string(track)); }
  void PlayUnitSound(std::int32_t unitId, std::int32_t sample) override {
    calls.push_back("sound " + std::to_string(unitId) + " " + std::to_string(sample));
  }
  std::vector<std::string> calls;
};

class CRecordingBattleAssets : public CBattleAssets {
 public:
  std::uint32_t LoadTexture(const char* path) override {
    textures.push_back(path);
    auto found = handles.find(path);
    return found != handles.end() ? found->second : (handles[path] = NextHandle());
  }
  std::uint32_t CreateSolidTexture(std::uint32_t colour, std::int32_t width, std::int32_t height) override {
    solids.push_back({colour, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
    return NextHandle();
  }
  void ReleaseTexture(std::uint32_t texture) override { released.push_back(texture); }
  std::int32_t FindFont(const char* name) override {
    auto found = fonts.find(Upper(name));
    return found == fonts.end() ? 0 : found->second;
  }
  std::int32_t GetBattleAnimTicks(const char* name) override {
    animLookups.push_back(name);
    auto found = animTicks.find(Upper(name));
    return found == animTicks.end() ? -1 : found->second;
  }

  std::vector<std::string> textures;
  std::map<std::string, std::uint32_t> handles;
  std::vector<std::vector<std::uint32_t>> solids;  // colour, width, height
  std::vector<std::uint32_t> released;
  std::map<std::string, std::int32_t> fonts;       // upper-case names
  std::map<std::string, std::int32_t> animTicks;   // upper-case names
  std::vector<std::string> animLookups;

 private:
  std::uint32_t NextHandle() { return ++mLastHandle; }
  static std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
  std::uint32_t mLastHandle = 0;
};

class CRecordingBattleUI : public CBattleUI {
 public:
  void ShowScreen(const char* name) override { calls.push_back(std::string("show ") + name); }
  void HideScreen(const char* name) override { calls.push_back(std::string("hide ") + name); }
  void ShowObject(const char* name, bool visible, bool) override {
    calls.push_back(std::string(visible ? "object on " : "object off ") + name);
  }
  void ShowConfirm(const char16_t*, BattleConfirmCallback callback) override {
    calls.push_back("confirm");
    confirm = callback;
  }
  void ShowError(const char16_t*) override { calls.push_back("error"); }
  void ShowLoading() override { calls.push_back("loading"); }
  std::vector<std::string> calls;
  BattleConfirmCallback confirm = nullptr;
};

class CRecordingBattleInput : public CBattleInput {
 public:
  bool HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam) override {
    keyMessages.push_back({message, wParam});
    return takeInput;
  }
  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam, UILParam) override {
    mouseMessages.push_back({message, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
    return takeInput;
  }
  bool IsKeyDown(std::int32_t key) override { return held.count(key) != 0; }
  bool WasKeyPressed(std::int32_t key) override { return pressed.count(key) != 0; }
  std::vector<std::vector<std::uint32_t>> keyMessages;    // message, key
  std::vector<std::vector<std::uint32_t>> mouseMessages;  // message, x, y
  std::set<std::int32_t> held;
  std::set<std::int32_t> pressed;
  bool takeInput = true;
};

class CRecordingGameContext : public CGameContext {
 public:
  std::int32_t GetGameMode() override { return mode; }
  const char* GetCampaignFolder() override { return campaign.c_str(); }
  CScriptInstance* GetCampaignScript() override { return campaignScript; }
  std::int32_t GetOption(const char* name) override {
    optionReads.push_back(name);
    auto found = options.find(name);
    return found == options.end() ? 0 : found->second;
  }
  void SetPendingRequest(std::int32_t code) override { requests.push_back(code); }
  std::int32_t mode = GAME_MODE_SINGLE;
  std::string campaign;
  CScriptInstance* campaignScript = nullptr;
  std::map<std::string, std::int32_t> options;
  std::vector<std::string> optionReads;
  std::vector<std::int32_t> requests;
};

class CRecordingBattleLobby : public CBattleLobby {
 public:
  const char* GetPlayerName(std::int32_t side) override { return side >= 0 && side < 2 ? names[side].c_str() : ""; }
  bool SendTurn(const char* path, bool, bool) override {
    sent.push_back(path);
    return sendSucceeds;
  }
  std::int32_t ProcessReplies() override { return status; }
  std::string names[2];
  std::vector<std::string> sent;
  bool sendSucceeds = true;
  std::int32_t status = 0;
};

class CRecordingBattleMetrics : public CBattleMetrics {
 public:
  void SendMetric(const char* name, std::int32_t value, std::int32_t) override {
    metrics.push_back(std::string(name) + " " + std::to_string(value));
  }
  void UploadErrorLog() override { ++uploads; }
  std::vector<std::string> metrics;
  int uploads = 0;
};

struct CRecordingBattleSeams {
  CRecordingBattleClock clock;
  CRecordingBattleView view;
  CRecordingBattlePresenter presenter;
  CRecordingBattleSound sound;
  CRecordingBattleAssets assets;
  CRecordingBattleUI ui;
  CRecordingBattleInput input;
  CRecordingGameContext game;
  CRecordingBattleLobby lobby;
  CRecordingBattleMetrics metrics;

  TBattleSeams Seams() {
    return TBattleSeams{&clock, &view, &presenter, &sound, &assets, &ui, &input, &game, &lobby, &metrics};
  }
};
