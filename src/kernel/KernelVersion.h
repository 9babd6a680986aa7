#pragma once
// The program's version number: bits 16-23, 8-15 and 0-7 are its three parts. It is logged as
// "VER:%X" at start-up and with every out-of-step report, and the lobby compares it with the
// server's.
#include <cstdint>

inline constexpr uint32_t GAME_VERSION = 0x10100;

inline uint32_t GetGameVersion() { return GAME_VERSION; }
