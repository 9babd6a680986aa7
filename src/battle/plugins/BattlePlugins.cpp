// Plug-ins: folders of UI files with a script, found in the tools folder when a battle is set
// up. Each hangs its root object under the battle's "$PLUGINS$" root and takes part in the
// battle's hook chains; PLUGIN_INIT runs once and must set the plug-in's global PLUGIN_INIT.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleUI.h"
#include "data/StringStore.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kPluginTextureFallback = "DATA/UI/TEXTURES";

std::u16string PluginText(const char* format, const char* name, std::size_t most) {
  if (!gStringStore) return {};
  char tag[STRING_STORE_MAX_TAG + 1];
  std::snprintf(tag, sizeof tag, format, name);
  std::u16string text = gStringStore->GetString(tag);
  if (text.size() > most) text.resize(most);
  return text;
}

}  // namespace

// Scans the folder for plug-in folders (sorted) and loads each: its texts, its UI files, its root
// object under "$PLUGINS$", and its PLUGIN_INIT, which must set the script global PLUGIN_INIT (a
// fatal report otherwise).
void CBattleDisplay::LoadPlugins(const char* folder) {
  CUIManager* manager = GetUIManager();
  CUIObject* pluginRoot = manager ? manager->FindObject(BATTLE_PLUGIN_ROOT_NAME) : nullptr;
  if (!pluginRoot) {
    KernelWarning("Failed to find %s", BATTLE_PLUGIN_ROOT_NAME);
    return;
  }
  std::string pattern = std::string(folder) + "/*.*";
  std::unique_ptr<CKArray<KernelFindData>> listing = FindFilesInDir(pattern.c_str(), false);
  if (gStringStore) gStringStore->UnloadGroup(PLUGIN_STRING_GROUP);

  for (std::uint32_t i = 0; listing && i < listing->mArrayCount; ++i) {
    const KernelFindData& entry = (*listing)[i];
    if (!(entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) || entry.fileName[0] == '.') continue;
    const char* name = entry.fileName;
    // A name no UI object can carry is turned away before any of its files is loaded.
    if (std::strlen(name) > MAX_PLUGIN_NAME) {
      KernelDebugPrint("PLUGIN: PLUGIN NOT LOADED\nPLUGIN: folder name [%s] is too long, max %d characters", name,
                       static_cast<int>(MAX_PLUGIN_NAME));
      continue;
    }
    std::string path = std::string(folder) + "/" + name;
    TBattlePlugin plugin;
    plugin.folder = name;
    if (gStringStore) gStringStore->LoadLanguage(path.c_str(), PLUGIN_STRING_GROUP);

    Assets().SetTextureFallbackFolder(kPluginTextureFallback);
    Assets().PushTextureFolder((path + "/UI/TEXTURES").c_str());
    CUIScript(*manager).LoadFolder((path + "/UI").c_str());
    Assets().PopTextureFolder();
    Assets().SetTextureFallbackFolder(nullptr);

    CUIObject* root = manager->FindObject(name);
    if (!root) {
      KernelDebugPrint("PLUGIN: PLUGIN NOT LOADED\nPLUGIN: could not find root object: %s", name);
      continue;
    }
    // Only a plug-in has a title: a tool folder without a screen (the random-map script's) is
    // asked for no strings, which DebugMode would report as missing.
    plugin.title = PluginText("IDS_P_%s", name, MAX_PLUGIN_TITLE);
    plugin.description = PluginText("IDS_PD_%s", name, MAX_PLUGIN_DESCRIPTION);
    // The plug-in's screen becomes a child of "$PLUGINS$", which owns it from now on.
    if (manager->FindScreenRecord(root->GetId())) {
      root = manager->TakeScreenRoot(root->GetId()).release();
    } else if (CUIObject* parent = root->GetParent()) {
      parent->RemoveChild(root);
    }
    pluginRoot->AddChild(root);
    plugin.root = root;
    plugin.script = root->GetScript();
    if (!plugin.script) {
      KernelDebugPrint("PLUGIN: PLUGIN NOT LOADED\nPLUGIN: root object has no script: %s", name);
      delete root;
      continue;
    }

    mInPluginCall = 1;
    CallScriptFunction("PLUGIN_INIT", plugin.script, nullptr);
    mInPluginCall = 0;
    if (plugin.script->GetGlobals().GetGlobal("PLUGIN_INIT") == 0) {
      KernelFatalErrorF("Failed to set the PLUGIN_INIT global in %s:", path.c_str());
    }
    mPlugins.push_back(std::move(plugin));
    if (mEditorMode) UI().ShowScreen(BATTLE_PLUGIN_ROOT_NAME);
  }
}

void CBattleDisplay::ReadPluginChunk(CParserChunk& chunk) { SaveGame().TakeMapPluginChunk(chunk); }

// The editor's map click offered to the plug-ins in their order: PLUGIN_CLICK with TILEX, TILEY and
// MODIFIER; true when one answers non-zero (the others then never hear it). Nothing outside the
// editor.
bool CBattleDisplay::PluginClick(std::int32_t tileX, std::int32_t tileY, std::int32_t modifier) {
  if (!mEditorMode) return false;
  const TScriptNamedValue values[] = {{"TILEX", tileX}, {"TILEY", tileY}, {"MODIFIER", modifier}, {"", 0}};
  for (const TBattlePlugin& plugin : mPlugins) {
    if (!plugin.script) continue;
    mInPluginCall = 1;
    const std::int32_t taken = CallScriptFunction("PLUGIN_CLICK", plugin.script, values);
    mInPluginCall = 0;
    if (taken != 0) return true;
  }
  return false;
}

// Closes the plug-in whose script is `script`: its UI is hidden and its script hears no more calls.
// Nothing for a script no plug-in runs, or none.
void CBattleDisplay::ClosePlugin(const CScriptInstance* script) {
  if (!script) return;
  for (TBattlePlugin& plugin : mPlugins) {
    if (plugin.script != script) continue;
    plugin.active = false;
    // The hook chains and CallPluginFunction walk only plug-ins that still have a script.
    plugin.script = nullptr;
    if (plugin.root) plugin.root->SetVisible(false, true);
  }
}

// Lets every plug-in go: their UI and scripts are deleted and their texts unloaded.
void CBattleDisplay::ReleasePlugins() {
  CUIManager* manager = GetUIManager();
  CUIObject* pluginRoot = manager ? manager->FindObject(BATTLE_PLUGIN_ROOT_NAME) : nullptr;
  for (const TBattlePlugin& plugin : mPlugins) {
    // Deleting the root takes it out of "$PLUGINS$" and lets its script go.
    if (plugin.root && (plugin.held || (pluginRoot && plugin.root->GetParent() == pluginRoot))) delete plugin.root;
  }
  mPlugins.clear();
  if (gStringStore) gStringStore->UnloadGroup(PLUGIN_STRING_GROUP);
}
