// The battle screen's changes of its state that take more than a line (BattleDisplay.h).
#include "battle/BattleDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void CBattleDisplay::ExtendScenarioUIRect(const KernelRect& area) {
  if (!mScenarioUIDrawing) return;
  KernelRect& rect = mScenarioUIRect;
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    rect = area;
    return;
  }
  rect = KernelRect{std::min(rect.left, area.left), std::min(rect.top, area.top), std::max(rect.right, area.right),
                    std::max(rect.bottom, area.bottom)};
}

void CBattleDisplay::SetBriefingArgs(const char* const* texts, std::int32_t count) {
  std::memset(mBriefingArgs, 0, sizeof mBriefingArgs);
  for (std::int32_t i = 0; i < count; ++i) std::snprintf(mBriefingArgs[i], BRIEFING_ARG_SIZE, "%s", texts[i]);
  mBriefingCount = count;
}
