// A UI object's script and its events: binding the UI script, the event path through the
// handlers, the script and the parents, and drawing between the script's render passes.
#include "ui/objects/UIObject.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "ui/files/UILoadErrors.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIScriptValues.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by EUIScriptFunction when BindScript looks the functions up, so the order here must
// match the values of that enum.
const char* const kScriptFunctionNames[UI_SCRIPT_FUNCTION_COUNT] = {
    "UI_OBJ_ACTIVATE", "UI_OBJ_DEACTIVATE", "UI_OBJ_HANDLE", "UI_OBJ_RENDER", "UI_OBJ_UPDATE"};

}  // namespace

bool CUIObject::LoadScript(CScriptManager& scripts, uint32_t scriptId, const char* path,
                           CScriptFunctionHandler* systemHandler) {
  mScript = scripts.AddScript(scriptId, path, systemHandler);
  // Set only on success, so a later RemoveInstance goes to the manager that made the instance.
  if (mScript) mScriptManager = &scripts;
  return mScript != nullptr;
}

// Drops the old script, then binds the first one that loads. On every early return mScript is
// null, which RunScriptFunction and SendEvent take as having no script.
void CUIObject::BindScript(uint32_t scriptId, const char* scriptName, const char* folder,
                           CScriptFunctionHandler* systemHandler, CUILoadErrors* errors) {
  CUIManager* manager = GetUIManager();
  KASSERT(manager && manager->GetContext().scripts && "UI scripts need the script manager");
  CScriptManager& scripts = *manager->GetContext().scripts;

  char name[SCRIPT_PATH_MAX] = {};
  std::strncpy(name, scriptName ? scriptName : "", sizeof(name) - 1);
  KernelStrUpr(name);
  // Cleared before any return below, so no index from the previous script can be used on the new
  // one.
  for (int32_t& index : mScriptFunctions) index = -1;
  mScriptId = scriptId;
  if (mScript) mScriptManager->RemoveInstance(mScript);
  mScript = nullptr;

  // The UI file's folder, then the campaign's UI scripts, then the game's. A path that does
  // not fit is a place where no script can be.
  char path[SCRIPT_PATH_MAX];
  // snprintf returns the length it wanted, so a result of sizeof(path) or more means the path was
  // cut short and is not tried.
  auto tryPath = [&](int written) {
    return written > 0 && written < static_cast<int>(sizeof(path)) &&
           LoadScript(scripts, scriptId, path, systemHandler);
  };
  const char* campaign = manager->GetCampaignFolder();
  // The chain stops at the first path that loads, which leaves that path in the buffer for the
  // error message below.
  if (!tryPath(std::snprintf(path, sizeof(path), "%s/%s", folder ? folder : "", name)) &&
      !(campaign && tryPath(std::snprintf(path, sizeof(path), "%s/DATA/UI/SCRIPTS/%s", campaign, name))) &&
      !tryPath(std::snprintf(path, sizeof(path), "DATA/UI/SCRIPTS/%s", name))) {
    return;
  }

  // Runs before the check for UI_OBJ_HANDLE, so a script rejected there has already run its init.
  mScript->CallFunctionNamed("UI_OBJ_INIT", nullptr);
  int32_t paramCount = 0;
  mScriptFunctions[UI_SCRIPT_HANDLE] = mScript->FindFunction("UI_OBJ_HANDLE", paramCount);
  if (mScriptFunctions[UI_SCRIPT_HANDLE] < 0) {
    CUILoadErrors fatal(true);
    (errors ? *errors : fatal).Fail("Missing UI_OBJ_HANDLE function in script %s for UI object %s", path, mName);
    mScriptManager->RemoveInstance(mScript);
    mScript = nullptr;
    return;
  }
  // These four are optional: a negative index makes RunScriptFunction do nothing.
  for (int32_t f : {UI_SCRIPT_RENDER, UI_SCRIPT_UPDATE, UI_SCRIPT_ACTIVATE, UI_SCRIPT_DEACTIVATE}) {
    mScriptFunctions[f] = mScript->FindFunction(kScriptFunctionNames[f], paramCount);
  }
}

void CUIObject::RunScriptFunction(EUIScriptFunction function, const TScriptNamedValue* values) {
  if (!mScript || mScriptFunctions[function] < 0) return;
  mScript->CallFunctionNamedAt(mScriptFunctions[function], values);
}

// Offers one event to this object, then to each parent until SendEvent returns true; ID stays that
// of the id passed in.
void CUIObject::FireEvent(UIObjectId id, int32_t eventCode, int32_t data) {
  CUIEvent event{id.value, eventCode, data, 0};
  for (CUIObject* object = this; object; object = object->mParent) {
    if (object->SendEvent(&event)) return;
  }
}

// Handlers run from last to first, and one returning true keeps the event from the script and
// HandleEvent. The script's own result is not used, so it cannot stop the event.
bool CUIObject::SendEvent(const CUIEvent* event) {
  // By index: a handler may add handlers while it runs.
  for (size_t i = mHandlers.size(); i-- > 0;) {
    // The size is checked again because a handler may also shrink the list: if the last of three
    // leaves one, index 1 is skipped and index 0 still runs.
    if (i < mHandlers.size() && mHandlers[i](event)) return true;
  }
  if (mScript) {
    CUIScriptValues values;
    values.Add("ID", event->ID);
    values.Add("EVENT", event->EVENT);
    values.Add("DATA", event->DATA);
    RunScriptFunction(UI_SCRIPT_HANDLE, values.Get());
  }
  return HandleEvent(event);
}

void CUIObject::Draw(float value) {
  bool scripted = mScript && mScriptFunctions[UI_SCRIPT_RENDER] >= 0;
  CUIScriptValues values;
  int32_t pass = 0;
  if (scripted) {
    int32_t w = UIScreenWidth(), h = UIScreenHeight();
    // Pixels to virtual units, multiplying first because the division is integral: x 640 on a 1280
    // wide screen gives 640 * 1024 / 1280 = 512, where 640 / 1280 would give 0.
    values.Add("X", GetX() * UI_VIRTUAL_WIDTH / w);
    values.Add("Y", GetY() * UI_VIRTUAL_HEIGHT / h);
    values.Add("WIDTH", GetWidth() * UI_VIRTUAL_WIDTH / w);
    values.Add("HEIGHT", GetHeight() * UI_VIRTUAL_HEIGHT / h);
    pass = values.Add("PASS", 0);
    RunScriptFunction(UI_SCRIPT_RENDER, values.Get());
  }
  if (mRenderCallback) mRenderCallback(this, 0);
  Render(value);
  if (scripted) {
    // The same list is reused with PASS now 1, so the script sees the position and size taken
    // before Render.
    values.Set(pass, 1);
    RunScriptFunction(UI_SCRIPT_RENDER, values.Get());
  }
  if (mRenderCallback) mRenderCallback(this, 1);
}
