// The casualty counters in the battle state: the 32-bit count 32 and the 256 bytes of the
// counters by squad type (side 0 first), then the count 1024 and the 8192 bytes of the counters
// by squad template. The counts read back are not used.
#include "world/combat/Combat.h"

#include "world/state/BattleState.h"
#include "world/state/RecordBytes.h"

#include <vector>

namespace {

template <std::size_t N>
void WriteCounters(BattleState& store, const std::int32_t (&counters)[2][N]) {
  std::uint8_t count[4];
  CRecordWriter(count).U32(static_cast<std::uint32_t>(N));
  store.Write(count, 4);
  std::vector<std::uint8_t> bytes(2 * N * 4);
  CRecordWriter w(bytes);
  for (const auto& side : counters)
    for (std::int32_t value : side) w.I32(value);
  store.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

template <std::size_t N>
void ReadCounters(BattleState& store, std::int32_t (&counters)[2][N]) {
  std::uint8_t count[4];
  store.Read(count, 4);
  std::vector<std::uint8_t> bytes(2 * N * 4);
  store.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  CRecordReader r(bytes);
  for (auto& side : counters)
    for (std::int32_t& value : side) value = r.I32();
}

}  // namespace

static_assert(sizeof(CCombat::mCasualtiesByType) == 256);
static_assert(sizeof(CCombat::mCasualtiesByTemplate) == 8192);

void CCombat::WriteState(BattleState& store) const {
  WriteCounters(store, mCasualtiesByType);
  WriteCounters(store, mCasualtiesByTemplate);
}

void CCombat::WriteEmptyState(BattleState& store) {
  static const std::int32_t kNoType[2][MAX_SQUAD_TYPES] = {};
  static const std::int32_t kNoTemplate[2][MAX_SQUAD_TEMPLATES] = {};
  WriteCounters(store, kNoType);
  WriteCounters(store, kNoTemplate);
}

void CCombat::ReadState(BattleState& store) {
  ReadCounters(store, mCasualtiesByType);
  ReadCounters(store, mCasualtiesByTemplate);
}
