#pragma once
// The screen the game draws on: start-up sets it from the RezX, RezY and Depth settings;
// the main window, the device owner and text drawing read it.

#include <cstdint>

extern std::uint32_t gScreenWidth;   // 1024 until start-up sets it
extern std::uint32_t gScreenHeight;  // 768 until start-up sets it
extern std::uint32_t gScreenDepth;   // colour bits, 16 or 32; 32 until start-up sets it
