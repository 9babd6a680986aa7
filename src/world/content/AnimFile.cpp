// Reading an animation file: its animations, their frames and their triggers.

#include "world/content/AnimFile.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kAnimNameMax = 14;

// Whole numbers of a line's data, at most `max`; the count found (max + 1 when more follow).
std::uint32_t ReadNumbers(const char* data, std::int32_t* out, std::uint32_t max) {
  std::uint32_t count = 0;
  const char* p = data;
  for (;;) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    // strtol leaves end at p when no number follows, so the first other word ends the list: "3 7 x
    // 9" gives 2.
    if (end == p) break;
    // The surplus number is parsed but not stored, so callers learn that the line is too long
    // while out stays within its bounds.
    if (count == max) return max + 1;
    out[count++] = static_cast<std::int32_t>(v);
    p = end;
  }
  return count;
}

// Text that ends before n characters does not match, and an n of 0 matches everything; prefix must
// hold at least n characters.
bool StartsWithNoCase(const char* text, const char* prefix, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!text[i] || KernelFoldCase(static_cast<unsigned char>(text[i])) != KernelFoldCase(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Accepts -1, which also replaces bad samples below, and indices under the loaded count. The
// samples must be loaded first, since with a count of 0 every index is invalid.
bool SampleIsValid(std::int32_t sample) {
  return sample >= -1 && (sample < 0 || static_cast<std::uint32_t>(sample) < CSideArena::sLoadedSampleCount);
}

void ReadAnimHeader(CParserChunk& chunk, const char* path, TAnimRecord& anim) {
  if (std::strlen(chunk.GetName()) > kAnimNameMax)
    KernelFatalErrorF("ANIM chunk name %s in %s is too long (max is %d chars)", chunk.GetName(), path, kAnimNameMax);
  std::snprintf(anim.name, sizeof(anim.name), "%s", chunk.GetName());
  std::int32_t frames[2] = {};
  if (chunk.GetValueArray("FRM", frames, 2) != 2) KernelFatalErrorF("Missing FRM data in %s", path);
  // Negative frames are raised to 0 before counting, and both ends are included: FRM 10 19 gives
  // 10 frames, while FRM 10 5 works out as -4 and is stored as 0.
  std::int32_t first = frames[0] < 0 ? 0 : frames[0];
  std::int32_t last = frames[1] < 0 ? 0 : frames[1];
  std::int32_t count = last - first + 1;
  anim.firstFrame = static_cast<std::uint16_t>(first > 0xFFFF ? 0xFFFF : first);
  anim.frameCount = static_cast<std::uint16_t>(count < 0 ? 0 : count > 0xFFFF ? 0xFFFF : count);

  std::uint8_t terrain = 1, user = 1;
  chunk.GetByte("TERRAINANIMS", terrain);
  if (terrain > 15) KernelFatalErrorF("TERRAINANIMS must be 4 bits only.  %d (%s) %s", terrain, anim.name, path);
  chunk.GetByte("USERANIMS", user);
  if (user > 15) KernelFatalErrorF("USERANIMS must be 4 bits only.  %d (%s) %s", user, anim.name, path);
  // The terrain bits take the upper half and the user bits the lower, so 2 and 3 make 0x23; a
  // value above 15 would spill out of its half.
  anim.situation = static_cast<std::uint8_t>((terrain << 4) | user);
  // The flags are only added to here, as triggerCount is below, so the records handed in must
  // start with both at 0.
  if (StartsWithNoCase(anim.name, "MOVE", 4)) anim.flags |= ANIM_FLAG_MOVE;
  if (StartsWithNoCase(anim.name, "DIE", 3)) anim.flags |= ANIM_FLAG_DIE;
}

// Must follow ReadAnimHeader, because the frame check at the end reads frameCount and the messages
// use the name.
void ReadAnimTriggers(CParserChunk& chunk, const char* path, TAnimRecord& anim) {
  for (std::uint32_t i = 0; i < chunk.GetLineCount(); ++i) {
    const TParserLine* line = chunk.FindLineByKey(i);
    const char* tag = line->mTag;
    const char* data = line->mData;
    // Values a line does not give stay 0, and six slots cover both the five numbers of an SFX line
    // and the copy of v[1] to v[4].
    std::int32_t v[6] = {};
    std::uint8_t kind;
    std::uint32_t n;
    if (std::strcmp(tag, "AMBIENT") == 0) {
      n = ReadNumbers(data, v, 4);
      // A longer AMBIENT line comes back as 5 and keeps its first four samples.
      if (n > 4) n = 4;
      for (std::uint32_t s = 0; s < n; ++s) {
        if (!SampleIsValid(v[s])) {
          KernelWarning("WARNING: Invalid AMBIENT SFX value %d in %s : %s", v[s], path, data);
          v[s] = -1;
        }
        anim.ambient[s] = static_cast<std::int16_t>(v[s]);
      }
      anim.ambientCount = static_cast<std::uint8_t>(n);
      // Ambient samples have no frame, so they take no place in the trigger table; a later AMBIENT
      // line writes over an earlier one.
      continue;
    } else if (std::strcmp(tag, "FX") == 0) {
      kind = ANIM_TRIGGER_FX;
      if (ReadNumbers(data, v, 2) != 2) KernelFatalErrorF("Bad FX line in %s : %s", path, data);
    } else if (std::strcmp(tag, "DIETEX") == 0) {
      kind = ANIM_TRIGGER_DIETEX;
      if (ReadNumbers(data, v, 1) != 1) KernelFatalErrorF("Bad DIETEX line in %s : %s", path, data);
    } else if (std::strcmp(tag, "CALL") == 0) {
      kind = ANIM_TRIGGER_CALL;
      n = ReadNumbers(data, v, 4);
      if (n < 2 || n > 4) KernelFatalErrorF("Bad CALL line in %s : %s", path, data);
    } else if (std::strcmp(tag, "SFX") == 0) {
      kind = ANIM_TRIGGER_SFX;
      n = ReadNumbers(data, v, 5);
      if (n < 2 || n > 5)
        KernelFatalErrorF("Bad SFX line in %s : %s.  Needs at least frame and one sfx value", path, data);
      for (std::uint32_t s = 1; s < n; ++s) {
        if (!SampleIsValid(v[s])) {
          KernelWarning("WARNING: Invalid SFX value %d in %s : %s", v[s], path, data);
          // The bad sample keeps its place as -1, so the others do not shift.
          v[s] = -1;
        }
      }
    } else {
      continue;
    }
    if (anim.triggerCount >= MAX_ANIM_TRIGGERS) KernelFatalErrorF("Too many triggers in %s (%s)", path, anim.name);
    TAnimTrigger& trigger = anim.triggers[anim.triggerCount++];
    trigger.kind = kind;
    trigger.frame = static_cast<std::uint16_t>(v[0] < 0 ? 0 : v[0] > 0xFFFF ? 0xFFFF : v[0]);
    // The frame was v[0], so the values move down by one: SFX 12 5 7, with both samples valid,
    // gives frame 12, values 5, 7, 0, 0 and a valueCount of 2.
    for (std::uint32_t s = 0; s < 4; ++s) trigger.values[s] = v[s + 1];
    // FX and DIETEX lines leave n unassigned, so it may be read only for the kinds that set it.
    if (kind == ANIM_TRIGGER_SFX) trigger.valueCount = static_cast<std::uint8_t>(n - 1);
    // Trigger frames count from 0 within the animation, so 10 frames allow 0 to 9. A later frame
    // only warns and the trigger is kept.
    if (v[0] >= anim.frameCount)
      KernelWarning("WARNING: Trigger frame is outside the actual frames of the animation in %s (%d, %s)", path, v[0], anim.name);
  }
}

}  // namespace

std::uint32_t ReadAnimFile(CParserFile& file, const char* path, TAnimRecord* anims, std::uint32_t maxAnims) {
  if (file.GetChunkCount() > maxAnims)
    KernelFatalErrorF("Too many animations defined for %s\nMax is %d", path, static_cast<int>(maxAnims));
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    CParserChunk& chunk = *file.GetChunk(static_cast<std::int32_t>(c));
    TAnimRecord& anim = anims[c];
    ReadAnimHeader(chunk, path, anim);
    ReadAnimTriggers(chunk, path, anim);
  }
  std::uint32_t count = file.GetChunkCount();
  // The family of an animation is every animation named like it less its last two characters.
  for (std::uint32_t a = 0; a < count; ++a) {
    TAnimRecord& anim = anims[a];
    std::size_t n = std::strlen(anim.name);
    // "MOVE01" has the stem "MOVE" and so takes in "MOVE02": situations 0x11 and 0x21 give the
    // family 0x31. A name of one or two characters has an empty stem and takes in every animation.
    // This needs all records read, hence the second pass.
    std::size_t stem = n > 2 ? n - 2 : 0;
    anim.family = 0;
    for (std::uint32_t b = 0; b < count; ++b)
      if (StartsWithNoCase(anims[b].name, anim.name, stem)) anim.family |= anims[b].situation;
  }
  return count;
}

std::uint32_t LoadAnimFile(const char* path, TAnimRecord* anims, std::uint32_t maxAnims) {
  CParserFile file(path, nullptr, false, false);
  if (!file.WasFound()) return 0;
  return ReadAnimFile(file, path, anims, maxAnims);
}
