// The skirmish and card content of data/ hangs together: every string tag the skirmish screen,
// the card screens and the armies name is in the string tables, the map types and custom
// options the strings offer are the builder's, and every script of the content compiles with
// the companions the engine requires of its orders.
#include "content/SkirmishField.h"
#include "support/TestPaths.h"

#include "data/StringStore.h"
#include "script/CScript.h"
#include "world/content/TileSets.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

using contenttest::CSkirmishField;

// The plain tags a text names: formats ("IDS_MONTH%d") and tags read with a number after them
// are checked by the test with their numbers.
std::set<std::string> TagsIn(const std::string& text) {
  std::set<std::string> tags;
  static const std::regex tag("IDS_[A-Z0-9_]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::size_t end = static_cast<std::size_t>(it->position() + it->length());
    if (end < text.size() && text[end] == '%') continue;
    tags.insert(it->str());
  }
  return tags;
}

bool Has(const std::string& tag) { return gStringStore && gStringStore->HasString(tag.c_str()); }

TEST(ContentLint, EveryTagTheSkirmishAndCardScreensAndTheArmiesNameIsInTheStringTables) {
  CSkirmishField field;
  std::set<std::string> tags;
  const std::string source = testsupport::SourceDir();
  for (const char* file : {"data/CORE/UI/SKIRMISH.TXT", "data/CORE/UI/SKIRMISHCAMPAIGN.TXT", "data/CORE/UI/CARDS.TXT",
                           "data/DATA/UI/CANCELBONUS.TXT", "data/CORE/SCENARIOS/SKIRMISH.BSF",
                           "data/CORE/BONUS/BARRAGE.BSF", "data/CORE/BONUS/RESUPPLY.BSF",
                           "src/game/skirmish/SkirmishScreen.cpp", "src/game/cards/BonusControl.cpp",
                           "src/battle/screen/BattlePanels.cpp"}) {
    const std::string text = testsupport::ReadFileBytes(source + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
    for (const std::string& tag : TagsIn(text)) tags.insert(tag);
  }
  // A campaign's own name comes from its own tables; the side types are read by index.
  tags.erase("IDS_CAMPAIGN_NAME");
  tags.erase("IDS_SIDETYPE");
  auto numbered = [&tags](const std::string& stem, int first, int last) {
    for (int n = first; n <= last; ++n) tags.insert(stem + std::to_string(n));
  };
  numbered("IDS_SIDETYPE", 0, 1);
  numbered("IDS_MONTH", 0, 11);
  numbered("IDS_SKIRMISH_MAPSIZE_", 0, 4);
  numbered("IDS_SKIRMISH_FORCESIZE_", 0, 4);
  numbered("IDS_SKIRMISH_FORCESELECT_", 0, 2);
  numbered("IDS_SKIRMISH_TYPE_", 0, 2);
  // The briefing's texts, by the briefing screen's objects.
  tags.insert("IDS_SKIRMISH_BRIEFING_BriefingTitle");
  tags.insert("IDS_SKIRMISH_BRIEFING_BriefingText");
  for (std::uint32_t style = 2; style < gTileSets->GetStyleCount(); ++style)
    tags.insert(std::string("IDS_TERRAIN_STYLE_") + gTileSets->GetStyleName(style));
  const CSkirmishInfo& info = CSkirmishField::Info();
  for (std::int32_t army = 0; army < info.GetArmyCount(); ++army) tags.insert(info.GetArmy(army).textTag);
  for (const std::string& tag : tags) EXPECT_TRUE(Has(tag)) << tag;

  // The map types the screen steps through are the builder's three, and each custom option it
  // offers has its text.
  std::set<int> types;
  for (int type = 0; type < 256; ++type)
    if (Has("IDS_SKIRMISH_MAP_TYPE_" + std::to_string(type))) types.insert(type);
  EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
  const int customs[] = {2, 2, 0};
  for (int type = 0; type < 3; ++type) {
    const std::string stem = "IDS_SKIRMISH_CUSTOM_" + std::to_string(type) + "_";
    EXPECT_EQ(Has(stem + "DESC"), customs[type] > 0) << type;
    for (int option = 0; option < customs[type]; ++option) EXPECT_TRUE(Has(stem + std::to_string(option))) << stem;
    EXPECT_FALSE(Has(stem + std::to_string(customs[type]))) << stem;
  }
}

TEST(ContentLint, EveryScriptOfTheContentCompilesWithTheHooksItsOrdersNeed) {
  CSkirmishField field;
  for (const char* path : {"TOOLS/QUARV_RANDOMMAP/UI/QUARV_RANDOMMAP.BSF", "CORE/SCENARIOS/SKIRMISH.BSF",
                           "CORE/BONUS/BARRAGE.BSF", "CORE/BONUS/RESUPPLY.BSF"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<CCScript> script;
    ASSERT_NO_THROW(script = CCScript::Load(path, field.Battle().GetBuiltinHandler(), nullptr, nullptr, nullptr));
    ASSERT_NE(script, nullptr);
    std::set<std::string> names;
    for (std::int32_t f = 0; f < script->GetFunctionCount(); ++f) names.insert(script->GetFunction(f).name);
    for (const std::string& name : names) {
      for (const char* prefix : {"BONUS_", "BONUSICON_"}) {
        if (name.rfind(prefix, 0) != 0) continue;
        EXPECT_TRUE(names.count("CHECK_" + name)) << name;
        if (name.rfind("BONUS_", 0) == 0) {
          EXPECT_TRUE(names.count("UIBUTTON_" + name)) << name;
        }
      }
    }
  }
}

}  // namespace
