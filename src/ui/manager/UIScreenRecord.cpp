/*
 * Searches a screen's animations in list order, so the first of duplicate names wins.
 */
#include "ui/manager/UIScreenRecord.h"

#include "kernel/text/KernelText.h"

const TUIAnimDef* TUIScreenRecord::FindAnim(const char* name) const {
  for (const TUIAnimDef& anim : anims) {
    if (KernelStricmp(anim.name, name) == 0) return &anim;
  }
  return nullptr;
}
