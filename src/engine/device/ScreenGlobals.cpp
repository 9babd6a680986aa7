/*
 * Defines the shared screen size and colour depth with their defaults.
 */
#include "engine/device/ScreenGlobals.h"

std::uint32_t gScreenWidth = 1024;
std::uint32_t gScreenHeight = 768;
std::uint32_t gScreenDepth = 32;
