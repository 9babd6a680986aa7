#pragma once
// The battle screen's limits, phases and keys, and the switches of the unit icons that outlive
// battles: what the screen (CBattleDisplay), its state and its helpers share.
#include <cstddef>
#include <cstdint>

inline constexpr const char* BATTLE_SCREEN_NAME = "BATTLEDISPLAY";
// The unit icons' hidden switch as every loaded or begun battle starts it, and the lock that
// keeps the M key from turning it; both outlive battles.
inline std::uint8_t gUnitIconsHiddenDefault = 0;
inline bool gUnitIconsLocked = false;
inline constexpr const char* BATTLE_PLUGIN_ROOT_NAME = "$PLUGINS$";
// The level the plug-in root is registered on, above the battle screen.
inline constexpr std::int32_t BATTLE_PLUGIN_ROOT_LEVEL = 1;

// Battle phases.
inline constexpr std::int32_t BATTLE_PHASE_UNSET = -1;   // constructed, never set up
inline constexpr std::int32_t BATTLE_PHASE_TURNS = 0;
inline constexpr std::int32_t BATTLE_PHASE_DEPLOYMENT = 1;
inline constexpr std::int32_t BATTLE_PHASE_NO_MAP_INPUT = 2;

inline constexpr std::uint32_t MAX_BATTLE_SIDES = 2;
inline constexpr std::uint32_t MAX_BONUS_SCRIPTS = 16;
inline constexpr std::uint32_t MAX_UNIVERSAL_ARRAYS = 8;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_COUNT = 19;
inline constexpr std::uint32_t BATTLE_SOLID_TEXTURE_COUNT = 3;

// The battle screen's camera.
inline constexpr float BATTLE_CAMERA_FIELD_OF_VIEW = 45.0f;
// How far the camera may zoom out when MAPVIEW.TXT does not say (never less than the start zoom).
inline constexpr float BATTLE_DEFAULT_ZOOM_LIMIT = 900.0f;
inline constexpr float BATTLE_CAMERA_NEAR = 10.0f;
inline constexpr float BATTLE_CAMERA_FAR = 5000.0f;

// Floating texts: how long a tile or unit waits before its next text, and how they look.
inline constexpr std::uint8_t VIZ_TEXT_TICKS = 20;
inline constexpr const char* VIZ_TEXT_FONT = "BattleTextFont";
inline constexpr float VIZ_TEXT_DRIFT = 1.6f;
inline constexpr std::int32_t VIZ_TEXT_LIFE = 57;
// A wait for a unit's move gives up on this tick.
inline constexpr std::int32_t VIZ_WAIT_ON_MOVE_TICKS = 301;
// Battle ticks in a second, for animation end times given in milliseconds.
inline constexpr std::int32_t BATTLE_TICKS_PER_SECOND = 30;
inline constexpr std::uint32_t VIZ_QUEUE_COUNT = 2;
// The most order choices offered at once (the script action buttons).
inline constexpr std::uint32_t MAX_ORDER_CHOICES = 16;
// The points a bonus card's orders are checked against.
inline constexpr std::int32_t BONUS_ORDER_POINTS = 1000000;

// The tile display: a texture shown on each tile whose display value (bits 1 to 3 of the
// tile's mark byte) is 1 to 4, texture value - 1.
inline constexpr std::uint32_t TILE_DISPLAY_TEXTURES = 4;
inline constexpr std::uint8_t TILE_DISPLAY_MASK = 0x0E;
inline constexpr std::uint32_t TILE_DISPLAY_SHIFT = 1;
// Bit 0 of the battle screen's state word: the skirmish was started by a script.
inline constexpr std::uint32_t BATTLE_STATE_SCRIPT_SKIRMISH = 1;
// What the tile back end answers for a tile id that no tile definition has.
inline constexpr std::int32_t PLACE_TILE_UNKNOWN = -1;

// The computer opponent's teams of a side.
inline constexpr std::int32_t MAX_TEAMS_PER_SIDE = 8;
// Unit script ids: a battle counter that starts here at set-up.
inline constexpr std::uint32_t FIRST_UNIT_SCRIPT_ID = 4096;
// How far SpawnReinforcements looks around a reinforcement's tile for a free one.
inline constexpr std::int32_t REINFORCEMENT_RADIUS = 2;
// Battle ticks from the end of a battle to the end-of-battle screen, unless EndBattle is
// given a delay.
inline constexpr std::int32_t DEFAULT_END_DELAY = 40;
inline constexpr std::int32_t NO_WINNER = -1;
// The turn busy timer's length in ticks.
inline constexpr std::int32_t BATTLE_BUSY_TICKS = 90;
// Keys the battle reads.
inline constexpr std::int32_t BATTLE_KEY_SHIFT = 0x10;
inline constexpr std::int32_t BATTLE_KEY_RETURN = 0x0D;
inline constexpr std::int32_t BATTLE_KEY_TAB = 0x09;
inline constexpr std::int32_t BATTLE_KEY_CONTROL = 0x11;
inline constexpr std::int32_t BATTLE_KEY_SPACE = 0x20;
inline constexpr std::int32_t BATTLE_KEY_F3 = 0x72;
inline constexpr std::int32_t BATTLE_KEY_F7 = 0x76;
inline constexpr std::int32_t BATTLE_KEY_F6 = 0x75;
inline constexpr std::int32_t BATTLE_KEY_INSERT = 0x2D;
inline constexpr std::int32_t BATTLE_KEY_NUMPAD0 = 0x60;
inline constexpr std::int32_t BATTLE_KEY_MINUS = 0xBD;
inline constexpr std::int32_t BATTLE_KEY_NUMPAD_MINUS = 0x6D;
inline constexpr std::int32_t BATTLE_KEY_NUMPAD_PLUS = 0x6B;
inline constexpr std::int32_t BATTLE_KEY_PAGE_UP = 0x21;
inline constexpr std::int32_t BATTLE_KEY_PAGE_DOWN = 0x22;
inline constexpr std::int32_t BATTLE_KEY_END = 0x23;
inline constexpr std::int32_t BATTLE_KEY_HOME = 0x24;
inline constexpr std::int32_t BATTLE_KEY_LEFT = 0x25;
inline constexpr std::int32_t BATTLE_KEY_UP = 0x26;
inline constexpr std::int32_t BATTLE_KEY_RIGHT = 0x27;
inline constexpr std::int32_t BATTLE_KEY_DOWN = 0x28;
// Ticks the Tab key's highlight stays on the unit it selects.
inline constexpr std::int32_t SELECT_HIGHLIGHT_TICKS = 60;
// Carry-over groups a campaign may have, one scenario mark of the map each.
inline constexpr std::int32_t MAX_CARRYOVER_GROUPS = 32;
// The built-in that shows a pop-up from four texts: its name, animation, message and picture.
inline constexpr std::int32_t BUILTIN_SHOW_UI_SCREEN = 289;
// The work string the helpers script's GetHeadImage leaves a reinforcement's picture in.
inline constexpr std::int32_t REINFORCEMENT_PICTURE_WORK_STRING = 13;
inline constexpr std::uint32_t MAX_BATTLE_MESSAGE = 1024;

// The computer opponent: its unit list, its teams a side, the enemies a closest-unit list
// holds, the ticks its last seen action stays on screen before its turn ends, and the key
// that lets its step mode go on.
inline constexpr std::uint32_t MAX_AI_UNIT_LIST = 64;
inline constexpr std::uint32_t MAX_CLOSEST_UNITS = 128;
inline constexpr std::int32_t AI_END_TURN_DELAY = 90;
inline constexpr std::int32_t AI_STEP_KEY = 73;
// Sounds of one unit's men that may start in one tick.
inline constexpr std::uint32_t MAX_MAN_SOUNDS_PER_TICK = 3;

// What CallBonusFunction gives when no bonus script of the side has the FUNCTION.
inline constexpr std::int32_t BONUS_FUNCTION_MISSING = -999;
// A score hook result that leaves the score to the survivors' costs.
inline constexpr std::int32_t SCORE_HOOK_PASS = -1;

// The longest plug-in folder name; longer ones are skipped.
inline constexpr std::size_t MAX_PLUGIN_NAME = 31;
inline constexpr std::size_t MAX_PLUGIN_TITLE = 63;
inline constexpr std::size_t MAX_PLUGIN_DESCRIPTION = 255;
// The string-store group of the plug-ins' texts.
inline constexpr std::uint32_t PLUGIN_STRING_GROUP = 2;
inline constexpr const char* PLUGIN_FOLDER = "TOOLS";

// What a save carries beside the binary state: the briefing's texts (at most four of 255
// characters), the multiplayer side text, the pins' texts (UTF-16, at most 256 bytes), the
// globals of a plug-in (at most 64) and the battle flags.
inline constexpr std::uint32_t MAX_BRIEFING_ARGS = 4;
inline constexpr std::uint32_t BRIEFING_ARG_SIZE = 256;
inline constexpr std::uint32_t MP_SIDE_INFO_SIZE = 256;
inline constexpr std::uint32_t MAP_PIN_TEXT_BYTES = 256;
inline constexpr std::uint32_t MAX_PLUGIN_RECORDS = 64;
inline constexpr std::uint32_t BATTLE_FLAG_SKIRMISH = 1;
