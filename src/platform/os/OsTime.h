#pragma once
// Monotonic time. The 32-bit millisecond clock wraps after 49 days; take differences as
// uint32_t subtraction and they stay right across the wrap.
#include <cstdint>

uint32_t OsTimeMs();
uint64_t OsTimeNs();
void OsSleepMs(uint32_t ms);
void OsYield();
