#pragma once
// CScriptManager: every compiled script by its full path, and every instance made from them.
// A file is compiled once, however many instances use it (every unit using one unit script
// shares one CCScript); each instance has its own id and its own 64 globals.
//
// Ids are chosen by the callers. The battle's own scripts use fixed ones:
//   CORE.BSF 0xC04E0000, AI/AI.BSF 0xA1000000, HELPERS.BSF 0xA2000000, the scenario script
//   0x5CE00000, CAMPAIGN.BSF 0xCA470000, the random-map screen 0xA3000000, bonus script n
//   of side s 0xB0400000 + (s << 13) + n, map-object script n 0x0B6EC700 + n.
// Unit and UI-object scripts pass their owners' ids. Id 0 is allowed: it is never tested for
// duplicates and its globals are never saved.
//
// Main thread only.

#include "kernel/containers/KernelArray.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <cstdint>
#include <memory>

class CCampaignAccess;
class CScriptStateStore;

inline constexpr uint32_t SCRIPT_ID_CORE = 0xC04E0000;
inline constexpr uint32_t SCRIPT_ID_AI = 0xA1000000;
inline constexpr uint32_t SCRIPT_ID_HELPERS = 0xA2000000;
inline constexpr uint32_t SCRIPT_ID_SCENARIO = 0x5CE00000;
inline constexpr uint32_t SCRIPT_ID_CAMPAIGN = 0xCA470000;
inline constexpr uint32_t SCRIPT_ID_RANDOM_MAP = 0xA3000000;
inline constexpr uint32_t ScriptIdBonus(uint32_t side, uint32_t n) { return 0xB0400000u + (side << 13) + n; }
inline constexpr uint32_t ScriptIdMapObject(uint32_t n) { return 0x0B6EC700u + n; }

class CScriptManager {
 public:
  CScriptManager();
  // Deletes every compiled script, and any instance an owner has not removed.
  ~CScriptManager();
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // A new instance of the script at `path`, compiled on the first use of its full path (the
  // campaign archive, when given, is searched first; see CCScript::Load). `presetGlobals` (a
  // list ended by an empty name, or null) are set in order. Null, with nothing reported, when
  // the file is not found. A duplicate non-zero id is a warning; both instances live.
  CScriptInstance* AddScript(uint32_t id, const char* path, CScriptFunctionHandler* systemHandler,
                             const TScriptGlobal* presetGlobals = nullptr, CCampaignAccess* archive = nullptr,
                             const char* contentFolder = nullptr, const char* const* extraFiles = nullptr);

  // The first instance with the id, or null.
  CScriptInstance* FindInstanceById(uint32_t id) const;
  // The first instance of the script whose file name (without folder and extension) equals
  // `fileName` without regard to case, or null.
  CScriptInstance* FindInstanceByName(const char* fileName) const;
  // Takes the instance out of the list and deletes it; its compiled script stays.
  void RemoveInstance(CScriptInstance* instance);
  // Deletes every compiled script that no instance uses.
  void PurgeUnusedScripts();

  // Globals of a script by its file name. Get gives 0 when the script or the global is absent
  // and never creates one; Set changes only a global that exists.
  bool CheckScriptGlobal(const char* scriptName, const char* globalName) const;
  int32_t GetScriptGlobal(const char* scriptName, const char* globalName) const;
  bool SetScriptGlobal(const char* scriptName, const char* globalName, int32_t value);

  // The globals block of a battle save: every instance with an id other than 0.
  void SaveGlobals(CScriptStateStore& store) const;
  // Empties every instance's globals and restores the saved ones into their slots. True when
  // a script's checksum differs from the one saved (the file was edited since); the caller
  // decides what that means.
  bool LoadGlobals(CScriptStateStore& store);

  uint32_t GetScriptCount() const { return mScripts.mArrayCount; }
  uint32_t GetInstanceCount() const { return mInstances.mArrayCount; }
  CScriptInstance* GetInstance(uint32_t index) const { return mInstances[index].get(); }

 private:
  struct TScriptRecord {
    char fullPath[SCRIPT_PATH_MAX];
    char fileName[SCRIPT_PATH_MAX];  // without folder and extension
    std::unique_ptr<CCScript> script;
  };

  const TScriptRecord* FindRecord(const CCScript* script) const;

  CKArray<TScriptRecord> mScripts{0, 32};
  CKArray<std::unique_ptr<CScriptInstance>> mInstances{0, 32};
};
