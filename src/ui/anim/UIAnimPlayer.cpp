/*
 * Turns ANIM lines into timed steps and plays them on UI objects. ParseEntry converts a line to an
 * entry with its positions in screen pixels, Play copies entries into a new run, and Update walks
 * the runs and hands each due entry to Step. Step acts on the object and answers whether the entry
 * goes on, is done or jumps its object's counters. Objects are kept by id and looked up again at
 * each step, so an entry whose object is gone simply ends. Screens to close are gathered in
 * mCloseList and closed only after all runs have been walked.
 */
#include "ui/anim/UIAnimPlayer.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/files/UILoadErrors.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UISound.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kLineMax = 127;
constexpr int32_t kWordsMax = 16;

// The word counts include the type word, the object name and the start frame, so PLACE with its x
// and y has 5.
struct TAnimType {
  const char* word;
  EUIAnimType type;
  int32_t minWords;
  int32_t maxWords;
};
const TAnimType kTypes[] = {
    {"PLACE", UI_ANIM_PLACE, 5, 5}, {"MOVE", UI_ANIM_MOVE, 6, 6},   {"SCROLL", UI_ANIM_SCROLL, 10, 10},
    {"BOUNCE", UI_ANIM_BOUNCE, 6, 6}, {"OFF", UI_ANIM_OFF, 3, kWordsMax}, {"TIME", UI_ANIM_TIME, 4, 4},
    {"FADE", UI_ANIM_FADE, 6, 6},   {"SFX", UI_ANIM_SFX, 4, 5},
};

uint32_t ColourByte(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

}  // namespace

bool CUIAnimPlayer::ParseEntry(const char* line, TUIAnimEntry& out, CUILoadErrors* errors) {
  char text[kLineMax + 1] = {};
  // Longer lines are cut at 127 characters. The buffer is zero-filled and one byte larger, so the
  // text stays terminated, which strncpy alone does not ensure.
  std::strncpy(text, line ? line : "", kLineMax);
  const char* words[kWordsMax] = {};
  int32_t count = 0;
  // Splits in place: separators become terminators, and the words point into text.
  for (char* p = text; *p && count < kWordsMax;) {
    while (*p == ' ' || *p == '\t' || *p == ',') *p++ = 0;
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != ',') ++p;
  }
  if (count < 3) return false;
  CUIObject* object = mManager.FindObject(words[1]);
  if (!object) return false;

  const TAnimType* type = nullptr;
  for (const TAnimType& t : kTypes) {
    if (KernelStricmp(t.word, words[0]) == 0) type = &t;
  }
  if (!type) return false;
  if (type->type == UI_ANIM_OFF && object->GetParent()) {
    CUILoadErrors fatal(true);
    return (errors ? *errors : fatal).Fail("Can only use UI anim tag OFF on a root object (screen).  Bad entry in:\n%s", line);
  }
  if (count < type->minWords || count > type->maxWords) return false;

  // Every number of a line is a small one (positions in 1024 x 768 units, frames, scales in
  // thousandths, sample numbers); a line with a number past that does not parse, so scaling
  // it to pixels cannot overflow.
  int32_t numbers[kWordsMax] = {};
  for (int32_t i = 2; i < count; ++i) {
    // The two FADE colours are hexadecimal and use all 32 bits, so they skip the decimal range
    // check and are read in the switch below.
    bool colour = type->type == UI_ANIM_FADE && (i == 3 || i == 4);
    if (colour) continue;
    long value = std::strtol(words[i], nullptr, 10);
    if (value < -UI_ANIM_NUMBER_MAX || value > UI_ANIM_NUMBER_MAX) return false;
    numbers[i] = static_cast<int32_t>(value);
  }

  int32_t w = mManager.GetScreenWidth(), h = mManager.GetScreenHeight();
  auto number = [&](int32_t i) { return numbers[i]; };
  // On a screen 1280 pixels wide, 512 becomes 512 * 1280 / 1024 = 640.
  auto x = [&](int32_t i) { return number(i) * w / UI_VIRTUAL_WIDTH; };
  auto y = [&](int32_t i) { return number(i) * h / UI_VIRTUAL_HEIGHT; };

  TUIAnimEntry entry;
  entry.type = type->type;
  entry.start = number(2);
  entry.object = object->GetId().value;
  int32_t* p = entry.p;
  switch (type->type) {
    case UI_ANIM_PLACE:
      p[0] = x(3), p[1] = y(4);
      break;
    case UI_ANIM_MOVE:
      p[0] = x(3), p[1] = y(4), p[2] = number(5);
      break;
    case UI_ANIM_SCROLL:
      // The scroll step is written in hundredths of a unit but kept in whole pixels: at a width of
      // 1024, 250 gives 2.
      p[0] = x(3) / 100, p[1] = y(4) / 100;
      p[2] = x(5), p[3] = y(6), p[4] = x(7), p[5] = y(8), p[6] = number(9);
      break;
    case UI_ANIM_BOUNCE:
      p[0] = number(3), p[1] = number(4), p[2] = number(5);
      break;
    case UI_ANIM_TIME:
      p[0] = number(3);
      break;
    case UI_ANIM_FADE:
      // The cast only stores the bits; Step goes back to unsigned before it splits them into
      // bytes.
      p[0] = static_cast<int32_t>(std::strtoul(words[3], nullptr, 16));
      p[1] = static_cast<int32_t>(std::strtoul(words[4], nullptr, 16));
      p[2] = number(5);
      break;
    case UI_ANIM_SFX:
      p[0] = number(3), p[1] = count > 4 ? number(4) : 0;
      break;
    default:
      break;
  }
  // Written only here, so a line that fails leaves the caller's entry as it was.
  out = entry;
  return true;
}

void CUIAnimPlayer::Play(const TUIAnimDef* definition, const TUIAnimEntry* entries, int32_t count) {
  if (static_cast<int32_t>(mRunning.size()) >= UI_ANIM_MAX_RUNNING) {
    KernelWarning("Discarding UIAnim, too many ANIMs defined");
    return;
  }
  if (count > UI_ANIM_MAX_ENTRIES) count = UI_ANIM_MAX_ENTRIES;
  if (count < 0) count = 0;
  TRunning& run = mRunning.emplace_back();
  run.definition = definition;
  run.count = count;
  for (int32_t i = 0; i < count; ++i) {
    run.entries[i] = entries[i];
    run.counters[i] = 0;
  }
  // Applies frame 0 without waiting for Update. Only finished steps are marked; one that goes on
  // or jumps is met again by the next Update with t still 0, since the counters do not advance
  // here.
  for (int32_t i = 0; i < count; ++i) {
    if (run.entries[i].start == 0 && Step(run.entries[i], 0) == STEP_DONE) run.entries[i].done = 1;
  }
}

bool CUIAnimPlayer::IsPlaying(const TUIAnimDef* definition) const {
  for (const TRunning& run : mRunning) {
    if (run.definition == definition) return true;
  }
  return false;
}

void CUIAnimPlayer::Stop(const TUIAnimDef* definition) {
  std::erase_if(mRunning, [definition](const TRunning& run) { return run.definition == definition; });
}

void CUIAnimPlayer::Update() {
  // What Play queued (an OFF at frame 0) is closed with this frame's closes, not dropped.
  for (size_t a = 0; a < mRunning.size();) {
    TRunning& run = mRunning[a];
    for (int32_t i = 0; i < run.count; ++i) {
      TUIAnimEntry& entry = run.entries[i];
      if (!entry.done && run.counters[i] >= entry.start) {
        EStep result = Step(entry, run.counters[i] - entry.start);
        if (result == STEP_DONE) {
          entry.done = 1;
        } else if (result == STEP_JUMP) {
          // A TIME step shifts the counters of its own object's entries only, and rearms those
          // whose start is not yet passed. With TIME -31 at frame 30, entries listed before it
          // have already counted on to 31 and land on 0; the TIME entry and later ones go from 30
          // to -1 and reach 0 through their increment below. The next Update then plays frame 0
          // for all of them.
          for (int32_t j = 0; j < run.count; ++j) {
            if (run.entries[j].object != entry.object) continue;
            run.counters[j] += entry.p[0];
            if (run.counters[j] <= run.entries[j].start) run.entries[j].done = 0;
          }
        }
      }
      ++run.counters[i];
    }
    bool active = false;
    for (int32_t i = 0; i < run.count; ++i) active = active || !run.entries[i].done;
    if (active) {
      ++a;
    } else {
      // Erasing moves the next run into slot a, so the index must stay. A run without entries is
      // removed here too.
      mRunning.erase(mRunning.begin() + static_cast<std::ptrdiff_t>(a));
    }
  }
  std::vector<UIObjectId> closes;
  // The loop walks a list of its own, so an id added while a screen closes would wait for the next
  // Update.
  closes.swap(mCloseList);
  for (UIObjectId id : closes) mManager.CloseScreen(id);
}

CUIAnimPlayer::EStep CUIAnimPlayer::Step(TUIAnimEntry& entry, int32_t t) {
  CUIObject* object = mManager.FindObjectById(UIObjectId{entry.object});
  if (!object) return STEP_DONE;
  const int32_t* p = entry.p;
  switch (entry.type) {
    case UI_ANIM_PLACE:
      object->Move(p[0] - object->GetClientX(), p[1] - object->GetClientY());
      return STEP_DONE;
    case UI_ANIM_MOVE: {
      int32_t n = p[2] - 1;
      if (t < n) {
        // Spreads the remaining distance over the remaining frames and carries the rounding error
        // on. For 10 pixels in 4 frames, n is 3: 3.33 moves 3, then 7 / 2 + 0.33 = 3.83 moves 4,
        // then 3 - 0.17 = 2.83 moves 3. As t is below n, the divisor is at least 1.
        float dx = static_cast<float>(p[0] - object->GetClientX()) / static_cast<float>(n - t) + entry.fractionX;
        float dy = static_cast<float>(p[1] - object->GetClientY()) / static_cast<float>(n - t) + entry.fractionY;
        int32_t ix = UIRoundToInt(dx), iy = UIRoundToInt(dy);
        object->Move(ix, iy);
        entry.fractionX = dx - static_cast<float>(ix);
        entry.fractionY = dy - static_cast<float>(iy);
        return STEP_GOING;
      }
      // The last frame sets the exact target; a frame count of 1 or less jumps there at once.
      object->Move(p[0] - object->GetClientX(), p[1] - object->GetClientY());
      return STEP_DONE;
    }
    case UI_ANIM_SCROLL:
      // Tests the position the step would reach, and both axes must have arrived. A looping scroll
      // then returns to its first position; any other ends without taking that step.
      if (object->GetClientX() + p[0] >= p[4] && object->GetClientY() + p[1] >= p[5]) {
        if (!p[6]) return STEP_DONE;
        object->Move(p[2] - object->GetClientX(), p[3] - object->GetClientY());
      } else {
        object->Move(p[0], p[1]);
      }
      return STEP_GOING;
    case UI_ANIM_BOUNCE:
      // The entry only hands the zoom to the object and is done. A frame count of 0 or less would
      // have no valid rate, so it goes to the end scale directly.
      if (p[2] > 0) {
        object->StartZoom(static_cast<float>(p[0]) / 1000.0f, static_cast<float>(p[1]) / 1000.0f,
                          1.0f / static_cast<float>(p[2]));
      } else {
        object->FinishZoom(static_cast<float>(p[1]) / 1000.0f);
      }
      return STEP_DONE;
    case UI_ANIM_OFF:
      mCloseList.push_back(object->GetId());
      return STEP_DONE;
    case UI_ANIM_TIME:
      return STEP_JUMP;
    case UI_ANIM_FADE: {
      int32_t n = p[2] - 1;
      uint32_t from = static_cast<uint32_t>(p[0]), to = static_cast<uint32_t>(p[1]);
      uint32_t colour = to;
      if (t < n) {
        // Blends each byte of the colour by itself. From 0 to 255 in 5 frames, n is 4, and t = 1
        // gives 255 * 0.25 = 63.75, cut to 63. From t = n on, the end colour is used unblended.
        float f = static_cast<float>(t) / static_cast<float>(n);
        colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          float v = static_cast<float>(ColourByte(to, shift)) * f +
                    (1.0f - f) * static_cast<float>(ColourByte(from, shift));
          if (v < 0.0f) v = 0.0f;
          if (v > 255.0f) v = 255.0f;
          colour |= static_cast<uint32_t>(v) << shift;
        }
      }
      object->SetAnimColour(colour);
      return t < n ? STEP_GOING : STEP_DONE;
    }
    case UI_ANIM_SFX:
      mManager.Sound().PlaySound(p[0], p[1]);
      return STEP_DONE;
    default:
      return STEP_DONE;
  }
}
