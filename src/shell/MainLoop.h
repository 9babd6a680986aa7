#pragma once
// One step of the main loop. A step handles at most one waiting window message; only a step
// that found no message runs a game frame. The loop never blocks: after a frame it yields.
#include <cstdint>

// One step; false once WM_QUIT was taken.
bool RunFrame();
// 0 when no message waited, 1 when one was handled, -1 when it was WM_QUIT.
int PumpOneMessage();
uint32_t GetTimeMs();
// Sleeps; 0 only yields to other threads.
void ShellSleep(uint32_t ms);
// The frame limiter's sleep: while the window shows a still frame, input ends it early, so
// the frame that answers the input comes at once.
void ShellWaitForInput(uint32_t ms);
