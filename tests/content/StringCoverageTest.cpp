// No text the player meets reads "MISSING_": every tag the sources and scripts ask for, every
// family of numbered or named tags built from the data, every UI file's strings, the results
// screen's stars and a campaign's autosave name, in every language the game offers, each
// folder's tables laid over the core's as the game lays them.
#include "tools/support/NullUISeams.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include "battle/screen/AchievementStars.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "game/campaign/CampaignProgress.h"
#include "kernel/text/KernelLanguage.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace stringcoverage {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsMissing(const std::u16string& text) { return text.find(u"MISSING_") != std::u16string::npos; }

// Files under a folder of the data (relative to it), sorted, with one of the extensions.
std::vector<std::string> FilesUnder(const std::string& folder, std::initializer_list<const char*> extensions) {
  std::vector<std::string> found;
  if (!fs::is_directory(folder)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = Upper(entry.path().extension().string());
    for (const char* wanted : extensions) {
      if (extension == wanted) found.push_back(entry.path().generic_string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The folders with string tables of their own that the game lays over the core's: each
// campaign, each multiplayer campaign and each plug-in.
std::vector<std::string> TableFolders() {
  std::vector<std::string> folders;
  for (const char* top : {"CAMPAIGNS", "MULTIPLAYER", "TOOLS"}) {
    std::vector<std::string> here;
    for (const auto& entry : fs::directory_iterator(top)) {
      if (entry.is_directory()) here.push_back(std::string(top) + "/" + entry.path().filename().string());
    }
    std::sort(here.begin(), here.end());
    folders.insert(folders.end(), here.begin(), here.end());
  }
  return folders;
}

// The campaign and multiplayer folders (the plug-ins are no campaigns).
std::vector<std::string> CampaignFolders() {
  std::vector<std::string> folders;
  for (const std::string& folder : TableFolders()) {
    if (folder.rfind("TOOLS/", 0) != 0) folders.push_back(folder);
  }
  return folders;
}

// The folder of tables a data file belongs to ("" for the core's).
std::string TableFolderOf(const std::string& path) {
  for (const std::string& folder : TableFolders()) {
    if (path.rfind(folder + "/", 0) == 0) return folder;
  }
  return "";
}

std::vector<std::string> Languages() {
  std::vector<std::string> codes;
  CParserFile file("CORE/LANG.TXT");
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) codes.push_back(file.GetChunk(static_cast<int32_t>(i))->GetName());
  return codes;
}

std::string gLanguage;
const char* LanguageCode() { return gLanguage.c_str(); }

// The core's tables in one language, with one folder's laid over them on demand.
class CLanguageTables {
 public:
  explicit CLanguageTables(const std::string& code) {
    gLanguage = code;
    KernelSetLanguageCodeProvider(&LanguageCode);
    mStore = std::make_unique<CScopedStringStore>("DATA/TEXT");
  }
  ~CLanguageTables() {
    mStore.reset();
    KernelSetLanguageCodeProvider(nullptr);
  }
  // The folder's tables over the core's ("" for none), as a campaign or plug-in loads them.
  void Use(const std::string& folder) {
    if (folder == mFolder) return;
    gStringStore->UnloadGroup(kFolderGroup);
    if (!folder.empty()) gStringStore->LoadLanguage(folder.c_str(), kFolderGroup);
    mFolder = folder;
  }
  bool Has(const std::string& tag) { return gStringStore->HasString(tag.c_str()); }

 private:
  static constexpr uint32_t kFolderGroup = 1;
  std::unique_ptr<CScopedStringStore> mStore;
  std::string mFolder;
};

// Every string-tag literal of a text: a literal that closes right after the tag is a tag the
// code asks for; one the code goes on building (a format, "IDS_X" + ..., a lookup with a
// number after it) is the stem of a family of tags.
void ScanLiterals(const std::string& source, std::set<std::string>& tags, std::set<std::string>& stems) {
  // Comment lines only talk about tags.
  static const std::regex commentLine("^[ \\t]*//.*$", std::regex::multiline);
  const std::string text = std::regex_replace(source, commentLine, "");
  static const std::regex literal("\"(IDS_[A-Z0-9_]*)(\\\\?.)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[1];
    const std::string next = (*it)[2];
    const std::size_t start = static_cast<std::size_t>(it->position());
    const std::size_t end = start + static_cast<std::size_t>(it->length());
    const std::string before = text.substr(start >= 24 ? start - 24 : 0, start >= 24 ? 24 : start);
    const bool closed = next == "\"" || next == "\\\"";
    const bool indexed = std::regex_search(before, std::regex("Indexed\\(\\s*$"));
    const bool joined = text.compare(end, 2, " +") == 0;
    if (!closed || indexed || joined || tag.back() == '_') stems.insert(tag);
    else tags.insert(tag);
  }
}

class StringCoverage : public ::testing::Test {
 protected:
  // The sources, found before the test moves into the data folder.
  const std::string source = fs::absolute(testsupport::SourceDir()).lexically_normal().generic_string();
  testsupport::ScopedWorkingFolder folder{testsupport::SourceDir() + "/data"};
};

// The program's sources ask for tags of the core's tables, or (a campaign's name and text) of
// every campaign's; a script asks for those of its own folder laid over the core's.
TEST_F(StringCoverage, EveryTagTheSourcesAndScriptsAskForIsInEveryLanguage) {
  std::set<std::string> codeTags, stems;
  for (const std::string& path : FilesUnder(source + "/src", {".CPP", ".H"})) ScanLiterals(ReadText(path), codeTags, stems);
  ASSERT_GT(codeTags.size(), 150u);
  ASSERT_TRUE(codeTags.count("IDS_AUTOSAVE"));

  std::map<std::string, std::set<std::string>> scriptTags;  // by table folder
  for (const std::string& path : FilesUnder(".", {".BSF"})) {
    const std::string relative = path.substr(2);
    ScanLiterals(ReadText(path), scriptTags[TableFolderOf(relative)], stems);
  }

  const std::vector<std::string> languages = Languages();
  ASSERT_FALSE(languages.empty());
  for (const std::string& code : languages) {
    SCOPED_TRACE("language " + code);
    CLanguageTables tables(code);
    for (const std::string& tag : codeTags) {
      if (tables.Has(tag)) continue;
      std::vector<std::string> lacking;
      for (const std::string& campaign : CampaignFolders()) {
        tables.Use(campaign);
        if (!tables.Has(tag)) lacking.push_back(campaign);
      }
      tables.Use("");
      EXPECT_TRUE(lacking.empty()) << tag << ": not in the core's tables nor in " << lacking.front() << "'s";
    }
    for (const auto& [folder, tags] : scriptTags) {
      tables.Use(folder);
      for (const std::string& tag : tags) EXPECT_TRUE(tables.Has(tag)) << tag << " (scripts of data/" << folder << ")";
    }
  }
}

// A family's members in one folder's tables: the tags the data makes of the stem.
struct TFamily {
  const char* stem;
  // The tags to find, by table folder ("" for the core's); empty for a family the game asks
  // for only when the tag is there, or whose members come from elsewhere.
  std::function<std::map<std::string, std::vector<std::string>>()> members;
  const char* why;  // for a family with no members to check: why none
};

std::vector<std::string> Numbered(const std::string& stem, int first, int last, const std::string& after = "") {
  std::vector<std::string> tags;
  for (int n = first; n <= last; ++n) tags.push_back(stem + std::to_string(n) + after);
  return tags;
}

std::map<std::string, std::vector<std::string>> Core(std::vector<std::string> tags) { return {{"", std::move(tags)}}; }

// The names of the chunks of a data file.
std::vector<std::string> ChunkNames(const char* path) {
  std::vector<std::string> names;
  CParserFile file(path);
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) names.push_back(Upper(file.GetChunk(static_cast<int32_t>(i))->GetName()));
  return names;
}

// The squad templates' rows: each column of the header by name.
std::vector<std::map<std::string, std::string>> SquadRows() {
  std::ifstream in("DATA/SQUADS.CSV");
  std::string line;
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    if (header.empty()) {
      if (!cells.empty() && cells[0] == "Type") header = cells;
      continue;
    }
    if (cells.size() < 3) continue;
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i) row.emplace(header[i], cells[i]);
    rows.push_back(row);
  }
  return rows;
}

// The achievements of every scenario script, by the folder whose tables hold their names.
std::map<std::string, std::vector<std::string>> AchievementTags() {
  std::map<std::string, std::vector<std::string>> tags;
  static const std::regex function("FUNCTION ACHIEVEMENT_([A-Z0-9_]+)\\s*\\(");
  for (const std::string& path : FilesUnder(".", {".BSF"})) {
    const std::string text = ReadText(path);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), function); it != std::sregex_iterator(); ++it) {
      tags[TableFolderOf(path.substr(2))].push_back("IDS_ACH_" + (*it)[1].str());
    }
  }
  return tags;
}

// The squad types in the order the game numbers them (the templates' first column as met).
std::vector<std::string> SquadTypes() {
  std::vector<std::string> types;
  for (const auto& row : SquadRows()) {
    const std::string type = row.at("Type");
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  return types;
}

const std::vector<TFamily>& Families() {
  static const std::vector<TFamily> families = {
      {"IDS_ACH_", AchievementTags, nullptr},
      {"IDS_MONTH", [] { return Core(Numbered("IDS_MONTH", 0, 11)); }, nullptr},
      {"IDS_SIDETYPE", [] { return Core(Numbered("IDS_SIDETYPE", 0, 1)); }, nullptr},
      {"IDS_SCEN_TT_SIDE", [] { return Core(Numbered("IDS_SCEN_TT_SIDE", 0, 1)); }, nullptr},
      {"IDS_SIDENAME", nullptr, "a campaign's own names of its sides, the side types without them"},
      {"IDS_SQUADTYPE", [] { return Core(Numbered("IDS_SQUADTYPE", 0, static_cast<int>(SquadTypes().size()) - 1)); },
       nullptr},
      {"IDS_UNITINFO", [] { return Core(Numbered("IDS_UNITINFO", 0, static_cast<int>(SquadTypes().size()) - 1)); },
       nullptr},
      {"IDS_SQUAD_TYPE_",
       [] {
         std::vector<std::string> tags;
         for (const std::string& type : SquadTypes()) tags.push_back("IDS_SQUAD_TYPE_" + type);
         return Core(tags);
       },
       nullptr},
      {"IDS_UNITNAME",
       [] {
         std::vector<std::string> tags;
         for (const auto& row : SquadRows()) tags.push_back("IDS_UNITNAME" + row.at("ID"));
         return Core(tags);
       },
       nullptr},
      {"IDS_TERRAIN_",
       [] {
         std::vector<std::string> tags;
         for (const std::string& name : ChunkNames("DATA/TERRAIN.TXT")) tags.push_back("IDS_TERRAIN_" + name);
         return Core(tags);
       },
       nullptr},
      {"IDS_LANG_",
       [] {
         std::vector<std::string> tags;
         for (const std::string& code : Languages()) tags.push_back("IDS_LANG_" + Upper(code));
         return Core(tags);
       },
       nullptr},
      {"IDS_ARMY_",
       [] {
         std::vector<std::string> tags{"IDS_ARMY_UNKNOWN"};
         for (const std::string& name : ChunkNames("CORE/ARMYLIST.TXT")) tags.push_back("IDS_ARMY_" + name);
         return Core(tags);
       },
       nullptr},
      {"IDS_P_",
       [] {
         std::map<std::string, std::vector<std::string>> tags;
         for (const std::string& folder : TableFolders()) {
           if (folder.rfind("TOOLS/", 0) == 0 && !FilesUnder(folder, {".TXT"}).empty() &&
               fs::exists(folder + "/TEXT0.TXT")) {
             const std::string name = fs::path(folder).filename().string();
             tags[folder] = {"IDS_P_" + name, "IDS_PD_" + name};
           }
         }
         return tags;
       },
       nullptr},
      {"IDS_PD_", nullptr, "with IDS_P_"},
      {"IDS_OPT_MINIMAP", [] { return Core(Numbered("IDS_OPT_MINIMAP", 0, 2)); }, nullptr},
      {"IDS_DOWNLOAD_TYPE", [] { return Core(Numbered("IDS_DOWNLOAD_TYPE", 0, 1)); }, nullptr},
      {"IDS_WEATHER_", [] { return Core(Numbered("IDS_WEATHER_", 0, 2)); }, nullptr},
      {"IDS_SCEN_ED_ACH_TYPE_", [] { return Core(Numbered("IDS_SCEN_ED_ACH_TYPE_", 0, 11)); }, nullptr},
      {"IDS_SKIRMISH_TYPE_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_SKIRMISH_MAP_TYPE_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_SKIRMISH_MAPSIZE_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_SKIRMISH_FORCESIZE_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_SKIRMISH_FORCESELECT_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_SKIRMISH_CUSTOM_", nullptr, "numbered with the skirmish content (ContentLint)"},
      {"IDS_TERRAIN_STYLE_", nullptr, "named with the skirmish content (ContentLint)"},
      {"IDS_SCENARIO_",
       [] {
         std::map<std::string, std::vector<std::string>> tags;
         for (const std::string& campaign : CampaignFolders()) {
           for (const std::string& path : FilesUnder(campaign + "/SCENARIOS", {".BSF"})) {
             const std::string name = Upper(fs::path(path).stem().string());
             tags[campaign].push_back("IDS_SCENARIO_" + name);
             tags[campaign].push_back("IDS_SCENARIO_DESC_" + name);
           }
         }
         return tags;
       },
       nullptr},
      {"IDS_SCENARIO_DESC_", nullptr, "with IDS_SCENARIO_"},
      {"IDS_LTIP", nullptr, "counted while the tables hold them"},
      {"IDS_TIP_", nullptr, "shown only when the scenario has one"},
      {"IDS_SCENARIO_DESC_SCENARIO", nullptr, "read only when the tables hold it"},
      {"IDS_LOGIN_ERROR", nullptr, "numbered by the server's answers"},
      {"IDS_AWARD_PREFIX_", nullptr, "numbered by the server's awards"},
      {"IDS_T_", nullptr, "the editor shows the tile set's own name without one"},
      {"IDS_O_", nullptr, "the editor shows the object's own name without one"},
      {"IDS_BT_", nullptr, "the editor shows the card's own name without one"},
      {"IDS_SQUAD_TEX_", nullptr, "the editor shows the texture's own name without one"},
      {"IDS_LIGHTING_", nullptr, "the editor shows the lighting's own name without one"},
      {"IDS_FONT_", nullptr, "the editor shows the font's own name without one"},
      {"IDS_MARKER_", nullptr, "a map's own text markers, made by the editor"},
      {"IDS_AUTO_MARKER_", nullptr, "made at run time by the editor"},
      {"IDS_AUTO_ACH_", nullptr, "made at run time by the editor"},
      {"IDS_ACH_AUTO_", nullptr, "made at run time by the editor"},
      {"IDS_", nullptr, "the editor's own tags, made at run time"},
  };
  return families;
}

// Every family stem of the sources is one this test knows, and each known family's members
// are in every language: a new family must say here where its members come from.
TEST_F(StringCoverage, EveryFamilyOfTagsTheCodeBuildsHasItsMembersInEveryLanguage) {
  std::set<std::string> tags, stems;
  for (const std::string& path : FilesUnder(source + "/src", {".CPP", ".H"})) {
    ScanLiterals(ReadText(path), tags, stems);
  }
  std::set<std::string> known;
  for (const TFamily& family : Families()) known.insert(family.stem);
  for (const std::string& stem : stems) EXPECT_TRUE(known.count(stem)) << stem << ": a family this test does not know";

  for (const std::string& code : Languages()) {
    SCOPED_TRACE("language " + code);
    CLanguageTables tables(code);
    int checked = 0;
    for (const TFamily& family : Families()) {
      if (!family.members) continue;
      for (const auto& [where, members] : family.members()) {
        tables.Use(where);
        EXPECT_FALSE(members.empty()) << family.stem;
        for (const std::string& tag : members) {
          ++checked;
          EXPECT_TRUE(tables.Has(tag)) << tag << " (" << (where.empty() ? "the core" : where) << ")";
        }
      }
      tables.Use("");
    }
    EXPECT_GT(checked, 80);
  }
}

// Every UI file the game loads, the core's and each campaign's and plug-in's own, shows
// strings its tables hold.
TEST_F(StringCoverage, EveryUIFilesStringsAreInEveryLanguage) {
  std::vector<std::pair<std::string, std::string>> files;  // file, table folder
  for (const char* core : {"CORE/UI", "DATA/UI"}) {
    for (const std::string& path : FilesUnder(core, {".TXT"})) files.emplace_back(path, "");
  }
  for (const std::string& folder : TableFolders()) {
    for (const std::string& path : FilesUnder(folder + "/DATA/UI", {".TXT"})) files.emplace_back(path, folder);
    for (const std::string& path : FilesUnder(folder + "/UI", {".TXT"})) files.emplace_back(path, folder);
  }
  for (const std::string& code : Languages()) {
    SCOPED_TRACE("language " + code);
    CLanguageTables tables(code);
    int strings = 0;
    for (const auto& [path, where] : files) {
      tables.Use(where);
      CParserFile file(path.c_str());
      for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
        CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
        for (const char* key : {"STRING", "TOOLTIP"}) {
          const char* value = nullptr;
          while (chunk->GetString(key, value)) {
            ++strings;
            EXPECT_TRUE(tables.Has(value)) << path << " [" << chunk->GetName() << "] " << key << " " << value;
          }
        }
      }
    }
    EXPECT_GT(strings, 300);
  }
}

// The results screen names every star of every shipped scenario, met or not, from the tables of
// the scenario's folder.
TEST_F(StringCoverage, TheResultsScreenNamesEveryStarOfEveryScenario) {
  CNullUISetup seams;
  CUIManager manager(seams.Context());
  SetUIManager(&manager);
  CUIScript loader(manager);
  loader.LoadAll("CORE/UI");
  ASSERT_TRUE(loader.LoadFolder("DATA/UI")) << loader.GetLastError();
  static const std::regex function("FUNCTION ACHIEVEMENT_([A-Z0-9_]+)\\s*\\(");
  int stars = 0;
  for (const std::string& code : Languages()) {
    CLanguageTables tables(code);
    for (const std::string& path : FilesUnder(".", {".BSF"})) {
      const std::string text = ReadText(path);
      TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS] = {};
      uint32_t count = 0;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), function);
           it != std::sregex_iterator() && count < MAX_SCENARIO_ACHIEVEMENTS; ++it) {
        std::snprintf(slots[count].name, sizeof slots[count].name, "%s", (*it)[1].str().c_str());
        slots[count].met = count % 2 == 0;
        ++count;
      }
      if (count == 0) continue;
      SCOPED_TRACE(code + " " + path);
      tables.Use(TableFolderOf(path.substr(2)));
      ShowAchievementStars(slots, "ResultsAchStar");
      for (uint32_t i = 0; i < MAX_SCENARIO_ACHIEVEMENTS; ++i) {
        // The name stands on the star's label where the screen gives it one.
        const std::string number = std::to_string(i);
        CUIObject* named = manager.FindObject(("ResultsAchStarLabel" + number).c_str());
        if (!named) named = manager.FindObject(("ResultsAchStar" + number).c_str());
        ASSERT_NE(named, nullptr);
        CKString shown;
        named->GetText(shown);
        const std::u16string label(shown.GetText());
        if (label.empty()) continue;
        ++stars;
        EXPECT_FALSE(IsMissing(label)) << "star " << i;
      }
    }
  }
  EXPECT_GE(stars, 11);
  SetUIManager(nullptr);
}

// A won battle of a carry-over campaign leaves an autosave named from the tables: the autosave
// word, the number and the campaign's name.
TEST_F(StringCoverage, ACampaignsAutosaveIsNamedFromItsTables) {
  for (const std::string& code : Languages()) {
    CLanguageTables tables(code);
    for (const std::string& campaign : CampaignFolders()) {
      SCOPED_TRACE(code + " " + campaign);
      tables.Use(campaign);
      TCampaignWinFacts facts;
      facts.carryOver = true;
      facts.autoValue = 1;
      const TCampaignAutosave plan = CCampaignProgress::PlanAutosave(facts, false, gStringStore->GetString("IDS_AUTOSAVE"),
                                                                     gStringStore->GetString("IDS_CAMPAIGN_NAME"));
      ASSERT_TRUE(plan.write);
      EXPECT_FALSE(IsMissing(plan.name)) << std::string(plan.name.begin(), plan.name.end());
      EXPECT_NE(plan.name.find(gStringStore->GetString("IDS_CAMPAIGN_NAME")), std::u16string::npos);
    }
  }
}

}  // namespace stringcoverage
