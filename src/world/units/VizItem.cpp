/*
 * Turns a battle step into a fixed little-endian record and back, field by field, so the bytes do
 * not depend on how the compiler lays out the struct. Both directions use one chain of offsets,
 * each built on the one before. The unit, animation name and chain link do not travel: their slots
 * stay zero on writing and are passed over on reading.
 */
#include "world/units/VizItem.h"

#include "kernel/KernelEndian.h"

#include <cstring>

namespace {

// Byte offsets of the 192-byte record; the pointer slots hold 0.
constexpr std::size_t kOffType = 0;
constexpr std::size_t kOffAnimFile = 4;
constexpr std::size_t kOffString = kOffAnimFile + VIZ_ANIM_FILE_SIZE;
constexpr std::size_t kOffUnit = kOffString + VIZ_STRING_SIZE;
constexpr std::size_t kOffX = kOffUnit + 4;
constexpr std::size_t kOffY = kOffX + 4;
constexpr std::size_t kOffData = kOffY + 4;
constexpr std::size_t kOffAnimName = kOffData + 4;
constexpr std::size_t kOffColour = kOffAnimName + 4;
constexpr std::size_t kOffMask = kOffColour + 4;
constexpr std::size_t kOffEndFrame = kOffMask + 4;
constexpr std::size_t kOffParams = kOffEndFrame + 4;
constexpr std::size_t kOffSequence = kOffParams + 4 * VIZ_PARAM_COUNT;
constexpr std::size_t kOffDone = kOffSequence + 4;
constexpr std::size_t kOffNext = kOffDone + 4;   // done and three bytes of padding
// Catches a changed array size or a slot added to the chain: the last slot must end exactly at the
// record's size, here 4 + 32 + 64 + 92 = 192.
static_assert(kOffNext + 4 == VIZ_ITEM_RECORD_SIZE);

void PutI32(std::uint8_t* out, std::int32_t v) { KernelWriteLE32(out, static_cast<std::uint32_t>(v)); }
std::int32_t GetI32(const std::uint8_t* in) { return static_cast<std::int32_t>(KernelReadLE32(in)); }

}  // namespace

void WriteVizItem(const TVizItem& item, std::uint8_t (&out)[VIZ_ITEM_RECORD_SIZE]) {
  // Cleared first because the skipped slots and the padding after done are not written below.
  std::memset(out, 0, sizeof out);
  PutI32(out + kOffType, item.Type);
  std::memcpy(out + kOffAnimFile, item.animFile, VIZ_ANIM_FILE_SIZE);
  std::memcpy(out + kOffString, item.string, VIZ_STRING_SIZE);
  PutI32(out + kOffX, item.x);
  PutI32(out + kOffY, item.y);
  PutI32(out + kOffData, item.data);
  KernelWriteLE32(out + kOffColour, item.Colour);
  PutI32(out + kOffMask, item.Mask);
  PutI32(out + kOffEndFrame, item.endFrame);
  for (std::uint32_t i = 0; i < VIZ_PARAM_COUNT; ++i) PutI32(out + kOffParams + 4 * i, item.params[i]);
  KernelWriteLE32(out + kOffSequence, item.sequenceId);
  out[kOffDone] = item.done;
}

TVizItem ReadVizItem(const std::uint8_t (&in)[VIZ_ITEM_RECORD_SIZE]) {
  // Starts from the member defaults, so Unit is VIZ_NO_UNIT and next is null whatever the record
  // holds in those slots.
  TVizItem item;
  item.Type = GetI32(in + kOffType);
  std::memcpy(item.animFile, in + kOffAnimFile, VIZ_ANIM_FILE_SIZE);
  std::memcpy(item.string, in + kOffString, VIZ_STRING_SIZE);
  // The texts are kept terminated whatever the bytes held.
  item.animFile[VIZ_ANIM_FILE_SIZE - 1] = '\0';
  item.string[VIZ_STRING_SIZE - 1] = '\0';
  item.x = GetI32(in + kOffX);
  item.y = GetI32(in + kOffY);
  item.data = GetI32(in + kOffData);
  item.Colour = KernelReadLE32(in + kOffColour);
  item.Mask = GetI32(in + kOffMask);
  item.endFrame = GetI32(in + kOffEndFrame);
  for (std::uint32_t i = 0; i < VIZ_PARAM_COUNT; ++i) item.params[i] = GetI32(in + kOffParams + 4 * i);
  item.sequenceId = KernelReadLE32(in + kOffSequence);
  item.done = in[kOffDone];
  return item;
}
