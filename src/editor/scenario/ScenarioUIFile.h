#pragma once
// The UI file that a scenario's title screen is made of ("SCENUI_<NAME>.TXT"): the title box
// bounces in, then each description line's box moves to its place in turn.
#include <cstdint>
#include <string>

// The description lines a scenario's title screen may have.
inline constexpr std::int32_t SCENARIO_UI_LINES = 5;

// Where the boxes stand, in 1024 x 768 units, and their text colour (ARGB).
struct TScenarioUILayout {
  std::int32_t titleX = 0;
  std::int32_t titleY = 0;
  std::int32_t descriptionLeft = 0;
  std::int32_t descriptionRight = 0;
  std::int32_t descriptionTop = 0;
  std::int32_t descriptionBottom = 0;
  std::uint32_t colour = 0;
};

// "IDS_SCENARIO_<name>", the title's tag.
std::string ScenarioTitleTag(const std::string& name);
// "IDS_SCENARIO_DESC_<name>" for line 0, then "_b" to "_e" appended for lines 1 to 4.
std::string ScenarioDescriptionTag(const std::string& name, std::int32_t line);

// The file's text (LF line ends) for the lines marked filled below `count` (1 + the last
// filled line; 0 for none).
std::string BuildScenarioUIFile(const std::string& name, const TScenarioUILayout& layout,
                                const bool (&filled)[SCENARIO_UI_LINES], std::int32_t count);
