#pragma once
// CTweak: the game's 98 integer settings (screen size, debug switches, layout numbers of the
// battle and front-end screens, skirmish defaults...). Every value is 0 until start-up calls
// Init, which gives each key its default, then the values of the installation's
// "CONFIG/SYSTEM.TXT" and then of the player's "USER.TXT". Nothing changes them afterwards
// except start-up itself (Shadows, NoSound). Code reads a setting by its key:
//   gTweak[TWEAK_HEIGHT_STEP]
#include <cstdint>

enum ETweakKey : uint32_t {
  TWEAK_UNICODE,  // Unicode
  TWEAK_WINDOWED,  // Windowed
  TWEAK_DEBUG_MODE,  // DebugMode
  TWEAK_DEBUG_DISPLAY,  // DebugDisplay
  TWEAK_DEBUG_TEST,  // DebugTest
  TWEAK_BUILD_ASSETS,  // BuildAssets
  TWEAK_QUICK_START,  // QuickStart
  TWEAK_AUTO_DOCS,  // AutoDocs
  TWEAK_DEBUG_SLIM,  // DebugSlim
  TWEAK_DEBUG_SAVES,  // DebugSaves
  TWEAK_MAX_DEBUG,  // MaxDebug
  TWEAK_ANIM_DEBUG,  // AnimDebug
  TWEAK_AI_TEST,  // AITest
  TWEAK_SHADOWS,  // Shadows
  TWEAK_REZ_X,  // RezX
  TWEAK_REZ_Y,  // RezY
  TWEAK_DEPTH,  // Depth
  TWEAK_RECORDING,  // Recording
  TWEAK_NO_WATER,  // NoWater
  TWEAK_NO_SOUND,  // NoSound
  TWEAK_NO_BLOOM,  // NoBloom
  TWEAK_NO_SHADERS,  // NoShaders
  TWEAK_SCREEN_CAPTURE,  // ScreenCapture
  TWEAK_FORCE_MOVIE,  // ForceMovie
  TWEAK_HIDE_FEEDBACK,  // HideFeedback
  TWEAK_BATTLE_WIN_DELAY,  // BattleWinDelay
  TWEAK_NEW_QUEST_DELAY,  // NewQuestDelay
  TWEAK_GAMEPAD_REPEAT_PAUSE,  // GamepadRepeatPause
  TWEAK_GAMEPAD_REPEAT_REPEAT,  // GamepadRepeatRepeat
  TWEAK_HEIGHT_STEP,  // HeightStep
  TWEAK_MOVIE_DEPTH_VALUE,  // MovieDepthValue
  TWEAK_MOVIE_DEPTH_RENDER,  // MovieDepthRender
  TWEAK_DUST_SHIFT,  // DustShift
  TWEAK_LAYOUT_UNIT_BUTTON_WIDTH,  // LayoutUnitButtonWidth
  TWEAK_LAYOUT_UNIT_BUTTON_HEIGHT,  // LayoutUnitButtonHeight
  TWEAK_LAYOUT_UNIT_BUTTON_WIDTH_EX,  // LayoutUnitButtonWidthEx
  TWEAK_LAYOUT_UNIT_BUTTON_HEIGHT_EX,  // LayoutUnitButtonHeightEx
  TWEAK_LAYOUT_BONUS_BUTTON_WIDTH,  // LayoutBonusButtonWidth
  TWEAK_LAYOUT_BONUS_BUTTON_HEIGHT,  // LayoutBonusButtonHeight
  TWEAK_LAYOUT_BONUS_AREA_X,  // LayoutBonusAreaX
  TWEAK_LAYOUT_BONUS_AREA_Y,  // LayoutBonusAreaY
  TWEAK_LAYOUT_BONUS_BUTTONS_ACROSS,  // LayoutBonusButtonsAcross
  TWEAK_LAYOUT_BONUS_BUTTONS_DOWN,  // LayoutBonusButtonsDown
  TWEAK_LAYOUT_FORCE_AREA_LEFT,  // LayoutForceAreaLeft
  TWEAK_LAYOUT_FORCE_AREA_TOP,  // LayoutForceAreaTop
  TWEAK_LAYOUT_FORCE_AREA_WIDTH,  // LayoutForceAreaWidth
  TWEAK_LAYOUT_FORCE_AREA_HEIGHT,  // LayoutForceAreaHeight
  TWEAK_LAYOUT_FORCE_BUTTON_WIDTH,  // LayoutForceButtonWidth
  TWEAK_LAYOUT_FORCE_BUTTON_HEIGHT,  // LayoutForceButtonHeight
  TWEAK_LAYOUT_CARD_TYPE_LEFT,  // LayoutCardTypeLeft
  TWEAK_LAYOUT_CARD_TYPE_TOP,  // LayoutCardTypeTop
  TWEAK_LAYOUT_CARD_TYPE_BUTTON_WIDTH,  // LayoutCardTypeButtonWidth
  TWEAK_LAYOUT_CARD_TYPE_BUTTON_HEIGHT,  // LayoutCardTypeButtonHeight
  TWEAK_LAYOUT_CARD_TYPE_WIDTH,  // LayoutCardTypeWidth
  TWEAK_LAYOUT_CARD_TYPE_HEIGHT,  // LayoutCardTypeHeight
  TWEAK_LAYOUT_CAMPAIGN_LIST_COUNT,  // LayoutCampaignListCount
  TWEAK_LAYOUT_CAMPAIGN_LIST_ICON_WIDTH,  // LayoutCampaignListIconWidth
  TWEAK_LAYOUT_CAMPAIGN_LIST_ICON_HEIGHT,  // LayoutCampaignListIconHeight
  TWEAK_LAYOUT_CAMPAIGN_LIST_ICON_LEFT,  // LayoutCampaignListIconLeft
  TWEAK_LAYOUT_CAMPAIGN_LIST_ICON_TOP,  // LayoutCampaignListIconTop
  TWEAK_LAYOUT_CAMPAIGN_LIST_TEXT_LEFT,  // LayoutCampaignListTextLeft
  TWEAK_LAYOUT_KILLS_ME_X,  // LayoutKillsMeX
  TWEAK_LAYOUT_KILLS_ME_Y,  // LayoutKillsMeY
  TWEAK_LAYOUT_KILLS_ENEMY_X,  // LayoutKillsEnemyX
  TWEAK_LAYOUT_KILLS_ENEMY_Y,  // LayoutKillsEnemyY
  TWEAK_LAYOUT_KILLS_SIZE,  // LayoutKillsSize
  TWEAK_LAYOUT_KILLS_DELTA_Y,  // LayoutKillsDeltaY
  TWEAK_LAYOUT_KILLS_WIDTH,  // LayoutKillsWidth
  TWEAK_LAYOUT_KILLS_DEFAULT,  // LayoutKillsDefault
  TWEAK_LAYOUT_KILLS_HEIGHT,  // LayoutKillsHeight
  TWEAK_SAFE_MODE,  // SafeMode
  TWEAK_RECORD_TEST,  // RecordTest
  TWEAK_NO_ZOOM_LIMIT,  // NoZoomLimit
  TWEAK_TEST_PATCH_SERVER,  // TestPatchServer
  TWEAK_DISABLE_MOUSE_ZOOM,  // DisableMouseZoom
  TWEAK_FORCE_MINIMAP,  // ForceMinimap
  TWEAK_SCREEN_SHOT_OUTPUT,  // ScreenShotOutput
  TWEAK_FPS_LIMIT,  // FPSLimit
  TWEAK_ASSET_MODE,  // AssetMode
  TWEAK_SKIRMISH_MIN_YEAR,  // SkirmishMinYear
  TWEAK_SKIRMISH_MAX_YEAR,  // SkirmishMaxYear
  TWEAK_SKIRMISH_DEFAULT_YEAR,  // SkirmishDefaultYear
  TWEAK_SKIRMISH_DEFAULT_TURNS,  // SkirmishDefaultTurns
  TWEAK_SKIRMISH_ARMY_LIST_ALLOW_NO_FORCE_SEL,  // SkirmishArmyListAllowNoForceSel
  TWEAK_USE_TILE_DRAW_CALLBACK,  // UseTileDrawCallback
  TWEAK_USE_WIN_LOSE_MUSIC,  // UseWinLoseMusic
  TWEAK_MINIMAP_POSITION_X,  // MinimapPositionX
  TWEAK_MINIMAP_POSITION_Y,  // MinimapPositionY
  TWEAK_FORCE_MINIMAP_MODE,  // ForceMinimapMode
  TWEAK_MAX_HEAR_DISTANCE,  // MaxHearDistance
  TWEAK_KEEP_IMAGE_BOUNDS,  // KeepImageBounds
  TWEAK_KEEP_UNIT_ICONS_VISIBLE,  // KeepUnitIconsVisible
  TWEAK_LEFT_RIGHT_DEFAULT_UI,  // LeftRightDefaultUI
  TWEAK_ROTATION_SPEED,  // RotationSpeed
  TWEAK_AUTOLOGIN,  // Autologin
  TWEAK_SHOW_RATINGS,  // ShowRatings
  TWEAK_DEFAULT_SHADOWS_LOW,  // DefaultShadowsLow
  TWEAK_IPAD_KEEP_TILES_ON_SCROLL,  // iPadKeepTilesOnScroll
  TWEAK_COUNT
};
static_assert(TWEAK_COUNT == 98);

struct TTweakRow {
  const char* mName;  // as written in the files, compared without regard to case
  const char* mDoc;   // one line of documentation for "AUTODOCS/TWEAKS.TXT"
  int32_t mDefault;
};

class CTweak {
 public:
  // Defaults, then "CONFIG/SYSTEM.TXT" (relative to the working folder; the program stops
  // without it), then "USER.TXT" in the user folder (made empty when missing). With AutoDocs
  // set, writes "AUTODOCS/TWEAKS.TXT" in the user folder.
  void Init();
  // Defaults, then "CONFIG/SYSTEM.TXT" when the working folder has one: the settings a battle
  // plays with in a tool or a test, where no player's USER.TXT may change it.
  void InitInstalled();
  // Reads the default chunk of one settings file into the values and logs the tags that
  // name no key. A missing installation file is fatal; a missing user file is created empty.
  void ReadFile(const char* fileName, bool userFile);

  int32_t operator[](ETweakKey key) const { return mValues[key]; }
  void Set(ETweakKey key, int32_t value) { mValues[key] = value; }

  static const TTweakRow& Row(ETweakKey key);

 private:
  void WriteDocs() const;

  int32_t mValues[TWEAK_COUNT] = {};
};

extern CTweak gTweak;
