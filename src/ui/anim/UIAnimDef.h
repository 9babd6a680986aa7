#pragma once
// UI animations as UI files define them: a named list of up to 64 entries, each a step on
// one object that begins at a frame counted from the start of the animation.
#include <cstdint>

inline constexpr int32_t UI_ANIM_MAX_ENTRIES = 64;
inline constexpr int32_t UI_ANIM_NAME_SIZE = 16;  // 15 characters and the terminator
inline constexpr int32_t UI_ANIM_MAX_RUNNING = 6;
// The largest number an ANIM line may hold, either way.
inline constexpr int32_t UI_ANIM_NUMBER_MAX = 32767;

enum EUIAnimType : int32_t {
  UI_ANIM_PLACE = 0,
  UI_ANIM_MOVE = 1,
  UI_ANIM_BOUNCE = 3,
  UI_ANIM_OFF = 6,
  UI_ANIM_TIME = 7,
  UI_ANIM_SCROLL = 8,
  UI_ANIM_FADE = 9,
  UI_ANIM_SFX = 10,
};

// Parameters by type (positions already in pixels):
//   PLACE x, y            MOVE x, y, frames           SCROLL dx, dy, x1, y1, x2, y2, loop
//   BOUNCE start, end (thousandths), frames           TIME n
//   FADE from, to (ARGB), frames                      SFX sample, bank
struct TUIAnimEntry {
  int32_t type = 0;
  int32_t start = 0;
  int32_t object = 0;  // the target's id
  int32_t p[7] = {};
  int32_t done = 0;
  float fractionX = 0.0f;  // what a MOVE step left over
  float fractionY = 0.0f;
};
static_assert(sizeof(TUIAnimEntry) == 52);

struct TUIAnimDef {
  char name[UI_ANIM_NAME_SIZE] = {};  // upper case, without the "#"
  TUIAnimEntry entries[UI_ANIM_MAX_ENTRIES];
  int32_t count = 0;
};
