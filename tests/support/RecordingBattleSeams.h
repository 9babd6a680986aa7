/*
 * Stands in for the battle's surroundings with in-memory fakes: commands are appended to public
 * vectors or counted, and queries are answered from public fields and maps that a test fills
 * beforehand. Order is kept within one vector, but nothing orders entries across different vectors
 * or objects. Fonts, animation ticks, campaign variables and bonuses are looked up by upper-cased
 * name, so a test has to store those keys in upper case. The bundle at the end owns the fakes and
 * hands out pointers to them, so it must outlive the battle code that uses them.
 */
#pragma once
// Battle seams that remember what the battle asked of them, with answers a test can set:
// the clock's time, the camera's moves, the shown spot animations and hidden markers, played
// sounds (with the sample count of each bank), loaded textures (each path keeps its handle),
// fonts and battle animations by name, screens and objects shown, keys held, the game mode,
// options, campaign missions, progress and carry-over slots, battles started, the campaign's
// variables and the bonus values, what scripts drew (texts measure `charWidth` pixels a
// character and `lineHeight` a line, without wrapping) and laid on tiles, the UI areas they
// claimed and the log lines they wrote, the lobby's players and metrics sent.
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
#include "kernel/files/KernelFileSystem.h"
#include "ui/manager/UIManager.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// Time stands still until a test writes `now`. Code that loops until some time has passed
// therefore needs a hook, such as the presenter's onRender, to move it on.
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
  void SetFieldOfView(float fieldOfView) override { fieldsOfView.push_back(fieldOfView); }
  std::vector<float> fieldsOfView;
  void SetCameraRotation(float degrees) override { rotations.push_back(degrees); }
  std::vector<float> rotations;
  // Answers "moved" for the first `stepsPerMove` calls towards a point, then "arrived".
  bool UpdateCameraFrame(float x, float y, bool once, bool force) override {
    moves.push_back({x, y, once, force});
    // The current call is already in `moves`, so the previous one sits at size() - 2. A new target
    // restarts the count, while a change of `once` or `force` alone does not. With stepsPerMove =
    // 1, calls to (5, 5), (5, 5) and (6, 5) answer true, false, true.
    if (moves.size() == 1 || moves[moves.size() - 2].x != x || moves[moves.size() - 2].y != y) mStepsTaken = 0;
    return mStepsTaken++ < stepsPerMove;
  }
  // Answers with `camera`, which a test sets.
  void GetCameraFrame(TBattleCameraFrame& frame) override { frame = camera; }
  // Every tile is on screen unless listed in `offScreen` as y << 16 | x.
  bool IsTileOnScreen(std::int32_t x, std::int32_t y) override {
    // Tile x = 3, y = 2 has the key 2 << 16 | 3 = 131075; a test must pack its entries in the same
    // way.
    return offScreen.count(static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x)) == 0;
  }
  std::set<std::uint32_t> offScreen;
  void FitWholeMap() override { ++wholeMapFits; }
  int wholeMapFits = 0;
  std::vector<std::vector<float>> cameras;
  std::vector<TMove> moves;
  TBattleCameraFrame camera;
  // With 0 the camera arrives on the first call; with n it reports n moves towards a point before
  // arriving.
  int stepsPerMove = 1;

 private:
  int mStepsTaken = 0;
};

class CRecordingBattlePresenter : public CBattlePresenter {
 public:
  // The name is held as a std::string of its own, so a record stays readable after the animation
  // it came from is gone. StartSpotAnimation fills the fields by position, so their order here and
  // there must stay the same.
  struct TShownSpot {
    float x, y;
    std::string name;
    std::int32_t effect, ticks;
    std::uint32_t sequenceId;
    std::int32_t showSide, facing;
    std::int32_t markerId;
    std::uint32_t minimapColour;
  };
  void Render(float value) override {
    renders.push_back(value);
    // The hook runs after the value is stored, so it finds the current frame at renders.back(). A
    // test can use it to advance the clock or change state in the middle of a battle loop.
    if (onRender) onRender();
  }
  void StartSpotAnimation(const TSpotAnimation& a) override {
    spots.push_back({a.x, a.y, a.name, a.effect, a.ticks, a.sequenceId, a.showSide, a.facing, a.markerId,
                     a.minimapColour});
  }
  // Sheets 0 to 2 have a settable handle; other numbers give 0 without reading outside the array.
  std::uint32_t GetUnitIconSheet(std::int32_t sheet) override { return sheet >= 0 && sheet < 3 ? iconSheets[sheet] : 0; }
  void RefreshUnitIconSheets() override { ++iconSheetRefreshes; }
  void PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) override {
    // Shared with RestartManTracer so that the order of the two is kept: unit 4, man 2 and "SMOKE"
    // give "4 2 SMOKE", and a tracer restart for the same man gives "4 2 tracer".
    manEffects.push_back(std::to_string(unitId) + " " + std::to_string(man) + " " + effect);
  }
  void RestartManTracer(std::int32_t unitId, std::uint32_t man) override {
    manEffects.push_back(std::to_string(unitId) + " " + std::to_string(man) + " tracer");
  }

  void CreateUnitVisual(std::int32_t unitId, std::uint32_t squadTemplate) override {
    // Creation and freeing go into one list, which lets a test see that a visual was freed before
    // it was created again.
    visuals.push_back("create " + std::to_string(unitId) + " " + std::to_string(squadTemplate));
  }
  void FreeUnitVisual(std::int32_t unitId) override { visuals.push_back("free " + std::to_string(unitId)); }
  // Holds the last texture set for a unit. FreeUnitVisual leaves the entry in place, so it can
  // still be checked afterwards.
  void SetUnitTexture(std::int32_t unitId, std::uint32_t texture) override { unitTextures[unitId] = texture; }
  void AttachManEffect(std::int32_t instance, std::int32_t unitId, std::uint32_t man) override {
    attached.push_back({instance, unitId, static_cast<std::int32_t>(man)});
  }
  void DrawTexturedQuad(const TTexturedQuad& quad) override { quads.push_back(quad); }
  void PrepareBattle(const TBattlePresentationSetup& setup) override {
    // PrepareMap writes to the same list, so the order of the two preparations can be checked.
    prepared.push_back("battle");
    battleSetups.push_back({setup.bonusColumns, setup.bonusRows, setup.effectsFile, setup.editor});
  }
  struct TSetup {
    std::int32_t bonusColumns, bonusRows;
    std::string effectsFile;
    bool editor;
  };
  std::vector<TSetup> battleSetups;
  void PrepareMap() override { prepared.push_back("map"); }
  std::vector<std::string> prepared;
  void HideEffectMarker(std::int32_t id) override { hiddenMarkers.push_back(id); }
  void RefreshUnitTexture(std::int32_t unitId) override { textureRefreshes.push_back(unitId); }
  void ClearOrderButtons() override { ++orderButtonClears; }
  // Each star as "NAME" or "NAME done".
  void ShowForceStars(const TAchievementSlot* slots, std::uint32_t count) override {
    // A call adds one list, even when `count` is 0, in which case the list is empty and `slots` is
    // not read.
    std::vector<std::string> shown;
    for (std::uint32_t i = 0; i < count; ++i) shown.push_back(std::string(slots[i].name) + (slots[i].met ? " done" : ""));
    forceStars.push_back(shown);
  }
  std::vector<std::vector<std::string>> forceStars;
  void FillScenarioList() override { ++scenarioListFills; }
  void OnBattleTick() override { ++battleTicks; }
  int battleTicks = 0;
  int scenarioListFills = 0;
  std::int32_t orderButtonClears = 0;
  std::vector<std::int32_t> textureRefreshes;
  std::vector<float> renders;
  std::function<void()> onRender;  // runs inside Render
  std::vector<TShownSpot> spots;
  std::vector<std::string> manEffects;  // unit, man and effect of each
  std::uint32_t iconSheets[3] = {};
  int iconSheetRefreshes = 0;
  std::vector<std::string> visuals;                    // "create <id> <template>", "free <id>"
  std::map<std::int32_t, std::uint32_t> unitTextures;  // unit id -> texture
  std::vector<std::vector<std::int32_t>> attached;     // instance, unit id, man
  std::vector<TTexturedQuad> quads;
  std::vector<std::int32_t> hiddenMarkers;
};

// Music, unit and interface sounds share the one list `calls`, so their relative order can be
// tested. Tests compare the exact text, which makes the wording and the order of the numbers part
// of what must be kept.
class CRecordingBattleSound : public CBattleSound {
 public:
  void FadeOutMusic() override { calls.push_back("fade"); }
  void SwitchMusicChannel(std::int32_t track) override { calls.push_back("music " + std::to_string(track)); }
  void PlayMusic(std::int32_t track) override { calls.push_back("play music " + std::to_string(track)); }
  void PlayUnitSound(std::int32_t unitId, std::int32_t sample) override {
    calls.push_back("sound " + std::to_string(unitId) + " " + std::to_string(sample));
  }
  void PlayUnitSFX(std::int32_t unitId, std::int32_t type, std::int32_t bank) override {
    calls.push_back("unit sfx " + Join({unitId, type, bank}));
  }
  void PlayUnitUISFX(std::int32_t unitId, std::int32_t type, std::int32_t bank) override {
    calls.push_back("unit ui sfx " + Join({unitId, type, bank}));
  }
  void PlaySFX(std::int32_t x, std::int32_t y, std::int32_t sample, std::int32_t bank) override {
    // Position comes first, then sample and bank: x 3, y 4, sample 7, bank 1 is logged as "sfx 3 4
    // 7 1".
    calls.push_back("sfx " + Join({x, y, sample, bank}));
  }
  void PlayUISFX(std::int32_t sample, std::int32_t bank) override { calls.push_back("ui sfx " + Join({sample, bank})); }
  std::int32_t GetSampleCount(std::int32_t bank) override {
    // Banks 0 to 7 are settable and start at 0 samples, so a test that expects a random choice of
    // sample must set a count first. The query itself is not logged.
    return bank >= 0 && bank < 8 ? sampleCounts[bank] : 0;
  }
  void PlayManSound(std::int32_t unitId, std::int32_t sound, std::int32_t a, std::int32_t b, std::int32_t c) override {
    // The last three numbers are joined with commas, unlike the other entries: "man sound 5 2
    // 0,1,3".
    calls.push_back("man sound " + std::to_string(unitId) + " " + std::to_string(sound) + " " + std::to_string(a) +
                    "," + std::to_string(b) + "," + std::to_string(c));
  }
  std::vector<std::string> calls;
  std::int32_t sampleCounts[8] = {};

 private:
  static std::string Join(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (std::int32_t v : values) {
      // The blank is added before a value once something has been written, so {3, 4, 7} gives "3 4
      // 7" with none at either end.
      if (!out.empty()) out += ' ';
      out += std::to_string(v);
    }
    return out;
  }
};

class CRecordingBattleAssets : public CBattleAssets {
 public:
  std::uint32_t LoadTexture(const char* path) override {
    // Recorded before the file check, so a failed load shows up here too while using up no handle.
    textures.push_back(path);
    if (checkFiles && !KernelFileExists(path)) return 0;
    auto found = handles.find(path);
    // Paths are compared letter for letter: loading "A.TGA", "a.tga" and "A.TGA" again on a fresh
    // object gives 1, 2 and 1. A test may also put a handle of its own into `handles` before the
    // load.
    return found != handles.end() ? found->second : (handles[path] = NextHandle());
  }
  std::uint32_t CreateSolidTexture(std::uint32_t colour, std::int32_t width, std::int32_t height) override {
    solids.push_back({colour, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
    // Takes its number from the same counter as loaded textures, so the two kinds do not collide.
    // Asking twice for the same colour and size gives two handles.
    return NextHandle();
  }
  // The release is noted and nothing more: the path stays in `handles`, so loading it again gives
  // the same number.
  void ReleaseTexture(std::uint32_t texture) override { released.push_back(texture); }
  bool GetTextureSize(std::uint32_t texture, std::int32_t& width, std::int32_t& height) override {
    // Sizes come from the test and are not added by LoadTexture. For an unlisted handle both
    // outputs are set to 0 before false is returned, so the caller does not read uninitialised
    // values.
    auto found = sizes.find(texture);
    width = found == sizes.end() ? 0 : found->second.first;
    height = found == sizes.end() ? 0 : found->second.second;
    return found != sizes.end();
  }
  std::int32_t FindFont(const char* name) override {
    auto found = fonts.find(Upper(name));
    // An unknown font gives 0, whereas an unknown animation below gives -1; a test that relies on
    // a missing name must expect the right one.
    return found == fonts.end() ? 0 : found->second;
  }
  std::int32_t GetBattleAnimTicks(const char* name) override {
    animLookups.push_back(name);
    auto found = animTicks.find(Upper(name));
    return found == animTicks.end() ? -1 : found->second;
  }
  const CBattleAnimRegistry* LoadBattleAnims(const char* campaignFolder) override {
    // A null folder is stored as an empty string, because a std::string cannot be built from a
    // null pointer.
    animFolders.push_back(campaignFolder ? campaignFolder : "");
    return anims;
  }
  // No stack is kept behind these calls. Pushes, pops and fallback changes are logged in order,
  // and a test checks from the log that they pair up.
  void PushTextureFolder(const char* folder) override { textureFolders.push_back(std::string("push ") + folder); }
  void PopTextureFolder() override { textureFolders.push_back("pop"); }
  void SetTextureFallbackFolder(const char* folder) override {
    textureFolders.push_back(std::string("fallback ") + (folder ? folder : "none"));
  }
  std::vector<std::string> textureFolders;  // "push F", "pop", "fallback F|none"

  std::vector<std::string> textures;
  std::map<std::string, std::uint32_t> handles;
  // With checkFiles, a path that names no file (through the kernel's resolver) gives 0.
  bool checkFiles = false;
  std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> sizes;  // handle -> width, height
  std::vector<std::vector<std::uint32_t>> solids;  // colour, width, height
  std::vector<std::uint32_t> released;
  std::map<std::string, std::int32_t> fonts;       // upper-case names
  std::map<std::string, std::int32_t> animTicks;   // upper-case names
  std::vector<std::string> animLookups;
  std::vector<std::string> animFolders;            // the campaign folders the registry was built for
  const CBattleAnimRegistry* anims = nullptr;      // what LoadBattleAnims answers

 private:
  // Counting before returning makes the first handle 1, which leaves 0 to mean that there is no
  // texture.
  std::uint32_t NextHandle() { return ++mLastHandle; }
  static std::string Upper(std::string s) {
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
  std::uint32_t mLastHandle = 0;
};

// Commands to screens and objects become text in `calls`, while measuring, drawing and tooltips go
// into typed vectors, so that a test can check coordinates and colours without parsing strings.
class CRecordingBattleUI : public CBattleUI {
 public:
  void ShowScreen(const char* name) override {
    // The log keeps the spelling as given, while the set holds upper case: after
    // ShowScreen("Menu"), `calls` has "show Menu" and IsScreenShown("MENU") is true.
    calls.push_back(std::string("show ") + name);
    shownScreens.insert(Upper(name));
    if (screens) screens->ShowScreen(name);
  }
  void HideScreen(const char* name) override {
    calls.push_back(std::string("hide ") + name);
    // Erasing a name that is not in the set does nothing, so hiding a screen twice is harmless;
    // both calls are still logged and passed on.
    shownScreens.erase(Upper(name));
    if (screens) screens->HideScreen(name);
  }
  // A screen is shown from its ShowScreen until its HideScreen (names without regard to case).
  bool IsScreenShown(const char* name) override { return shownScreens.count(Upper(name)) != 0; }
  // A UI manager whose screens are shown and hidden as well, so that what the battle opens
  // hears its own controls (none: the screens are only recorded).
  CUIManager* screens = nullptr;
  void CloseScreensFrom(std::int32_t level) override {
    calls.push_back("close from " + std::to_string(level));
    // Screen levels are not modelled here, so the whole set is emptied whatever `level` is, and
    // the manager in `screens` is not told.
    shownScreens.clear();
  }
  std::set<std::string> shownScreens;
  void ShowObject(const char* name, bool visible, bool) override {
    calls.push_back(std::string(visible ? "object on " : "object off ") + name);
  }
  void SetScreenStateFlag(const char* name, std::uint8_t value) override {
    calls.push_back(std::string("state ") + name + " " + std::to_string(value));
  }
  void SetObjectText(const char* name, const char16_t* text) override {
    // Each char16_t is narrowed to a char, which keeps ASCII text intact but not other characters.
    // The length is found by looking for the terminating zero, so `text` must not be null.
    calls.push_back(std::string("text ") + name + " " + std::string(text, text + std::char_traits<char16_t>::length(text)));
  }
  void ShowConfirm(const char16_t* text, BattleConfirmCallback callback) override {
    calls.push_back("confirm");
    // The callback is kept, not run, so the question stays open until the test calls `confirm`
    // itself. A second question replaces the callback, whereas confirmTexts keeps the texts of
    // both.
    confirm = callback;
    confirmTexts.push_back(text ? text : u"");
  }
  std::vector<std::u16string> confirmTexts;
  void ShowError(const char16_t* text) override {
    calls.push_back("error");
    errorTexts.push_back(text ? text : u"");
  }
  std::vector<std::u16string> errorTexts;
  void ShowLoading() override { calls.push_back("loading"); }
  void ShowBriefing(std::int32_t mode) override { calls.push_back("briefing " + std::to_string(mode)); }
  struct TTileQuad {
    std::uint32_t texture;
    std::int32_t x, y, mode;
    float u0, v0, u1, v1;
    std::uint32_t colour;
  };
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t mode, float u0, float v0,
                   float u1, float v1, std::uint32_t colour) override {
    tileQuads.push_back({texture, x, y, mode, u0, v0, u1, v1, colour});
  }
  std::vector<std::string> calls;
  BattleConfirmCallback confirm = nullptr;

  // Used for measured and drawn texts alike. MeasureText has no colours or scale to record and
  // stores 0, 0 and 1.0 in their place.
  struct TText {
    std::u16string text;
    KernelRect rect;
    std::uint32_t flags;
    std::int32_t font;
    std::uint32_t colour, shadowColour;
    float scale;
  };
  struct TQuad {
    std::uint32_t texture;
    KernelRect rect;
    float u0, v0, u1, v1;
    std::uint32_t colour;
  };
  struct TRegion {
    KernelRect area;
    bool hasTooltip;
    std::u16string tooltip;
    std::uint8_t id;
  };
  void GetScreenSize(std::int32_t& width, std::int32_t& height) override {
    width = screenWidth;
    height = screenHeight;
  }
  KernelRect MeasureText(const char16_t* text, std::int32_t font, const KernelRect& box, std::uint32_t flags) override {
    // The box is recorded as it was passed in; the measured size is found in the returned
    // rectangle and not here.
    measured.push_back({text, box, flags, font, 0, 0, 1.0f});
    // Counting starts at one line, so an empty text measures 0 wide and one lineHeight high.
    std::int32_t lines = 1, column = 0, widest = 0;
    for (const char16_t* c = text; *c; ++c) {
      if (*c == u'\n') {
        ++lines;
        column = 0;
      } else {
        // `column` is the length of the current line so far, and the line break itself adds
        // nothing to it. For "AB\nCDE" this ends with lines = 2 and widest = 3.
        widest = std::max(widest, ++column);
      }
    }
    // The right and bottom of `box` are ignored, as are font and flags. With the default sizes,
    // "AB\nCDE" in a box starting at (10, 20) ends at 10 + 3 * 8 = 34 and 20 + 2 * 20 = 60.
    return KernelRect{box.left, box.top, box.left + widest * charWidth, box.top + lines * lineHeight};
  }
  void DrawText(const char16_t* text, const KernelRect& rect, std::uint32_t flags, std::int32_t font, std::uint32_t colour,
                std::uint32_t shadowColour, float scale) override {
    texts.push_back({text, rect, flags, font, colour, shadowColour, scale});
  }
  std::uint32_t FindTexture(const char* folder, const char* name) override {
    std::string key = std::string(folder) + "/" + name;
    // Noted before the lookup, so names that are not in uiTextures are visible too. Unlike font
    // names, these keys are matched with regard to case, and a missing one gives 0.
    textureLookups.push_back(key);
    auto found = uiTextures.find(key);
    return found == uiTextures.end() ? 0 : found->second;
  }
  void DrawQuad(std::uint32_t texture, const KernelRect& rect, float u0, float v0, float u1, float v1,
                std::uint32_t colour) override {
    quads.push_back({texture, rect, u0, v0, u1, v1, colour});
  }
  void ExtendDirtyRect(const KernelRect& area) override { dirty.push_back(area); }
  void AddTooltipRegion(const KernelRect& area, const char16_t* tooltip, std::uint8_t id) override {
    // A null tooltip and an empty one are both stored as an empty string; hasTooltip tells them
    // apart.
    regions.push_back({area, tooltip != nullptr, tooltip ? tooltip : u"", id});
  }
  void SetDrawnObjectTooltip(const char16_t* text) override { drawnTooltips.push_back(text); }
  void SetDrawnObjectTexture(const char* folder, const char* name, std::uint32_t colour) override {
    drawnTextures.push_back(std::string(folder) + "/" + name + " " + std::to_string(colour));
  }
  void AddLogLine(const char* listName, const char* text) override { logLines.push_back(std::string(listName) + ": " + text); }

  std::int32_t screenWidth = 1024;
  std::int32_t screenHeight = 768;
  std::int32_t charWidth = 8;
  std::int32_t lineHeight = 20;
  std::map<std::string, std::uint32_t> uiTextures;  // "FOLDER/NAME" as asked
  std::vector<std::string> textureLookups;
  std::vector<TText> measured;
  std::vector<TText> texts;
  std::vector<TQuad> quads;
  std::vector<KernelRect> dirty;
  std::vector<TRegion> regions;
  std::vector<std::u16string> drawnTooltips;
  std::vector<std::string> drawnTextures;  // "FOLDER/NAME colour"
  std::vector<std::string> logLines;       // "list: text"
  std::vector<TTileQuad> tileQuads;

 private:
  static std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
};

// Messages and key state are separate: a key message does not change `held` or `pressed`, which
// the test fills itself.
class CRecordingBattleInput : public CBattleInput {
 public:
  bool HandleKeyboard(std::uint32_t message, UIWParam wParam, UILParam) override {
    // The message is recorded first, then a handler decides the answer if one is set. Without one,
    // takeInput answers, and by default it claims the message as handled.
    keyMessages.push_back({message, wParam});
    if (onKeyboard) return onKeyboard(message, wParam);
    return takeInput;
  }
  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam, UILParam) override {
    // Coordinates are stored unsigned, so x = -1 appears as 4294967295. wParam is not recorded,
    // though onMouse receives it.
    mouseMessages.push_back({message, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
    if (onMouse) return onMouse(message, x, y, wParam);
    return takeInput;
  }
  // Where the messages go on to when set (the window's input handlers under test).
  std::function<bool(std::uint32_t message, std::int32_t x, std::int32_t y, UIWParam wParam)> onMouse;
  std::function<bool(std::uint32_t message, UIWParam wParam)> onKeyboard;
  bool IsKeyDown(std::int32_t key) override { return held.count(key) != 0; }
  bool WasKeyPressed(std::int32_t key) override { return pressed.count(key) != 0; }
  // Reading does not use a key up: it counts as pressed until the test removes it from the set.
  bool AnyKeyPressed() override { return !pressed.empty(); }
  std::vector<std::vector<std::uint32_t>> keyMessages;    // message, key
  std::vector<std::vector<std::uint32_t>> mouseMessages;  // message, x, y
  std::set<std::int32_t> held;
  std::set<std::int32_t> pressed;
  bool takeInput = true;
};

class CRecordingGameContext : public CGameContext {
 public:
  std::int32_t GetGameMode() override { return mode; }
  // Zero is a real mask that names no side, which is why a negative value, and not 0, hands the
  // question to the base class.
  std::uint32_t GetAISideMask() override { return aiSides >= 0 ? static_cast<std::uint32_t>(aiSides) : CGameContext::GetAISideMask(); }
  // The pointer is into `campaign` itself and may become invalid when a test assigns another
  // folder.
  const char* GetCampaignFolder() override { return campaign.c_str(); }
  CScriptInstance* GetCampaignScript() override { return campaignScript; }
  std::int32_t GetOption(const char* name) override {
    // Reads are logged whether or not the option is set, and option names keep their case. A value
    // written by SetOption is what the next read gives; an unset option reads as 0.
    optionReads.push_back(name);
    auto found = options.find(name);
    return found == options.end() ? 0 : found->second;
  }
  void SetOption(const char* name, std::int32_t value) override { options[name] = value; }
  void SetPendingRequest(std::int32_t code) override { requests.push_back(code); }
  void ShowLobbyTalking() override { ++lobbyWaits; }
  int lobbyWaits = 0;
  // The saved game is a stand-in text, or nothing when the save is to fail.
  bool WriteSavedGame(std::FILE* file) override {
    if (!saveSucceeds) return false;
    std::fputs(savedGameText.c_str(), file);
    return true;
  }
  bool saveSucceeds = true;
  std::string savedGameText = "[GAME]\nNAME SAVED\n";
  // The memory belongs to the test, which points `carryover` at its own arrays. A side left unset
  // gives null, as does a side other than 0 and 1.
  std::int32_t* GetCarryoverArea(std::int32_t side) override { return side == 0 || side == 1 ? carryover[side] : nullptr; }
  void ShowMainMenu() override { ++mainMenus; }
  void WriteDebugSave(const char* file, const char* name) override { debugSaves.push_back(std::string(file) + " " + name); }
  std::vector<std::string> debugSaves;
  std::int32_t* FindCampaignVar(const char* name) override { return Find(campaignVars, name); }
  std::int32_t* FindCampaignArray(const char* name) override { return Find(campaignArrays, name); }
  void ResetAutoAchievements(const char* scenarioPath) override {
    achievementResets.push_back(scenarioPath ? scenarioPath : "none");
  }
  std::vector<std::string> achievementResets;  // the scenario path, or "none"
  void SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) override {
    // The side is part of the key: SetBonusBaseValue("morale", 1, 5) stores 5 under "MORALE/1".
    bonusBase[Upper(name) + "/" + std::to_string(side)] = value;
  }
  std::int32_t GetBonusBaseValue(const char* name, std::int32_t side) override {
    auto found = bonusBase.find(Upper(name) + "/" + std::to_string(side));
    return found == bonusBase.end() ? 0 : found->second;
  }
  std::int32_t GetBonusValue(const char* name, std::int32_t side, const char* base) override {
    // The base goes in front of the name without a separator: base "inf", name "Move" and side 0
    // look for "INFMOVE/0". This table is separate from bonusBase, so setting a base value does
    // not change what is found here.
    auto found = bonus.find(Upper(std::string(base ? base : "") + name) + "/" + std::to_string(side));
    return found == bonus.end() ? 0 : found->second;
  }
  void SetGameMode(std::int32_t value) override { mode = value; }
  void ReloadBonusValues() override { ++bonusReloads; }
  int bonusReloads = 0;
  std::uint32_t GetBonusValuesChecksum() override { return bonusChecksum; }
  std::uint32_t GetArmyListChecksum() override { return armyListChecksum; }
  std::uint32_t bonusChecksum = 0;
  std::uint32_t armyListChecksum = 0;
  void SetCampaignScreenFilter(std::int32_t type) override { campaignFilter = type; }
  std::int32_t campaignFilter = 0;
  CAchievementRecord* GetAchievementRecord() override { return achievements; }
  CAchievementRecord* achievements = nullptr;
  bool IsScenarioSelection() override { return scenarioSelection; }
  bool scenarioSelection = false;
  bool IsSkirmish() override { return skirmish; }
  // No campaign while `missions` is empty.
  std::int32_t GetMissionCount() override { return missions.empty() ? -1 : static_cast<std::int32_t>(missions.size()); }
  const char* GetMissionName(std::int32_t mission) override {
    return mission >= 0 && mission < static_cast<std::int32_t>(missions.size()) ? missions[mission].c_str() : "";
  }
  std::uint32_t GetCompletedMissions() override { return completed; }
  // Slots not set in `slots` are empty.
  const std::int32_t* GetCarryoverSlot(std::int32_t mission, std::int32_t side, std::int32_t slot) override {
    // GetMissionCount() is -1 while `missions` is empty, so a test has to add missions before it
    // can get a slot.
    if (mission < 0 || mission >= GetMissionCount() || side < 0 || side > 1 || slot < 0 || slot >= CARRYOVER_SLOTS)
      return nullptr;
    // The first request creates the slot, so `slots` grows by reading as well.
    std::vector<std::int32_t>& values = slots[{mission, side, slot}];
    // Pads a short or new slot with zeros, so a test may list just the leading values. The caller
    // gets a bare pointer and relies on CARRYOVER_SLOT_VALUES numbers being there.
    values.resize(CARRYOVER_SLOT_VALUES);
    return values.data();
  }
  // The skirmish, scenario and load/save calls below write to `starts` as well, so one list shows
  // what was opened and in which order.
  void StartBattleFromScript(const char* scenario) override { starts.push_back(std::string("battle ") + scenario); }
  void StartSkirmishFromScript() override { starts.push_back("skirmish"); }
  // Runs `setUpSkirmish`, which stands for the game's battle loader.
  void LoadSkirmishBattle() override {
    // Logged before the set-up runs, so anything the set-up starts in turn comes later in the
    // list.
    starts.push_back("load skirmish");
    if (setUpSkirmish) setUpSkirmish();
  }
  std::function<void()> setUpSkirmish;
  void SetChosenMission(std::int32_t mission) override { chosenMission = mission; }
  void LoadScenarioFile(const char* file, bool editing) override {
    starts.push_back(std::string(editing ? "edit " : "scenario ") + file);
  }
  void InitLoadSave(std::int32_t mode, std::int32_t flag, const char* listObject) override {
    starts.push_back("load save " + std::to_string(mode) + " " + std::to_string(flag) + " " + listObject);
  }
  std::int32_t mode = GAME_MODE_SINGLE;
  bool skirmish = false;
  std::vector<std::string> missions;
  std::uint32_t completed = 0;
  std::map<std::vector<std::int32_t>, std::vector<std::int32_t>> slots;  // {mission, side, slot}
  std::vector<std::string> starts;
  // Keeps -2 until SetChosenMission is called, so a call that passes -1 can be told from no call.
  std::int32_t chosenMission = -2;
  std::int32_t aiSides = -1;   // the computer's sides as a mask; -1 leaves them to the game mode
  std::string campaign;
  CScriptInstance* campaignScript = nullptr;
  std::map<std::string, std::int32_t> options;
  std::vector<std::string> optionReads;
  std::vector<std::int32_t> requests;
  std::int32_t* carryover[2] = {nullptr, nullptr};  // 64 records of 10 words a side
  std::int32_t mainMenus = 0;
  // Upper-case names: variables of 8 values, arrays ("$...") of 256.
  std::map<std::string, std::vector<std::int32_t>> campaignVars;
  std::map<std::string, std::vector<std::int32_t>> campaignArrays;
  std::map<std::string, std::int32_t> bonusBase;  // "NAME/side"
  std::map<std::string, std::int32_t> bonus;      // "BASENAME/side"

 private:
  static std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
  // The pointer leads into the table's own vector, so what a script writes is seen by the test. No
  // length goes with it: the test must give the vector its full size first and not resize it while
  // the pointer is in use. An unknown name gives null and adds nothing.
  static std::int32_t* Find(std::map<std::string, std::vector<std::int32_t>>& table, const char* name) {
    auto found = table.find(Upper(name));
    return found == table.end() ? nullptr : found->second.data();
  }
};

class CRecordingBattleLobby : public CBattleLobby {
 public:
  const char* GetPlayerName(std::int32_t side) override { return side >= 0 && side < 2 ? names[side].c_str() : ""; }
  bool IsOnlineVersusGame() override { return onlineVersus; }
  bool onlineVersus = false;
  bool IsReplayable() override { return replayable; }
  bool replayable = false;
  bool HasDownloadedTurn() override { return downloadedTurn; }
  bool LoadDownloadedTurn() override {
    // Counts the load and reports success whatever downloadedTurn says; that flag is left for the
    // test to clear.
    ++turnLoads;
    return true;
  }
  bool downloadedTurn = false;
  std::int32_t turnLoads = 0;
  // Keeps the bytes of every turn file handed over.
  bool SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) override {
    // The three vectors grow together, so index i in each describes the same call. A turn is
    // recorded even when sendSucceeds is false, which lets a test count retries.
    sent.push_back(turnFile);
    sentChatOnly.push_back(chatOnly);
    sentWithWinner.push_back(winnerSet);
    return sendSucceeds;
  }
  std::vector<bool> sentChatOnly;
  std::vector<bool> sentWithWinner;
  // No replies are handled here: the battle sees whatever status the test has set, 0 at first.
  std::int32_t ProcessReplies() override { return status; }
  const char* GetLocalPlayerName() override { return localName.c_str(); }
  std::int32_t GetLocalSide() override { return localSide; }
  std::int32_t GetSideToMove() override { return sideToMove; }
  std::string names[2];
  std::int32_t sideToMove = -1;
  std::string localName;
  std::int32_t localSide = 0;
  std::vector<std::vector<std::uint8_t>> sent;
  bool sendSucceeds = true;
  std::int32_t status = 0;
};

class CRecordingBattleMetrics : public CBattleMetrics {
 public:
  void SendMetric(const char* name, std::int32_t value, std::int32_t) override {
    // The third argument is left out of the text: "TURNS" with value 7 becomes "TURNS 7".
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
    // The pointers are matched to the fields of TBattleSeams by position, so a new seam must be
    // added at the same place in both. Repeated calls point to the same objects, so records add up
    // across them; a copy of this struct has fakes of its own.
    return TBattleSeams{&clock, &view, &presenter, &sound, &assets, &ui, &input, &game, &lobby, &metrics};
  }
};
