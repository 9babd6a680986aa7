#pragma once
// A loaded plug-in: a folder of UI files whose root object hangs under "$PLUGINS$" (which
// owns it) while the plug-in is active; a closed plug-in's root is hidden and its script hears
// no more calls.
#include <string>

class CUIObject;
class CScriptInstance;

struct TBattlePlugin {
  std::string folder;
  std::u16string title;
  std::u16string description;
  CUIObject* root = nullptr;
  CScriptInstance* script = nullptr;
  bool active = true;
  // The root is out of "$PLUGINS$" (a loaded battle shows only the plug-ins its save marked
  // shown): the battle screen owns it until it is put back.
  bool held = false;
};
