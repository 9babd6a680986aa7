#pragma once
// The battle byte store as the script layer sees it: sized records written in a fixed order
// and read back in the same order. The battle's store (world/state/BattleState.h) implements it,
// so the script manager can save instance globals without knowing the battle.

#include <cstdint>

class CScriptStateStore {
 public:
  virtual ~CScriptStateStore() = default;
  // Appends one record of `size` bytes.
  virtual void Write(const void* bytes, uint32_t size) = 0;
  // Reads the next record; it must have been written with exactly `size` bytes.
  virtual void Read(void* bytes, uint32_t size) = 0;
  // A store that refuses bad data instead of stopping the game: whether a read has failed
  // (every read since gave zeros).
  virtual bool HasFailed() const { return false; }
};
