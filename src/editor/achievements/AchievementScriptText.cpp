#include "editor/achievements/AchievementScriptText.h"

#include "data/StringStore.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHeader =
    "// This is an automatically generated file. Editing this file may result in a loss of data.\n\n";
constexpr const char* kVictoryPoints = "GetScriptGlobal(\"Quarv_VictoryPoints\", \"VP_MyVPs\")";

void Add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length > 0) out.append(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

std::string Field(const void* bytes, std::size_t size) {
  const auto* text = static_cast<const char*>(bytes);
  return std::string(text, strnlen(text, size));
}

// A goal's tag names a FUNCTION and a global: only the characters of a name get there, so a
// goal read from a map cannot put code into the script.
std::string ScriptName(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) c = '_';
  }
  return out;
}

// Text inside a script string: no quote, backslash or control character closes it early.
std::string ScriptLiteral(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  return out;
}

// One goal as the script writer sees it: the pieces already in the form the text takes.
struct TGoalText {
  std::string tag;      // a script name
  std::string detail;   // a script string's text
  std::string message;  // the message tag, cut at its suffix; empty: no announcement
  std::uint32_t count = 0;
  std::uint64_t turns = 0;  // 2 x the turn limit, the half-turns the limit allows
  std::uint8_t type = 0;
};

TGoalText GoalText(const TAutoAchievementGoal& goal) {
  TGoalText text;
  text.tag = ScriptName(GoalTag(goal));
  text.detail = ScriptLiteral(GoalDetail(goal));
  const std::string message = Field(goal.message, sizeof goal.message);
  // A message whose text is empty (or gone) is not announced.
  if (!message.empty() && gStringStore && gStringStore->HasString(message.c_str())) {
    const char16_t* shown = gStringStore->GetString(message.c_str());
    if (shown && *shown) text.message = ScriptLiteral(message.substr(0, message.find(GOAL_MESSAGE_SUFFIX)));
  }
  text.count = GoalCount(goal);
  text.turns = static_cast<std::uint64_t>(GoalTurnLimit(goal)) * 2;
  text.type = goal.type;
  return text;
}

void WriteMessageLines(std::string& out, const TGoalText& goal, const char* indent) {
  if (goal.message.empty()) return;
  Add(out, "%sAddVizDelay(10)\n", indent);
  Add(out, "%sAddVizFunctionCall(\"ShowUIScreen\", \"BattleHead0\", \"Anim1\", \"%s\", \"BHead0Image:%s\")\n", indent,
      goal.message.c_str(), "achievement_star");
}

void WriteTurnLimit(std::string& out, const TGoalText& goal) {
  if (goal.turns == 0) return;
  Add(out, "\tif (GetTurn() > %llu)\n\t{\n", static_cast<unsigned long long>(goal.turns));
  Add(out, "\t\tSetGlobal(\"gACH_%s\", -1)\n\t\treturn 0\n\t}\n\n", goal.tag.c_str());
}

// Met while the test holds (within the turn limit), announcing itself first.
void WriteReachGoal(std::string& out, const TGoalText& goal, const std::string& test) {
  WriteTurnLimit(out, goal);
  Add(out, "\tif (%s)\n\t{\n", test.c_str());
  WriteMessageLines(out, goal, "\t\t");
  Add(out, "\t\tSetGlobal(\"gACH_%s\", 1)\n\t\treturn 1\n\t}\n", goal.tag.c_str());
}

// Met when side 0 wins, failed as soon as side 0's losses reach N (`returnGap`: the blanks
// after the failing "return").
void WriteLossGoal(std::string& out, const TGoalText& goal, const std::string& losses, const char* returnGap) {
  Add(out, "\tif (%s >= %u)\n\t{\n", losses.c_str(), goal.count);
  Add(out, "\t\tSetGlobal(\"gACH_%s\", -1)\n\t\treturn%s0\n\t}\n", goal.tag.c_str(), returnGap);
  Add(out, "\tif (GetWinner() == 0)\n\t{\n\t\tSetGlobal(\"gACH_%s\", 1)\n\t\treturn 1\n\t}\n", goal.tag.c_str());
}

// Failed while undecided and `failing` holds; met when side 0 wins with `winning`.
void WriteDefendGoal(std::string& out, const TGoalText& goal, const std::string& failing, const std::string& winning) {
  Add(out, "\tint g\n\tg = GetGlobal(\"gACH_%s\")\n\n", goal.tag.c_str());
  Add(out, "\tif (g == 0 && %s)\n\t{\n\t\tSetGlobal(\"gACH_%s\", -1)\n\t\treturn 0\n\t}\n\n", failing.c_str(),
      goal.tag.c_str());
  Add(out, "\tif (g >= 0 && GetWinner() == 0)\n\t{\n\t\tif (%s)\n\t\t{\n", winning.c_str());
  Add(out, "\t\t\tSetGlobal(\"gACH_%s\", 1)\n\t\t\treturn 1\n\t\t}\n\t}\n", goal.tag.c_str());
}

// "<value> <comparison> <number>", a test of the script.
std::string Test(const std::string& value, const char* comparison, std::uint32_t number) {
  return value + " " + comparison + " " + std::to_string(number);
}

std::string PointValue(std::uint32_t point) {
  std::string out;
  Add(out, "GetScriptGlobal(\"Quarv_VictoryPoints\", \"VP#%u\")", point);
  return out;
}

// The casualties a type counts: side 0's for the loss goals, side 1's for the kill goals.
std::string Casualties(const TGoalText& goal) {
  const int side = goal.type % 2 == 0 ? 0 : 1;
  std::string out;
  if (goal.type == ACH_GOAL_LOSE_FEWER || goal.type == ACH_GOAL_KILL) Add(out, "GetCasualties(%d)", side);
  if (goal.type == ACH_GOAL_LOSE_FEWER_UNIT || goal.type == ACH_GOAL_KILL_UNIT)
    Add(out, "GetCasualtiesByType(%d, \"%s\")", side, goal.detail.c_str());
  if (goal.type == ACH_GOAL_LOSE_FEWER_SQUAD_TYPE || goal.type == ACH_GOAL_KILL_SQUAD_TYPE)
    Add(out, "GetCasualtiesBySquadType(%d, \"%s\")", side, goal.detail.c_str());
  return out;
}

void WriteGoalFunction(std::string& out, const TGoalText& goal) {
  Add(out, "FUNCTION ACHIEVEMENT_%s()\n{\n", goal.tag.c_str());
  const std::string points = kVictoryPoints;
  switch (goal.type) {
    case ACH_GOAL_HOLD_VP:
      Add(out, "\tif (GetWinner() == 0)\n\t{\n\t\tif (%s >= %u)\n\t\t{\n", kVictoryPoints, goal.count);
      Add(out, "\t\t\tSetGlobal(\"gACH_%s\", 1)\n\t\t\treturn 1\n\t\t}\n\t}\n", goal.tag.c_str());
      break;
    case ACH_GOAL_CAPTURE_VP:
      WriteReachGoal(out, goal, Test(points, ">=", goal.count));
      break;
    case ACH_GOAL_DEFEND_VP:
      WriteDefendGoal(out, goal, Test(points, "<", goal.count), Test(points, ">=", goal.count));
      break;
    case ACH_GOAL_HOLD_POINT:
      // The announcement comes after the global is set.
      Add(out, "\tif (GetWinner() == 0)\n\t{\n\t\tif (%s == 0)\n\t\t{\n", PointValue(goal.count).c_str());
      Add(out, "\t\t\tSetGlobal(\"gACH_%s\", 1)\n", goal.tag.c_str());
      WriteMessageLines(out, goal, "\t\t");
      Add(out, "\t\t\treturn 1\n\t\t}\n\t}\n");
      break;
    case ACH_GOAL_CAPTURE_POINT:
      WriteReachGoal(out, goal, Test(PointValue(goal.count), "==", 0));
      break;
    case ACH_GOAL_DEFEND_POINT:
      WriteDefendGoal(out, goal, Test(PointValue(goal.count), "!=", 0), Test(PointValue(goal.count), "==", 0));
      break;
    case ACH_GOAL_LOSE_FEWER:
      WriteLossGoal(out, goal, Casualties(goal), " ");
      break;
    case ACH_GOAL_LOSE_FEWER_UNIT:
    case ACH_GOAL_LOSE_FEWER_SQUAD_TYPE:
      WriteLossGoal(out, goal, Casualties(goal), "  ");
      break;
    case ACH_GOAL_KILL:
    case ACH_GOAL_KILL_UNIT:
    case ACH_GOAL_KILL_SQUAD_TYPE:
      WriteReachGoal(out, goal, Test(Casualties(goal), ">=", goal.count));
      break;
    default:
      // A type this game does not know is never met.
      break;
  }
  Add(out, "\treturn 0\n}\n\n");
}

void WriteProgressLines(std::string& out, const TGoalText& goal) {
  if (goal.type >= ACH_GOAL_TYPE_COUNT) return;
  if (goal.type >= ACH_GOAL_HOLD_POINT && goal.type <= ACH_GOAL_DEFEND_POINT) {
    Add(out, "\t\t\tPrintStringLiteral(\"-\")\n");
    return;
  }
  const std::string value = goal.type <= ACH_GOAL_DEFEND_VP ? std::string(kVictoryPoints) : Casualties(goal);
  Add(out, "\t\t\tPrintInt(%s)\n\t\t\tPrintStringLiteral(\" / %u\")\n", value.c_str(), goal.count);
}

void WriteDrawFunction(std::string& out, const TGoalText* goals, std::uint32_t count) {
  Add(out, "FUNCTION DrawScenarioUI_AUTOACH()\n{\n\tint g\n\tint y\n\tif (GetCurrentSide() == 0)\n\t{\n");
  Add(out, "\t\tStartString()\n\t\ty = GetUIDisplayBottom()\n\t\tif (y == 0)\n\t\t{\n");
  Add(out, "\t\t\tPrintString(\"IDS_ACHIEVEMENTS_HEADING\")\n\t\t\tPrintStringLiteral(\"\\n\")\n\t\t}\n");
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* tag = goals[i].tag.c_str();
    Add(out, "\t\tPrintString(\"%s%s\")\n\t\tPrintStringLiteral(\": \")\n\t\tg = GetGlobal(\"gACH_%s\")\n",
        ACHIEVEMENT_STRING_PREFIX, tag, tag);
    Add(out, "\t\tif (g == 1)\n\t\t{\n\t\t\tPrintString(\"IDS_DONE\")\n\t\t}\n");
    Add(out, "\t\tif (g == -1)\n\t\t{\n\t\t\tPrintString(\"IDS_FAILED\")\n\t\t}\n");
    Add(out, "\t\tif (g == 0)\n\t\t{\n");
    WriteProgressLines(out, goals[i]);
    Add(out, "\t\t}\n\t\tPrintStringLiteral(\"\\n\")\n\n");
  }
  Add(out, "\t\ty = Max(y, 90)\n\t\tRenderString(12, y, 5, \"fffee37c\", \"ff000000\")\n\t}\n}\n");
}

}  // namespace

std::uint32_t GoalCount(const TAutoAchievementGoal& goal) { return goal.prop[0]; }
std::uint32_t GoalTurnLimit(const TAutoAchievementGoal& goal) {
  return GoalHasTurnLimit(goal.type) ? goal.prop[2] : 0;
}
std::string GoalDetail(const TAutoAchievementGoal& goal) { return Field(goal.dprop, sizeof goal.dprop); }
std::string GoalTag(const TAutoAchievementGoal& goal) { return Field(goal.tag, sizeof goal.tag); }

bool GoalHasTurnLimit(std::uint8_t type) {
  return type == ACH_GOAL_CAPTURE_VP || type == ACH_GOAL_CAPTURE_POINT || type == ACH_GOAL_KILL ||
         type == ACH_GOAL_KILL_UNIT || type == ACH_GOAL_KILL_SQUAD_TYPE;
}

std::string AchievementScriptPath(const std::string& mapPath) {
  std::string path = mapPath;
  if (path.size() >= 4 && KernelStricmp(path.c_str() + path.size() - 4, ".RKM") == 0) path.resize(path.size() - 4);
  return path + "_AUTOACH.BSF";
}

std::string AchievementScriptText(const TAutoAchievementGoal* goals, std::uint32_t count) {
  count = goals ? std::min(count, MAX_MAP_GOALS) : 0;
  TGoalText texts[MAX_MAP_GOALS];
  std::uint32_t named = 0;
  // A goal without a tag is no goal: the map file leaves it out too.
  for (std::uint32_t i = 0; i < count; ++i)
    if (goals[i].tag[0]) texts[named++] = GoalText(goals[i]);
  std::string out = kHeader;
  for (std::uint32_t i = 0; i < named; ++i) WriteGoalFunction(out, texts[i]);
  if (named > 0) WriteDrawFunction(out, texts, named);
  return out;
}

std::uint32_t AchievementScriptChecksum(const std::string& bytes) {
  return KernelCRC32(CRC_KEY_ACHIEVEMENTS, bytes.data(), static_cast<std::uint32_t>(bytes.size()), true, 0);
}
