/*
 * Fills in an achievement goal's parameters for its kind and turns them into the English sentence
 * kept under the goal's text tag. InitAchievementGoal resets the record and, when it also gives a
 * new tag, hands it to StoreGoalDescription, which writes what DescribeAchievementGoal builds into
 * gStringStore. The stored sentence does not follow the record by itself, so code that changes a
 * goal's parameters has to store the description again.
 */
#include "editor/AchievementGoals.h"

#include "data/StringStore.h"
#include "editor/EditorPanelText.h"
#include "editor/EditorTextTags.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::u16string Wide(const std::string& text) {
  std::u16string wide;
  // The step through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9, where a
  // signed char would widen to U+FFE9.
  for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}

std::u16string Number(std::uint32_t value) { return Wide(std::to_string(value)); }

// The name a player reads for the squad template called `name`; the name itself when the
// arena has no such template.
std::u16string TemplateText(const std::string& name) {
  const std::int32_t index = gSideArena ? gSideArena->FindSquadTemplate(name.c_str()) : -1;
  if (index < 0 || !gStringStore) return Wide(name);
  return gStringStore->GetStringIndexed("IDS_UNITNAME", gSideArena->GetSquadTemplate(static_cast<std::uint32_t>(index)).mStringId);
}

std::u16string SquadTypeText(const std::string& name) {
  const CKString text = EditorStringOrName("IDS_SQUAD_TYPE_%s", name.c_str());
  return text.GetText() ? text.GetText() : u"";
}

std::u16string Plural(std::uint32_t count) { return count > 1 ? u"s" : u""; }

}  // namespace

std::string GoalDetail(const TAutoAchievementGoal& goal) {
  const auto* bytes = reinterpret_cast<const char*>(goal.dprop);
  // The bounded length keeps the read inside dprop even when no zero byte ends it.
  return std::string(bytes, strnlen(bytes, sizeof goal.dprop));
}

void SetGoalDetail(TAutoAchievementGoal& goal, const char* text, std::size_t maxChars) {
  // Clearing the whole array leaves no tail of a longer old name, so goals with equal details also
  // compare equal byte by byte. The last byte is kept back as the closing zero.
  std::memset(goal.dprop, 0, sizeof goal.dprop);
  const std::size_t length = std::min({text ? std::strlen(text) : 0, maxChars, sizeof goal.dprop - 1});
  if (length) std::memcpy(goal.dprop, text, length);
}

std::string GoalTextTag(const char* tag) { return std::string("IDS_ACH_") + (tag ? tag : ""); }

void InitAchievementGoal(TAutoAchievementGoal& goal, std::uint8_t type, bool newTag) {
  SetGoalDetail(goal, "", 0);
  std::fill(std::begin(goal.prop), std::end(goal.prop), 0u);
  goal.type = type;
  // Kinds 3 to 5 keep a victory point's number here, for which the 0 set above is a real value;
  // the other kinds start at a count of 1.
  if (!GoalNamesPoint(type)) goal.prop[GOAL_PROP_COUNT] = 1;
  if (GoalNamesTemplate(type) && gSideArena) {
    // mMadeBy is tested as a bit mask: bit 1 for kind 8, bit 2 for kind 9. If no template has the
    // bit, the detail stays empty.
    const std::uint32_t side = type == 8 ? 1u : 2u;
    for (std::uint32_t t = 0; t < gSideArena->GetSquadTemplateCount(); ++t) {
      if (gSideArena->GetSquadTemplate(t).mMadeBy & side) {
        SetGoalDetail(goal, gSideArena->GetSquadTemplateName(t), sizeof goal.dprop - 1);
        break;
      }
    }
  }
  if (GoalNamesSquadType(type) && gSideArena && gSideArena->mNumSquadTypes > 0)
    SetGoalDetail(goal, gSideArena->GetSquadTypeName(0), sizeof goal.dprop - 1);
  if (!newTag) return;
  const std::string text = MakeUnusedTextTag(nullptr, GOAL_TAG_PREFIX, nullptr);
  // "IDS_ACH_AUTO_<n>" names the description; the goal is "AUTO_<n>".
  const std::size_t skip = GoalTextTag("").size();
  // With skip at 8, "IDS_ACH_AUTO_12" leaves "AUTO_12". The tag has to be in place before the
  // description is stored, because an empty tag stores nothing and the number would still count as
  // free.
  std::memset(goal.tag, 0, sizeof goal.tag);
  text.copy(goal.tag, std::min(text.size() - skip, sizeof goal.tag - 1), skip);
  StoreGoalDescription(goal);
}

std::u16string DescribeAchievementGoal(const TAutoAchievementGoal& goal) {
  const std::uint32_t n = goal.prop[GOAL_PROP_COUNT];
  const std::string detail = GoalDetail(goal);
  std::u16string text;
  switch (goal.type) {
    case 0: text = u"Hold " + Number(n) + u" VP" + Plural(n); break;
    case 1: text = u"Capture " + Number(n) + u" VP" + Plural(n); break;
    case 2: text = u"Defend " + Number(n) + u" VP" + Plural(n); break;
    case 3: text = u"Hold " + Wide(detail) + u" VP"; break;
    case 4: text = u"Capture " + Wide(detail) + u" VP"; break;
    case 5: text = u"Defend " + Wide(detail) + u" VP"; break;
    // Fewer than 1 means none, so counts 0 and 1 both read "Lose no units", while 3 reads "Lose
    // less than 3 units".
    case 6: text = n >= 2 ? u"Lose less than " + Number(n) + u" units" : u"Lose no units"; break;
    case 7: text = u"Kill at least " + Number(n) + u" unit" + Plural(n); break;
    case 8:
      text = n >= 2 ? u"Lose less than " + Number(n) + u" " + TemplateText(detail) + u"s" : u"Lose no " + TemplateText(detail);
      break;
    case 9: text = u"Kill at least " + Number(n) + u" " + TemplateText(detail) + Plural(n); break;
    case 10:
      text = n >= 2 ? u"Lose less than " + Number(n) + u" " + SquadTypeText(detail) + u" units"
                    : u"Lose no " + SquadTypeText(detail) + u" units";
      break;
    case 11: text = u"Kill at least " + Number(n) + u" " + SquadTypeText(detail) + u" unit" + Plural(n); break;
    // A kind outside 0 to 11 gives an empty sentence.
    default: break;
  }
  const std::uint32_t turns = goal.prop[GOAL_PROP_TURNS];
  if (GoalHasTurnLimit(goal.type) && turns != 0) text += u" by turn " + Number(turns);
  return text;
}

void StoreGoalDescription(const TAutoAchievementGoal& goal) {
  if (!gStringStore || !goal.tag[0]) return;
  gStringStore->SetString(GoalTextTag(goal.tag).c_str(), DescribeAchievementGoal(goal).c_str());
}
