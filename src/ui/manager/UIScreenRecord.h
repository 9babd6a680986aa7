#pragma once
// A screen: a root object with its level, flags, hooks and named animations. The record
// owns the root's tree and the animation definitions.
#include "ui/anim/UIAnimDef.h"
#include "ui/objects/UIObject.h"
#include "ui/UITypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CUIHooks;

struct TUIScreenRecord {
  std::unique_ptr<CUIObject> root;
  UIScreenFlags flags;
  UILevel level;
  CUIHooks* hooks = nullptr;
  std::deque<TUIAnimDef> anims;  // a deque: running animations know a definition by its address
  // A suspended screen stays in the stack and is updated, but is neither drawn nor hit.
  uint8_t suspended = 0;
  // Screens of the UI folder loaded at start-up are kept; later ones are temporary.
  uint8_t keep = 1;
  CUIObject* firstPadControl = nullptr;
  std::string fileName;  // the UI file the screen came from

  UIObjectId GetId() const { return root->GetId(); }
  // The definition whose name equals `name` without regard to case, or null.
  const TUIAnimDef* FindAnim(const char* name) const;
};
