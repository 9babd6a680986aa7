#pragma once
// COptions: the player's own choices (volumes, screen mode, shadows, scrolling, language,
// control scheme, editor preferences, counters), with the saved multiplayer user name, kept
// in "OPTIONS.TXT" in the user folder. Every value is clamped into its range whenever it is
// loaded or set.
//
// The file keeps its LOGIN field, but it is always written as zeros: a password is never
// stored in a form that can be turned back into it. The file is private to the player
// (mode 0600) and is replaced whole, never rewritten in place.
#include <cstdint>

enum EOptionKey : uint32_t {
  OPTION_SFX,
  OPTION_MUSIC,
  OPTION_REZ_X,
  OPTION_REZ_Y,
  OPTION_USE_16_BIT,
  OPTION_SHADOW_TYPE,
  OPTION_SOUND,
  OPTION_SHADERS,
  OPTION_DYN_ENV,
  OPTION_TEXTURE_QUALITY,
  OPTION_FULLSCREEN,
  OPTION_FIRST_RUN,
  OPTION_HIDE_COVER_MARKS,
  OPTION_MP_HELP,
  OPTION_BETA_INTRO,
  OPTION_SCROLL_SPEED,
  OPTION_VERSION_TAG,
  OPTION_DIFF_MODE,
  OPTION_DOWNLOAD_VERSION,
  OPTION_GAME_SPEED,
  OPTION_LANG,
  OPTION_CONTROL_MODE,
  OPTION_DESELECT_MODE,
  OPTION_DISABLE_MINIMAP,
  OPTION_DISABLE_SHAKE,
  OPTION_HELP_FLAGS,
  OPTION_WIN_COUNT,
  OPTION_ASKED_FOR_RATING,
  OPTION_ADVANCED_OPTIONS,
  OPTION_EDITOR_AUTO_EDGE,
  OPTION_EDITOR_ADVANCED_MODE,
  OPTION_EDITOR_COPY_FLAGS,
  OPTION_REACTION_DISPLAY,
  OPTION_HOTSEAT_WARNING,
  OPTION_SHARE_USAGE,  // the player agrees to send usage metrics and error logs; off by default
  OPTION_COUNT
};
static_assert(OPTION_COUNT == 35);

inline constexpr uint32_t OPTIONS_USER_NAME_CHARS = 21;  // 20 characters and a terminator
inline constexpr uint32_t OPTIONS_LOGIN_BYTES = 42;
inline constexpr uint32_t OPTIONS_STORED_BYTES = 40;     // of the user name and the login
inline constexpr uint32_t OPTIONS_BLOCK_BYTES = 128;
inline constexpr const char* OPTIONS_FILE_NAME = "OPTIONS.TXT";

class COptions {
 public:
  // Clears the fields, then loads "OPTIONS.TXT" (a missing file gives the defaults).
  COptions();

  // Writes "OPTIONS.TXT" in the user folder; false when it could not be written.
  bool Save() const;
  bool Write() const { return Save(); }

  // The first option named so (without regard to case); 0 when no option has the name.
  int32_t GetOption(const char* name) const;
  // Sets every option named so, then clamps all; an unknown name changes nothing.
  void SetOption(const char* name, int32_t value);
  static int32_t GetMin(uint32_t index);
  static int32_t GetMax(uint32_t index);
  static const char* GetName(uint32_t index);
  void Clamp();

  char16_t mUserName[OPTIONS_USER_NAME_CHARS] = {};
  uint8_t mLogin[OPTIONS_LOGIN_BYTES] = {};
  int32_t mValues[OPTION_COUNT] = {};
  uint8_t mBlock[OPTIONS_BLOCK_BYTES] = {};

 private:
  void Load();
};

// Created at start-up, deleted at shutdown; null outside that time.
extern COptions* gOptions;
