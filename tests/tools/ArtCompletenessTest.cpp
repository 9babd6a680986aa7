// Every art file that data/ or the game's code asks for by name is in data/: the animations the
// rules scripts play (AddVizSpotAnim, ShowEffectMarker) and the map pin, the order icons the
// unit scripts set, each squad's icon and slot, each side's icon and head, the particle pages
// of the core effects file, and every literal texture or model path of the code (the battle
// screen's textures and the meshes its set-up requires among them).
#include "kernel/files/KernelFileSystem.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "tools/ArtDataFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using artdata::ListDataFiles;
using artdata::ReadDataFile;

// The first capture of every match of `pattern` in `text`, skipping lines that are comments.
std::set<std::string> Captures(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "//") == 0) continue;
    for (std::sregex_iterator m(line.begin(), line.end(), pattern), end; m != end; ++m) found.insert((*m)[1].str());
  }
  return found;
}

std::string AllScripts() {
  std::string text;
  for (const std::string& script : ListDataFiles({".BSF"})) text += ReadDataFile(script) + "\n";
  return text;
}

// The section names of a data file: its "[NAME]" lines.
std::vector<std::string> Sections(const std::string& relative) {
  std::vector<std::string> names;
  for (const std::string& name : Captures(ReadDataFile(relative), std::regex(R"(^\s*\[([A-Za-z0-9_]+)\])"))) names.push_back(name);
  return names;
}

struct TAsked {
  std::string by;    // who asks for it
  std::string file;  // relative to data/
};

// A battle animation is a model of CORE/ANIM, its file name perhaps beginning with "$".
std::string AnimationFile(const std::string& name) {
  const std::string plain = "CORE/ANIM/" + name + ".S3F";
  return KernelFileExists(plain.c_str()) ? plain : "CORE/ANIM/$" + name + ".S3F";
}

std::vector<TAsked> EveryAskedFile() {
  std::vector<TAsked> asked;
  const std::string scripts = AllScripts();
  for (const std::string& name : Captures(scripts, std::regex(R"(AddVizSpotAnim\s*\([^"]*"([^"]+)\")"))) {
    asked.push_back({"AddVizSpotAnim", AnimationFile(name)});
  }
  for (const std::string& name : Captures(scripts, std::regex(R"(ShowEffectMarker\s*\([^"]*"([^"]+)\")"))) {
    asked.push_back({"ShowEffectMarker", AnimationFile(name)});
  }
  asked.push_back({"the map pin", AnimationFile("MAPPIN_MARKER")});
  for (const std::string& name : Captures(scripts, std::regex(R"re(SetUITexture\s*\(\s*"(ORDER_[A-Z_]+)")re"))) {
    asked.push_back({"SetUITexture", "DATA/UI/TEXTURES/" + name + ".TGA"});
  }
  for (const std::string& icon : artdata::SquadColumn("IconID")) {
    asked.push_back({"IconID", "DATA/UI/TEXTURES/ICONS/" + icon + ".TGA"});
    asked.push_back({"IconID", "DATA/UI/TEXTURES/ICONS/" + icon + "_SLOT.TGA"});
  }
  const std::vector<std::string> sides = Sections("DATA/SIDES.TXT");
  for (std::size_t id = 0; id < sides.size(); ++id) {
    asked.push_back({"the side icons", "DATA/UI/TEXTURES/SIDEICON" + std::to_string(id) + ".TGA"});
    asked.push_back({"GetHeadImage", "DATA/UI/TEXTURES/HEAD_" + sides[id] + ".TGA"});
  }
  for (int sheet = 0; sheet < 3; ++sheet) {
    asked.push_back({"the unit icon sheets", "DATA/UI/TEXTURES/UNITICONS" + std::to_string(sheet) + ".TGA"});
  }
  for (const std::string& page : Captures(ReadDataFile("CORE/EXPLOSIONS.FXF"), std::regex(R"(^TEX[01]\s+(\S+))"))) {
    asked.push_back({"CORE/EXPLOSIONS.FXF", page});
  }
  // Literal paths of the code; patterns with a "%" are built at run time and checked above.
  const std::regex literal(R"re("((?:DATA|CORE)/[A-Za-z0-9_/]+\.(?:TGA|DDS|S3F))")re", std::regex::icase);
  // Names the interface looks up in its texture folder.
  const std::regex inTextures(R"re(FindTexture\((?:"DATA/UI/TEXTURES"|UI_TEXTURE_FOLDER), "([A-Z_0-9]+\.TGA)")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::SourceDir() + "/src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    const std::string by = std::filesystem::relative(entry.path(), testsupport::SourceDir()).generic_string();
    for (const std::string& path : Captures(text.str(), literal)) asked.push_back({by, path});
    for (const std::string& name : Captures(text.str(), inTextures)) asked.push_back({by, "DATA/UI/TEXTURES/" + name});
  }
  return asked;
}

TEST(ArtCompleteness, EveryNameThatDataOrTheCodeAsksForIsInData) {
  testsupport::ScopedWorkingFolder inData(artdata::DataRoot().string());
  const std::vector<TAsked> asked = EveryAskedFile();
  // The table is not empty by accident: the scripts, squads, sides and code each gave names.
  std::set<std::string> askers;
  for (const TAsked& a : asked) askers.insert(a.by);
  for (const char* by : {"AddVizSpotAnim", "ShowEffectMarker", "SetUITexture", "IconID", "GetHeadImage",
                         "CORE/EXPLOSIONS.FXF", "src/battle/BattleDisplay.cpp", "src/battle/setup/BattleSetup.cpp",
                         "src/ui/widgets/UIButton.cpp"}) {
    EXPECT_TRUE(askers.count(by)) << "nothing asked for by " << by;
  }
  EXPECT_GE(asked.size(), 75u);
  for (const TAsked& a : asked) EXPECT_TRUE(KernelFileExists(a.file.c_str())) << a.by << " asks for " << a.file;
}

}  // namespace
