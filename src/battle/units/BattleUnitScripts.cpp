// Where the scripts of bonus cards and units come from, a unit's squad texture and its flat
// pictures. Every name that reaches a path here is first made one plain file name: bonus
// names come from scripts and saved maps, texture names from scripts and saved states.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUnitScriptFolder = "DATA/BATTLE/SCRIPTS";
constexpr const char* kDefaultUnitScript = "$DEFAULT";
constexpr const char* kUnitTextureFolder = "DATA/BATTLE/UNITTEXTURES";
constexpr const char* kUnit2DFolder = "DATA/BATTLE/UNITS_2D";
constexpr std::uint32_t kMaxAvailableBonuses = 48;
constexpr std::size_t kBonusNameMax = 63;

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

// One path component of [A-Za-z0-9_.-], neither "." nor "..", shorter than `size`.
bool IsPlainFileName(const std::string& name, std::size_t size) {
  if (name.empty() || name.size() >= size || name == "." || name == "..") return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool EndsWith(const std::string& text, const char* tail) {
  std::size_t n = std::strlen(tail);
  return text.size() >= n && KernelStricmp(text.c_str() + text.size() - n, tail) == 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A folder below the unit texture folder (or that folder), given as plain components.
bool IsUnitTextureFolder(const std::string& folder) {
  std::string upper = Upper(folder);
  std::size_t rootLength = std::strlen(kUnitTextureFolder);
  if (upper.compare(0, rootLength, kUnitTextureFolder) != 0) return false;
  if (upper.size() == rootLength) return true;
  if (upper[rootLength] != '/') return false;
  std::size_t start = rootLength + 1;
  while (start <= upper.size()) {
    std::size_t end = upper.find('/', start);
    if (end == std::string::npos) end = upper.size();
    if (!IsPlainFileName(upper.substr(start, end - start), KERNEL_MAX_PATH)) return false;
    start = end + 1;
  }
  return true;
}

// The bonus files of the campaign's BONUS folder, then of the core's, without repeats.
std::vector<std::string> AvailableBonuses(const std::string& campaign) {
  std::vector<std::string> names;
  auto list = [&](const std::string& pattern) {
    auto found = FindFilesInDir(pattern.c_str(), true);
    if (!found) return;
    for (const KernelFindData& entry : *found) {
      if (names.size() >= kMaxAvailableBonuses) return;
      std::string name = Upper(entry.fileName);
      // A name the map's bonus slots cannot hold still takes its place in the list.
      if (name.size() > kBonusNameMax) name = "*Filename too long*";
      else if (!IsPlainFileName(name, kBonusNameMax + 1)) continue;
      bool seen = false;
      for (const std::string& known : names) seen = seen || known == name;
      if (!seen || name == "*Filename too long*") names.push_back(name);
    }
  };
  if (!campaign.empty()) list(campaign + "/BONUS/*.BSF");
  list("CORE/BONUS/*.BSF");
  return names;
}

}  // namespace

// A message line for the battle's log.
void CBattleDisplay::LogMessage(const char* format, ...) {
  char line[MAX_BATTLE_MESSAGE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  KernelDebugPrint("%s", line);
  AddLogRow(mScriptLogList.c_str(), line);
}

void CBattleDisplay::AddLogRow(const char* scriptList, const char* line) {
  const char* list = !mLogListName.empty() ? mLogListName.c_str() : scriptList;
  if (!list || !list[0]) return;
  UI().AddLogLine(list, line);
  // A line that asks for attention opens the log, for the developer only.
  if (line[0] == '*' && gTweak[TWEAK_DEBUG_MODE]) UI().ShowObject(list, true, false);
}

// Bonus cards -----------------------------------------------------------------------------------

// Gives the side the bonus card's script (campaign copy first) and runs its STARTTURN_ FUNCTIONs;
// false when the side has 16 already or the card does not exist.
bool CBattleDisplay::AddBonus(std::int32_t side, const char* bonusName) {
  if (!mMap || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || !bonusName) return false;
  std::uint32_t s = static_cast<std::uint32_t>(side);
  if (mMap->mBonusCount[s] >= MAX_BONUS_NAMES || mBonusScriptCount[s] >= MAX_BONUS_SCRIPTS) return false;
  std::string name = Upper(bonusName);
  // "<name>.BSF" must fit the map's 64-byte bonus name.
  if (!IsPlainFileName(name, kBonusNameMax - 3)) {
    KernelWarning("AddBonus: \"%s\" is not a bonus name", bonusName);
    return false;
  }
  std::string campaign = GetCampaignFolder();
  std::string path;
  if (!campaign.empty() && KernelFileExists((campaign + "/BONUS/" + name + ".BSF").c_str())) {
    path = campaign + "/BONUS/" + name + ".BSF";
  } else if (KernelFileExists(("CORE/BONUS/" + name + ".BSF").c_str())) {
    path = "CORE/BONUS/" + name + ".BSF";
  } else {
    return false;
  }
  std::uint32_t n = mBonusScriptCount[s];
  CScriptInstance* script = mScripts.AddScript(ScriptIdBonus(s, n), path.c_str(), mBuiltins.get(), nullptr, nullptr,
                                               campaign.empty() ? nullptr : campaign.c_str());
  if (!script) return false;
  mBonusScripts[s][n] = script;
  mBonusScriptCount[s] = n + 1;
  std::snprintf(mMap->mBonusNames[s][mMap->mBonusCount[s]], sizeof mMap->mBonusNames[s][0], "%s.BSF", name.c_str());
  ++mMap->mBonusCount[s];

  const TScriptNamedValue values[] = {{"SIDE", side}, {"MODE", Game().GetGameMode()}, {"", 0}};
  const CCScript& compiled = *script->GetScript();
  for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
    const char* function = compiled.GetFunction(f).name;
    if (KernelHasPrefix(function, "STARTTURN_")) script->CallFunctionNamedAt(f, values);
  }
  return true;
}

// Releases every bonus script of both sides.
void CBattleDisplay::ReleaseBonusScripts() {
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    for (std::uint32_t i = 0; i < MAX_BONUS_SCRIPTS; ++i) {
      if (mBonusScripts[side][i]) mScripts.RemoveInstance(mBonusScripts[side][i]);
      mBonusScripts[side][i] = nullptr;
    }
    mBonusScriptCount[side] = 0;
  }
}

// The bonus cards the scenario editor offers: the campaign's, then the core's, each name once, at
// most 48; filled at set-up.
void CBattleDisplay::FillScenEdBonusList() { mScenEdBonusNames = AvailableBonuses(GetCampaignFolder()); }

// Loads the bonus scripts the map names for both sides again, dropping (with a message) names no
// bonus file has.
void CBattleDisplay::LoadBonus() {
  if (!mMap) return;
  std::string campaign = GetCampaignFolder();
  std::vector<std::string> available = AvailableBonuses(campaign);
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < mMap->mBonusCount[side] && i < MAX_BONUS_NAMES; ++i) {
      char* name = mMap->mBonusNames[side][i];
      name[sizeof mMap->mBonusNames[side][i] - 1] = '\0';
      bool known = false;
      for (const std::string& file : available) known = known || KernelStricmp(file.c_str(), name) == 0;
      if (!known) {
        LogMessage("**WARNING:  Could not find BONUS %s", name);
        continue;
      }
      if (kept != i) std::memcpy(mMap->mBonusNames[side][kept], name, sizeof mMap->mBonusNames[side][kept]);
      ++kept;
    }
    for (std::uint32_t i = kept; i < MAX_BONUS_NAMES; ++i) std::memset(mMap->mBonusNames[side][i], 0, sizeof mMap->mBonusNames[side][i]);
    mMap->mBonusCount[side] = kept;
  }

  ReleaseBonusScripts();
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    for (std::uint32_t n = 0; n < mMap->mBonusCount[side]; ++n) {
      std::string name = mMap->mBonusNames[side][n];
      std::string path = campaign.empty() ? std::string() : campaign + "/BONUS/" + name;
      if (path.empty() || !KernelFileExists(path.c_str())) path = "CORE/BONUS/" + name;
      mBonusScripts[side][n] = mScripts.AddScript(ScriptIdBonus(side, n), path.c_str(), mBuiltins.get(), nullptr,
                                                  nullptr, campaign.empty() ? nullptr : campaign.c_str());
    }
    mBonusScriptCount[side] = mMap->mBonusCount[side];
  }
}

// Unit scripts and pictures ---------------------------------------------------------------------

// The unit's script, found for its template in the campaign, then the core folder, then the
// campaign's and the core $DEFAULT.BSF; none of them is a fatal report.
CScriptInstance* CBattleDisplay::LoadUnitScripts(CUnit& unit) {
  KASSERT(gSideArena != nullptr);
  if (!(unit.mSquadTemplate < gSideArena->mNumSquadTemplates)) {
    KernelFatalError("squadIndex < mNumSquadTemplates", __FILE__, __LINE__);
  }
  std::string campaign = GetCampaignFolder();
  std::string name = gSideArena->GetSquadTemplateName(unit.mSquadTemplate);
  std::vector<std::string> paths;
  if (!campaign.empty()) paths.push_back(campaign + "/" + kUnitScriptFolder + "/" + name + ".BSF");
  paths.push_back(std::string(kUnitScriptFolder) + "/" + name + ".BSF");
  if (!campaign.empty()) paths.push_back(campaign + "/" + kUnitScriptFolder + "/" + kDefaultUnitScript + ".BSF");
  paths.push_back(std::string(kUnitScriptFolder) + "/" + kDefaultUnitScript + ".BSF");
  for (const std::string& path : paths) {
    CScriptInstance* script = mScripts.AddScript(unit.mScriptId, path.c_str(), mBuiltins.get(), nullptr, nullptr,
                                                 campaign.empty() ? nullptr : campaign.c_str());
    if (script) {
      unit.mScript = script;
      return script;
    }
  }
  KernelFatalErrorF("Failed to find any script files for unit %s", name.c_str());
}

// The squad texture `fileName` for every man of the unit, from `folder` (null: the unit texture
// folder). A name that is not one plain file name is refused: the unit's texture then becomes none.
void CBattleDisplay::SetUnitTexture(CUnit& unit, const char* fileName, const char* folder) {
  std::string name = Upper(fileName ? fileName : "");
  if (name.size() < 4 || name[name.size() - 4] != '.') name += ".TGA";
  std::uint32_t texture = 0;
  unit.mTextureName[0] = '\0';
  if (!IsPlainFileName(name, UNIT_TEXTURE_NAME_SIZE) || !(EndsWith(name, ".TGA") || EndsWith(name, ".DDS"))) {
    KernelWarning("SetUnitTexture: \"%s\" is not a texture file name", fileName ? fileName : "");
  } else {
    std::string from = folder && *folder ? folder : kUnitTextureFolder;
    if (!IsUnitTextureFolder(from)) {
      KernelWarning("SetUnitTexture: \"%s\" is not a unit texture folder", from.c_str());
      from = kUnitTextureFolder;
    }
    std::string found;
    texture = FindBattleTexture(from.c_str(), name.c_str(), &found);
    if (texture) std::snprintf(unit.mTextureName, sizeof unit.mTextureName, "%s", found.c_str());
  }
  Presenter().SetUnitTexture(unit.GetId(), texture);
}

// A texture of `folder`, the campaign's copy first, .TGA before .DDS; 0 when none. The file name
// found goes to `foundName` when given.
std::uint32_t CBattleDisplay::FindBattleTexture(const char* folder, const char* name, std::string* foundName) {
  std::string campaign = GetCampaignFolder();
  std::vector<std::string> names = {name};
  if (EndsWith(name, ".TGA")) names.push_back(std::string(name, std::strlen(name) - 4) + ".DDS");
  std::vector<std::string> folders;
  if (!campaign.empty()) folders.push_back(campaign + "/" + folder);
  folders.push_back(folder);
  for (const std::string& from : folders) {
    for (const std::string& file : names) {
      std::uint32_t texture = Assets().LoadTexture((from + "/" + file).c_str());
      if (!texture) continue;
      if (foundName) *foundName = file;
      return texture;
    }
  }
  return 0;
}

// The unit's has-turret byte from its template's model frames, read without a device: how its men
// turn to fire is the same with or without a window, whatever the USE2D setting.
void CBattleDisplay::SetUnitTurret(CUnit& unit) {
  KASSERT(gSideArena != nullptr);
  const CSquadTemplate& squad = gSideArena->GetSquadTemplate(unit.mSquadTemplate);
  unit.mHasTurret = SquadAppearance().GetTurrets(unit.mSquadTemplate, squad.mAssetName) != ESquadTurrets::None;
}

// The flat pictures of the unit's template and their description (shipped data: a broken
// description is fatal).
void CBattleDisplay::LoadUnitTextures2D(const CUnit& unit, TUnitPictures2D& record) {
  KASSERT(gSideArena != nullptr);
  CSquadTemplate& squad = gSideArena->GetSquadTemplate(unit.mSquadTemplate);
  std::string model = squad.mAssetName;
  record.base = FindBattleTexture(kUnit2DFolder, (model + ".TGA").c_str());
  if (!record.base) return;
  record.destroyed = FindBattleTexture(kUnit2DFolder, (model + "_D.TGA").c_str());
  if (!record.destroyed) {
    KernelWarning("Missing _D death texture %s", model.c_str());
    record.destroyed = record.base;
  }
  record.turret = FindBattleTexture(kUnit2DFolder, (model + "_turret.TGA").c_str());
  record.turretDestroyed = FindBattleTexture(kUnit2DFolder, (model + "_turret_D.TGA").c_str());
  if (record.turret && !record.turretDestroyed) {
    KernelWarning("Missing turret _D texture %s", model.c_str());
    record.turretDestroyed = record.turret;
  }

  std::string campaign = GetCampaignFolder();
  std::string path = campaign.empty() ? std::string() : campaign + "/" + kUnit2DFolder + "/" + model + "_2D.TXT";
  if (path.empty() || !KernelFileExists(path.c_str())) path = std::string(kUnit2DFolder) + "/" + model + "_2D.TXT";
  CParserFile file(path.c_str(), false, false);
  if (!file.WasFound()) KernelFatalErrorF("Missing _2D.TXT file for 2D unit.  %s", path.c_str());
  ReadUnitPictures2D(file, path.c_str(), record.turret != 0, record);
  squad.mPictures2DLoaded = true;
}
