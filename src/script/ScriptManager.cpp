/*
 * Keeps the compiled scripts and the instances that run them, and saves and restores the
 * instances' globals. AddScript compiles a path once and gives each further request for it a new
 * instance of the same script. Instances hold plain pointers to scripts, so a script may be
 * dropped only when no instance uses it, which PurgeUnusedScripts checks. The lookups by id or
 * file name are linear and return the first match; the global accessors and LoadGlobals rest on
 * them.
 */
#include "script/ScriptManager.h"

#include "data/Tweak.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptError.h"
#include "script/ScriptStateStore.h"

#include <cstring>

namespace {

// Words are stored little-endian whatever the machine, and ReadWord undoes exactly this.
void WriteWord(CScriptStateStore& store, uint32_t value) {
  uint8_t bytes[4];
  KernelWriteLE32(bytes, value);
  store.Write(bytes, 4);
}

uint32_t ReadWord(CScriptStateStore& store) {
  uint8_t bytes[4];
  store.Read(bytes, 4);
  return KernelReadLE32(bytes);
}

}  // namespace

CScriptManager::CScriptManager() = default;

CScriptManager::~CScriptManager() {
  // Instances point at the compiled scripts: they go first.
  mInstances.reset(0);
  mScripts.reset(0);
}

const CScriptManager::TScriptRecord* CScriptManager::FindRecord(const CCScript* script) const {
  for (const TScriptRecord& record : mScripts)
    if (record.script.get() == script) return &record;
  return nullptr;
}

// Returns the new instance, still owned by the manager, or null when the script fails to load; in
// that case neither a record nor an instance has been added. When the path is already loaded, the
// handler, archive and file arguments go unused, since nothing is compiled.
CScriptInstance* CScriptManager::AddScript(uint32_t id, const char* path, CScriptFunctionHandler* systemHandler,
                                           const TScriptGlobal* presetGlobals, CCampaignAccess* archive,
                                           const char* contentFolder, const char* const* extraFiles) {
  ScriptSetCurrentPath(path);
  char fullPath[SCRIPT_PATH_MAX];
  // The full path is the key for sharing; if it can't be worked out, the path as given serves
  // instead.
  if (!KernelFullPath(path, fullPath, sizeof(fullPath))) std::snprintf(fullPath, sizeof(fullPath), "%s", path);

  CCScript* script = nullptr;
  for (TScriptRecord& record : mScripts) {
    if (KernelStricmp(record.fullPath, fullPath) == 0) {
      script = record.script.get();
      break;
    }
  }
  if (!script) {
    std::unique_ptr<CCScript> loaded = CCScript::Load(path, systemHandler, archive, contentFolder, extraFiles);
    if (!loaded) return nullptr;
    loaded->SetPath(fullPath);
    TScriptRecord& record = mScripts[mScripts.addEmpty()];
    std::memcpy(record.fullPath, fullPath, sizeof(fullPath));
    KernelSplitPath(fullPath, record.fileName, nullptr, nullptr);
    record.script = std::move(loaded);
    script = record.script.get();
  }

  // A duplicate id is only warned about: the instance is added all the same, but lookups by id
  // keep finding the earlier one. Id 0 may be shared freely, and such instances are left out of
  // saves.
  if (id != 0 && FindInstanceById(id)) KernelWarning("SCRIPT ID: duplicate script id found (%X for %s)", id, path);
  CScriptInstance* instance = mInstances[mInstances.add(std::make_unique<CScriptInstance>(script, id))].get();
  // The preset list ends at an entry with an empty name; a null list sets nothing.
  for (const TScriptGlobal* g = presetGlobals; g && g->name[0]; ++g) instance->GetGlobals().SetGlobal(g->name, g->value);
  return instance;
}

CScriptInstance* CScriptManager::FindInstanceById(uint32_t id) const {
  for (const std::unique_ptr<CScriptInstance>& instance : mInstances)
    if (instance->GetId() == id) return instance.get();
  return nullptr;
}

CScriptInstance* CScriptManager::FindInstanceByName(const char* fileName) const {
  for (const std::unique_ptr<CScriptInstance>& instance : mInstances) {
    const TScriptRecord* record = FindRecord(instance->GetScript());
    if (record && KernelStricmp(record->fileName, fileName) == 0) return instance.get();
  }
  return nullptr;
}

// Destroys the instance but leaves its compiled script loaded until PurgeUnusedScripts. A pointer
// that isn't in the list is ignored.
void CScriptManager::RemoveInstance(CScriptInstance* instance) {
  for (uint32_t i = 0; i < mInstances.mArrayCount; ++i) {
    if (mInstances[i].get() == instance) {
      mInstances[i].reset();
      mInstances.remove(i);
      return;
    }
  }
}

void CScriptManager::PurgeUnusedScripts() {
  // Goes backwards, so removing an entry doesn't disturb the indices still to be visited.
  for (uint32_t i = mScripts.mArrayCount; i-- > 0;) {
    bool used = false;
    for (const std::unique_ptr<CScriptInstance>& instance : mInstances) used |= instance->GetScript() == mScripts[i].script.get();
    if (used) continue;
    mScripts[i].script.reset();
    mScripts.remove(i);
  }
}

bool CScriptManager::CheckScriptGlobal(const char* scriptName, const char* globalName) const {
  CScriptInstance* instance = FindInstanceByName(scriptName);
  return instance && instance->GetGlobals().HasGlobal(globalName);
}

// Gives 0 for a missing script or global too, so a caller that must tell this from a stored 0
// needs CheckScriptGlobal.
int32_t CScriptManager::GetScriptGlobal(const char* scriptName, const char* globalName) const {
  if (!CheckScriptGlobal(scriptName, globalName)) return 0;
  return FindInstanceByName(scriptName)->GetGlobals().GetGlobal(globalName);
}

// Changes an existing global but never creates one; false means the script or the global wasn't
// found.
bool CScriptManager::SetScriptGlobal(const char* scriptName, const char* globalName, int32_t value) {
  if (!CheckScriptGlobal(scriptName, globalName)) return false;
  FindInstanceByName(scriptName)->GetGlobals().SetGlobal(globalName, value);
  return true;
}

// Writes id and CRC pairs closed by a 0 word, then a record count and the records: id, slot, name,
// value. One instance with two named globals gives id, CRC, 0, 2 and two records. Id 0 is skipped
// because it would read as the end of the first list.
void CScriptManager::SaveGlobals(CScriptStateStore& store) const {
  uint32_t used = 0;
  for (const std::unique_ptr<CScriptInstance>& instance : mInstances) {
    if (instance->GetId() == 0) continue;
    WriteWord(store, instance->GetId());
    WriteWord(store, instance->GetScript()->GetCRC());
    // Counted in a pass of its own because the count precedes the records; the test has to match
    // the one in the loop below.
    for (int slot = 0; slot < SCRIPT_GLOBAL_SLOTS; ++slot) used += instance->GetGlobals().GetSlot(slot).name[0] != '\0';
  }
  WriteWord(store, 0);
  WriteWord(store, used);
  for (const std::unique_ptr<CScriptInstance>& instance : mInstances) {
    if (instance->GetId() == 0) continue;
    for (int slot = 0; slot < SCRIPT_GLOBAL_SLOTS; ++slot) {
      const TScriptGlobal& global = instance->GetGlobals().GetSlot(slot);
      if (global.name[0] == '\0') continue;
      WriteWord(store, instance->GetId());
      WriteWord(store, static_cast<uint32_t>(slot));
      store.Write(global.name, sizeof(global.name));
      WriteWord(store, static_cast<uint32_t>(global.value));
    }
  }
}

// Returns whether a script present now has another CRC than the saved one. The globals are loaded
// even so, and ids without an instance don't count as a difference.
bool CScriptManager::LoadGlobals(CScriptStateStore& store) {
  // Clears instances with id 0 as well, though the save holds nothing to refill them.
  for (const std::unique_ptr<CScriptInstance>& instance : mInstances) instance->GetGlobals().Clear();

  bool differed = false;
  // A refusing store that failed gives zeros: the lists end there.
  for (uint32_t id = ReadWord(store); id != 0 && !store.HasFailed(); id = ReadWord(store)) {
    uint32_t crc = ReadWord(store);
    CScriptInstance* instance = FindInstanceById(id);
    if (!instance || instance->GetScript()->GetCRC() == crc) continue;
    if (gTweak[TWEAK_DEBUG_MODE])
      KernelWarning("Mismatched CRCs for script: %X != %X %s", crc, instance->GetScript()->GetCRC(),
                    instance->GetScript()->GetPath());
    differed = true;
  }

  uint32_t count = ReadWord(store);
  for (uint32_t i = 0; i < count && !store.HasFailed(); ++i) {
    uint32_t id = ReadWord(store);
    uint32_t slot = ReadWord(store);
    char name[sizeof(TScriptGlobal::name)];
    store.Read(name, sizeof(name));
    name[sizeof(name) - 1] = '\0';  // a save from another machine may hold anything
    int32_t value = static_cast<int32_t>(ReadWord(store));
    CScriptInstance* instance = FindInstanceById(id);
    // Checked only after the whole record is read, so a skipped one still leaves the store at the
    // start of the next. The slot is unsigned, so this one comparison bounds it.
    if (instance && slot < SCRIPT_GLOBAL_SLOTS) instance->GetGlobals().SetSlot(static_cast<int>(slot), name, value);
  }
  return differed;
}
