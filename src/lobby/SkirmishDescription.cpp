/*
 * Puts a skirmish's settings into words from a TSkirmishSummary and the string store. Both public
 * functions share Title and Details: a listed game passes no set-up, so fortification and damage
 * drop out, while DescribeScenario fills a summary from its set-up and passes the set-up along
 * too. Many parts depend on HasControl, so the same skirmish can read differently once other UI
 * files are loaded.
 */
#include "lobby/SkirmishDescription.h"

#include "data/StringStore.h"
#include "kernel/text/KernelText.h"
#include "lobby/LobbyCatalogue.h"
#include "ui/manager/UIManager.h"

#include <string>
#include <vector>

namespace {

// Without a string store the words come out empty, but numbers and separators are still written.
std::u16string Text(const std::string& tag) {
  return gStringStore ? std::u16string(gStringStore->GetString(tag.c_str())) : std::u16string();
}

std::u16string Widen(const std::string& text) {
  std::u16string out;
  // Each byte becomes one unit of the same value. The unsigned step keeps 0xE9 from widening to
  // 0xFFE9 where char is signed.
  for (const char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string Number(int32_t value) { return Widen(std::to_string(value)); }

// With no UI manager each control counts as lacking, and only the parts that ask for none remain.
bool HasControl(const char* name) {
  CUIManager* ui = GetUIManager();
  return ui && ui->FindObject(name);
}

std::u16string Join(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? u"\n" : u"") + lines[i];
  return out;
}

// Ends in ", " after a type, or in ": " when neither control is there, ready for more text. The
// callers append the map size or trim the end.
std::u16string Title(const TSkirmishSummary& summary, bool coop) {
  std::u16string title = Text(coop ? "IDS_SCENARIO_COOP_SKIRMISH" : "IDS_SCENARIO_SKIRMISH") + u": ";
  if (HasControl("Skirmish_Scenario")) title += Text(KernelFormat("IDS_SKIRMISH_TYPE_%d", summary.scenarioType)) + u", ";
  if (HasControl("Skirmish_Type")) title += Text(KernelFormat("IDS_SKIRMISH_MAP_TYPE_%d", summary.mapType)) + u", ";
  return title;
}

std::u16string Labelled(const char* label, const std::u16string& value) { return Text(label) + u" " + value; }

// The details from the style to the turn limit; `setup` adds fortification and damage.
std::vector<std::u16string> Details(const TSkirmishSummary& summary, const TLobbyRecord* campaign,
                                    const CSkirmishInfo* setup) {
  std::vector<std::u16string> lines;
  if (HasControl("Skirmish_Style")) {
    const std::string tag = "IDS_TERRAIN_STYLE_" + summary.styleName;
    // A style without a string of its own is shown by its raw name.
    const bool named = gStringStore && gStringStore->HasString(tag.c_str());
    lines.push_back(Labelled("IDS_SKIRMISH_STYLE", named ? Text(tag) : Widen(summary.styleName)));
  }
  if (HasControl("Skirmish_ForceSize")) {
    if (summary.forceSizePreset != SKIRMISH_CUSTOM_SIZE) {
      lines.push_back(Labelled("IDS_SKIRMISH_FORCESIZE", Text(KernelFormat("IDS_SKIRMISH_FORCESIZE_%d", summary.forceSizePreset))));
    } else {
      std::u16string line = Text("IDS_WARNING") + u": " + Labelled("IDS_SKIRMISH_FORCESIZE", Text("IDS_SKIRMISH_FORCESIZE_99"));
      // One side's points are enough to show both: 500 and 0 give " (500 - 0)".
      if (summary.points[0] != 0 || summary.points[1] != 0)
        line += u" (" + Number(summary.points[0]) + u" - " + Number(summary.points[1]) + u")";
      lines.push_back(line);
    }
  }
  // Armies and date exclude each other. With both armies set the date stays out, even if the army
  // list control is lacking and no army line is written.
  if (summary.army[0] != -1 && summary.army[1] != -1) {
    if (HasControl("Skirmish_ArmyList0")) {
      // A listed game has no set-up, so the program's own one looks up the names, with the
      // campaign's armies when its record is known.
      const CSkirmishInfo& names = setup ? *setup : ProgramSkirmishInfo();
      const TSkirmishCampaignRecord* armies = campaign ? &campaign->campaign : nullptr;
      lines.push_back(names.GetArmyName(summary.army[0], armies) + u" - " + names.GetArmyName(summary.army[1], armies));
    }
  } else if (HasControl("Skirmish_Year")) {
    // The date counts months. 23 gives month 11 of year 1; -1 also gives month 11, as the added 12
    // lifts the negative remainder, and (-1 - 11) / 12 makes year -1. Taking the month off first
    // keeps the division exact.
    const int32_t month = ((summary.date % 12) + 12) % 12;
    lines.push_back(Labelled("IDS_SKIRMISH_DATE", Text(KernelFormat("IDS_MONTH%d", month)) + u" " +
                                                      Number((summary.date - month) / 12)));
  }
  if (setup && HasControl("Skirmish_Fortification"))
    lines.push_back(Labelled("IDS_SKIRMISH_FORTIFICATION", Number(setup->mFortification)));
  if (HasControl("Skirmish_Open")) lines.push_back(Labelled("IDS_SKIRMISH_OPEN", Number(summary.openness)));
  if (setup && HasControl("Skirmish_Damage")) lines.push_back(Labelled("IDS_SKIRMISH_DAMAGE", Number(setup->mDamage)));
  if (HasControl("Skirmish_ForceSelect"))
    lines.push_back(Labelled("IDS_SKIRMISH_FORCESELECT", Text(KernelFormat("IDS_SKIRMISH_FORCESELECT_%d", summary.forceSelection))));
  if (HasControl("Skirmish_Reinforce"))
    lines.push_back(Labelled("IDS_SKIRMISH_REINFORCE", Text(summary.reinforcements ? "IDS_CONFIRM_YES" : "IDS_CONFIRM_NO")));
  if (HasControl("Skirmish_Turns")) lines.push_back(Labelled("IDS_SKIRMISH_TURN_LIMIT", Number(summary.turnLimit)));
  // Needs no control, and comes last so that the campaign's name closes the details.
  if (campaign && !campaign->displayName.empty()) lines.push_back(campaign->displayName);
  return lines;
}

}  // namespace

TSkirmishDescription DescribeSkirmishSettings(const TSkirmishSummary& summary, bool coop, const TLobbyRecord* campaign) {
  TSkirmishDescription out;
  // The size follows straight on Title's open end, as in ", 40 x 30".
  out.title = Title(summary, coop) + Number(summary.width) + u" x " + Number(summary.height);
  // The custom size is marked in the title whether or not the force size control exists, unlike
  // its line in the details.
  if (summary.forceSizePreset == SKIRMISH_CUSTOM_SIZE) out.title += u" [" + Text("IDS_SKIRMISH_FORCESIZE_99") + u"]";
  out.detail = Join(Details(summary, campaign, nullptr));
  return out;
}

std::u16string DescribeScenario(const CSkirmishInfo& setup, bool coop, const TLobbyRecord* campaign) {
  TSkirmishSummary summary;
  setup.FillSummary(summary);
  std::u16string title = Title(summary, coop);
  // Here the size has lines of its own, so the title's trailing ", " has to go. A title ending in
  // ": " is left as it is.
  if (title.size() >= 2 && title.compare(title.size() - 2, 2, u", ") == 0) title.resize(title.size() - 2);
  std::vector<std::u16string> lines = {title, Labelled("IDS_SCEN_ED_NEWSIZEX", Number(summary.width)),
                                       Labelled("IDS_SCEN_ED_NEWSIZEY", Number(summary.height))};
  // The returned vector lives until the loop ends, so its strings can be moved out.
  for (std::u16string& line : Details(summary, campaign, &setup)) lines.push_back(std::move(line));
  return Join(lines);
}
