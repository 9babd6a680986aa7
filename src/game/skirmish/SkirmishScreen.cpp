// The skirmish screen "Skirmish": its controls show the set-up, and its buttons change it.
// Every control is looked up by name each time; a control the screen lacks is skipped.
#include "game/skirmish/SkirmishInfo.h"

#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelText.h"
#include "kernel/text/KernelWideText.h"
#include "platform/os/WinMessages.h"
#include "shell/core/KeyStateTable.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIListBox.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both ends are inclusive: the turn arrows in HandleScreenEvent step only while the limit is
// strictly inside them.
constexpr std::int32_t kMaxTurns = 32766;
constexpr std::int32_t kMinTurns = 4;

// Null means either that there is no UI manager or that no object has this name; the callers test
// for null and need not tell the two apart.
CUIObject* Find(const char* name) {
  CUIManager* ui = GetUIManager();
  return ui ? ui->FindObject(name) : nullptr;
}

// A missing store or tag gives an empty string, so a control set from it goes blank and does not
// keep a stale text.
std::u16string Text(const char* tag) {
  const char16_t* text = gStringStore ? gStringStore->GetString(tag) : nullptr;
  return text ? text : u"";
}

// The string tables decide what is on offer: a map type, scenario type or custom option can be
// reached by its arrows only if its tag exists.
bool HasTag(const std::string& tag) { return gStringStore && gStringStore->HasString(tag.c_str()); }

// Sixteen characters are enough for any 32-bit value: the longest, -2147483648, takes eleven and
// the terminator.
std::u16string Number(std::int32_t value) {
  char16_t wide[16];
  return KernelAnsiToWide(wide, std::to_string(value).c_str());
}

void SetText(const char* name, const std::u16string& text) {
  if (CUIObject* object = Find(name)) object->SetText(text.c_str());
}

void Show(const char* name, bool shown) {
  if (CUIObject* object = Find(name)) object->SetVisible(shown, true);
}

// A value with its whole row: its label and its two arrows.
void ShowRow(const std::string& name, bool shown) {
  // The parts are name suffixes: "Skirmish_Year" covers Skirmish_Year, Skirmish_YearLabel,
  // Skirmish_YearDown and Skirmish_YearUp. The empty suffix is the value itself.
  for (const char* part : {"", "Label", "Down", "Up"}) Show((name + part).c_str(), shown);
}

void Enable(const char* name, bool enabled) {
  if (CUIObject* object = Find(name)) object->SetEnabled(enabled, true);
}

// The side-type text of a side index: "IDS_SIDETYPE" with the index.
std::u16string SideType(std::int32_t index) {
  const char16_t* text = gStringStore ? gStringStore->GetStringIndexed("IDS_SIDETYPE", index) : nullptr;
  return text ? text : u"";
}

// The first value (value - k or value + k, 0..255) for k = 1..255 whose tag exists; `missed`
// runs for each one whose tag is missing.
template <typename Missed>
std::int32_t NextTagged(std::int32_t value, std::int32_t direction, const char* format, Missed missed) {
  // Stopping at 255 leaves out the start value, which k = 256 would reach again. If no other value
  // has a tag, the start value is returned.
  for (std::int32_t k = 1; k < 256; ++k) {
    // The remainder of a negative number is negative in C++, so 256 is added before the second
    // remainder. From 0 downwards, k = 1 gives -1, then 255.
    const std::int32_t candidate = ((value + direction * k) % 256 + 256) % 256;
    if (HasTag(KernelFormat(format, candidate))) return candidate;
    missed();
  }
  return value;
}

// A terrain slider: below 0 it becomes 100, above 100 it becomes 0.
std::int32_t Slide(std::int32_t value, std::int32_t step) {
  // What overshoots an end is dropped, not carried over: 95 with a step of 10 gives 105 and so 0,
  // and 3 with a step of -10 gives 100.
  value += step;
  if (value < 0) return 100;
  if (value > 100) return 0;
  return value;
}

// The PvP lobby chooses among the multiplayer campaigns.
const char* ChooserRoot() { return gSkirmishLobby && gSkirmishLobby->IsVersusGame() ? "MULTIPLAYER" : "CAMPAIGNS"; }

// The type is checked before the cast, so a control of that name which is not a list box counts as
// no list at all.
CUIListBox* ChooserList() {
  CUIObject* list = Find("SkirmishCampaign_List");
  return list && list->GetTypeId() == UI_TYPE_LISTBOX ? static_cast<CUIListBox*>(list) : nullptr;
}

// A campaign's CAMPAIGN.TXT: through its archive in the program's folder; one of the player's
// folder came from elsewhere and is read in the untrusted mode (a broken one reads as empty).
std::unique_ptr<CParserFile> ReadCampaignFile(const std::string& folder, bool players) {
  const std::string path = folder + "/CAMPAIGN.TXT";
  if (!players) {
    CCampaignAccess access(folder.c_str());
    return access.OpenParserFile(path.c_str(), false, false);
  }
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) return nullptr;
  // PARSER_ERRORS_RETURN goes with the HasError test below: a broken file ends up as null, and
  // OpenCampaignChooser then sets no flags for that campaign.
  auto file = std::make_unique<CParserFile>(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  return file->HasError() ? nullptr : std::move(file);
}

// A campaign's "IDS_CAMPAIGN_NAME" from its own string tables, read into a store of their own,
// else the folder's name. The game's store is not asked: the campaign loaded now has the same
// tag there, and may be the very campaign looked up.
std::u16string CampaignName(const std::string& folder, const char* folderName) {
  char16_t wide[KERNEL_MAX_PATH];
  std::u16string name = KernelAnsiToWide(wide, folderName);
  // This store lives only until the return, so its text is copied into the string and no pointer
  // into the store is handed out.
  CStringStore own(folder.c_str());
  if (own.HasString("IDS_CAMPAIGN_NAME")) name = own.GetString("IDS_CAMPAIGN_NAME");
  return name;
}

// From a custom size either arrow lands on 2, the middle of the presets 0 to 4. The presets do not
// wrap: 4 with +1 stays 4.
std::int32_t PresetStep(std::int32_t preset, std::int32_t direction) {
  if (preset == SKIRMISH_CUSTOM_SIZE) return 2;
  return std::clamp(preset + direction, 0, 4);
}

}  // namespace

// With `opening` false this only refreshes the controls. With it true the army lists, the screen
// and the style name are seen to first, because the refresh reads them.
void CSkirmishInfo::OpenScreen(bool opening) {
  if (opening) {
    // The army arrows do nothing while the lists are unloaded, so a caller that forgot them gets a
    // warning and a late load here. Without a campaign the folder passed is null.
    if (!mArmyListLoaded) {
      KernelWarning("Army lists not loaded before opening skirmish screen");
      const CCampaign* campaign = GetCampaign();
      LoadArmyList(campaign ? campaign->GetFolder() : nullptr, false);
    }
    if (CUIManager* ui = GetUIManager(); ui && Find("Skirmish")) ui->ShowScreen("Skirmish");
    const bool versus = gSkirmishLobby && gSkirmishLobby->IsVersusGame();
    SetText("Skirmish_Side0Label", Text(versus ? "IDS_SKIRMISH_PLAYER_MP" : "IDS_SKIRMISH_PLAYER"));
    SetStyleName();
  }
  RefreshScreen();
}

// This is more than a display step: it also folds the extra points into mPoints and clamps mDate.
// HandleScreenEvent ends with it for every button but Exit and Create, so a new button needs no
// display code of its own.
void CSkirmishInfo::RefreshScreen() {
  const bool army0 = mArmy[0] != -1;
  Show("Skirmish_Advanced", mAdvanced != 0);
  SetText("Skirmish_Toggle", Text(mAdvanced ? "IDS_SKIRMISH_BASIC" : "IDS_SKIRMISH_ADVANCED"));
  // An army dates the forces itself: the year goes with its whole row, label and buttons, so
  // that no empty year is left to click at; the other side's army comes with its row.
  ShowRow("Skirmish_Year", !army0);
  ShowRow("Skirmish_ArmyList1", army0);
  // With an army chosen, the force selection can be changed only if the tweak allows it;
  // HandleScreenEvent then switches between 0 and 2 only.
  const bool forceSelection = !army0 || gTweak[TWEAK_SKIRMISH_ARMY_LIST_ALLOW_NO_FORCE_SEL] != 0;
  Enable("Skirmish_ForceSelectUp", forceSelection);
  Enable("Skirmish_ForceSelectDown", forceSelection);
  Enable("Skirmish_ReinforceUp", !army0);
  Enable("Skirmish_ReinforceDown", !army0);
  GetRandomMapForcePoints();

  // A map type without a tag leaves the control's text as it is. The lines below have no such
  // test, so a missing tag blanks their controls.
  if (const std::string tag = KernelFormat("IDS_SKIRMISH_MAP_TYPE_%d", mMapType); HasTag(tag)) SetText("Skirmish_Type", Text(tag.c_str()));
  SetText("Skirmish_MapSize", Text(KernelFormat("IDS_SKIRMISH_MAPSIZE_%d", mMapSizePreset).c_str()));
  SetText("Skirmish_Width", Number(mWidth));
  SetText("Skirmish_Height", Number(mHeight));
  SetText("Skirmish_Fortification", Number(mFortification));
  SetText("Skirmish_Open", Number(mOpenness));
  SetText("Skirmish_Damage", Number(mDamage));
  SetText("Skirmish_Turns", Number(mTurnLimit));
  SetText("Skirmish_Style", Text(KernelFormat("IDS_TERRAIN_STYLE_%s", mStyleName).c_str()));
  SetText("Skirmish_Scenario", Text(KernelFormat("IDS_SKIRMISH_TYPE_%d", mScenarioType).c_str()));
  SetText("Skirmish_ForceSize", Text(KernelFormat("IDS_SKIRMISH_FORCESIZE_%d", mForceSizePreset).c_str()));
  SetText("Skirmish_ForceSelect", Text(KernelFormat("IDS_SKIRMISH_FORCESELECT_%d", mForceSelection).c_str()));
  SetText("Skirmish_Reinforce", Text(mReinforcements ? "IDS_CONFIRM_YES" : "IDS_CONFIRM_NO"));
  SetText("Skirmish_ArmyListFilter", Text(mArmyFilter ? "IDS_STRING_ON" : "IDS_STRING_OFF"));

  // Points: the screen shows each side's whole points, its extra points joined into them.
  const std::int32_t own = mSwapSides ? 1 : 0;
  // Slot s is a place on the screen, not a side type: with the sides swapped, slot 0 shows side
  // type 1 and slot 1 shows side type 0.
  for (int s = 0; s < 2; ++s) {
    const std::string name = KernelFormat("Skirmish_Points%d", s);
    SetText((name + "Label").c_str(), Text("IDS_SKIRMISH_POINTS") + u": " + SideType(s == 0 ? own : 1 - own));
    // Without its control a slot keeps mPoints and mExtraPoints apart; they are joined only where
    // the sum is shown.
    if (!Find(name.c_str())) continue;
    mPoints[s] = WholePoints(s);
    // The extra points are now part of mPoints. Left in place, they would be added once more at
    // every refresh.
    mExtraPoints[s] = 0;
    SetText(name.c_str(), Number(mPoints[s]));
  }
  if (gSideArena && gSideArena->GetSideCount() >= 2) SetText("Skirmish_Side0", SideType(own));

  // The date: the year kept within the years offered, the month kept.
  const std::int32_t month = ((mDate % 12) + 12) % 12;
  // The date counts months as year * 12 + month, so 23295 is month 3 of 1941. Taking the month off
  // first makes the division exact, for negative dates too. The inner max keeps the upper bound
  // from falling below the lower, which std::clamp does not allow.
  const std::int32_t year = std::clamp((mDate - month) / 12, mFirstYear, std::max(mFirstYear, mLastYear));
  mDate = year * 12 + month;
  SetText("Skirmish_Month", Text(KernelFormat("IDS_MONTH%d", month).c_str()));
  SetText("Skirmish_Year", Number(year));

  SetText("Skirmish_ArmyList0Label",
          army0 ? Text("IDS_SKIRMISH_ARMYLIST") + u": " + SideType(own) : Text("IDS_SKIRMISH_ARMYLIST"));
  // Army names come from the loaded list, so this text waits for it. No army in slot 0 reads as a
  // random one.
  if (mArmyListLoaded) SetText("Skirmish_ArmyList0", army0 ? GetArmyName(mArmy[0], nullptr) : Text("IDS_SKIRMISH_ARMYLIST_RANDOM"));
  if (army0) SetText("Skirmish_ArmyList1Label", Text("IDS_SKIRMISH_ARMYLIST") + u": " + SideType(1 - own));
  if (mArmy[1] != -1) SetText("Skirmish_ArmyList1", GetArmyName(mArmy[1], nullptr));

  if (mAdvanced) {
    // A map type has a custom option only if its description tag exists. Type 3 with option 1
    // needs IDS_SKIRMISH_CUSTOM_3_DESC for the label and IDS_SKIRMISH_CUSTOM_3_1 for the value.
    const std::string desc = KernelFormat("IDS_SKIRMISH_CUSTOM_%d_DESC", mMapType);
    const bool custom = HasTag(desc);
    Show("Skirmish_Custom", custom);
    if (custom) {
      SetText("Skirmish_CustomLabel", Text(desc.c_str()));
      SetText("Skirmish_Custom", Text(KernelFormat("IDS_SKIRMISH_CUSTOM_%d_%d", mMapType, mCustomOption).c_str()));
    }
    const CCampaign* campaign = GetCampaign();
    // IDS_CAMPAIGN_NAME is asked of the game's own store here, which answers for the campaign
    // loaded now; the chooser has to use CampaignName for the others.
    SetText("Skirmish_CampaignButton", UsesCoreData() || !campaign ? Text("IDS_SKIRMISH_CAMPAIGN_DEFAULT")
                                                                   : Text("IDS_CAMPAIGN_NAME"));
  }
}

// Moves slot 0 to the nearest place in the given direction that is either no army or an offered
// army of its own side. Slot 1 follows, so that both slots have an army or neither has. If no
// place fits, nothing changes.
void CSkirmishInfo::NextArmyZero(std::int32_t direction) {
  const std::int32_t count = GetArmyCount();
  const std::int32_t own = mSwapSides ? 1 : 0;
  const bool hadArmy = mArmy[0] != -1;
  // A ring of count + 1 places: -1 (no army), then the armies.
  std::int32_t chosen = mArmy[0];
  bool found = false;
  // Only the other places of the ring are tried, so k stops at count. With no armies the loop does
  // not run and the method returns unchanged.
  for (std::int32_t k = 1; k <= count && !found; ++k) {
    std::int32_t candidate;
    if (direction < 0) {
      candidate = mArmy[0] - k;
      // With 3 armies the ring has 4 places: down from -1 gives -2, which wraps to 2. Down from 0
      // gives -1 and needs no wrap.
      if (candidate < -1) candidate += count + 1;
    } else {
      candidate = (mArmy[0] + k) % (count + 1);
      // The place numbered count stands for "no army". With 3 armies, up from 2 gives 3, which
      // becomes -1, and up from -1 gives 0.
      if (candidate == count) candidate = -1;
    }
    if (candidate == -1 || (candidate >= FirstOfferedArmy() && GetArmy(candidate).side == static_cast<std::uint32_t>(own))) {
      chosen = candidate;
      found = true;
    }
  }
  if (!found) return;
  mArmy[0] = chosen;
  // Going from no army to one fixes the force selection at 2 and turns reinforcements off, as
  // RefreshScreen now disables the reinforcement arrows. Army 0 is only a starting value for slot
  // 1, which is passed to ValidateArmyOne below.
  if (!hadArmy && chosen != -1) {
    mForceSelection = 2;
    mReinforcements = 0;
    if (mArmy[1] == -1) mArmy[1] = 0;
  }
  // Giving up the army in slot 0 gives up the other one as well, since neither slot keeps an army
  // alone.
  if (chosen == -1) mArmy[1] = -1;
  mArmy[1] = ValidateArmyOne(mArmy[1], 1);
}

// Unlike NextArmyZero, this ring has no place for "no army"; that choice is made in slot 0. With
// no armies the loop does not run, so the remainder by count never divides by zero.
void CSkirmishInfo::NextArmyOne(std::int32_t direction) {
  const std::int32_t count = GetArmyCount();
  const std::uint32_t enemy = mSwapSides ? 0u : 1u;
  const bool hadArmy = mArmy[1] != -1;
  for (std::int32_t k = 1; k <= count; ++k) {
    // With 5 armies, up from 4 gives 5 % 5 = 0, and down from 0 gives -1, which the next line
    // turns into 4.
    std::int32_t candidate = direction < 0 ? mArmy[1] - k : (mArmy[1] + k) % count;
    if (candidate < 0) candidate += count;
    if (candidate < FirstOfferedArmy() || candidate >= count) continue;
    // With the filter on, only armies of the opposing side are taken; with it off, slot 1 may hold
    // an army of any side.
    if (mArmyFilter && GetArmy(candidate).side != enemy) continue;
    mArmy[1] = candidate;
    if (!hadArmy) {
      mForceSelection = 2;
      mReinforcements = 0;
      // Slot 0 must not stay empty once slot 1 has an army, so it gets the first one.
      if (mArmy[0] == -1) mArmy[0] = 0;
    }
    mArmy[1] = ValidateArmyOne(mArmy[1], direction < 0 ? -1 : 1);
    return;
  }
}

// Control names are compared without regard to case. Exit and Create return early; any other name
// runs through all the tests below, then the date is put together again and the screen refreshed.
// An unknown name therefore changes no setting by itself and still returns true; only a null
// control returns false.
bool CSkirmishInfo::HandleScreenEvent(CUIObject* control) {
  if (!control) return false;
  const char* name = control->GetName();
  auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  CGame* game = GetGame();
  if (is("Skirmish_Exit")) {
    if (CUIManager* ui = GetUIManager()) ui->HideScreen("Skirmish");
    // Inside a lobby the main menu is not shown, because the player returns to the lobby.
    if (game && !gSkirmishLobby) game->ShowMainMenu();
    ReleaseRandomMapScript();
    return true;
  }
  if (is("Skirmish_Create")) {
    // In a lobby the set-up is only handed over and the screen closed; outside one the game starts
    // from it directly.
    if (gSkirmishLobby) {
      gSkirmishLobby->TakeSkirmishChoice();
      if (CUIManager* ui = GetUIManager()) ui->HideScreen("Skirmish");
    } else if (game) {
      game->StartSkirmish();
    }
    // The script is released last, after the lobby or the game has taken the set-up.
    ReleaseRandomMapScript();
    return true;
  }
  const std::int32_t step = IsKeyDown(VK_SHIFT) ? 10 : 1;
  const std::int32_t pointsStep = IsKeyDown(VK_SHIFT) ? 1000 : 100;
  // The date is split here and joined again just before the refresh. The month and year buttons
  // work on these two locals; a write to mDate in between would be lost.
  std::int32_t month = ((mDate % 12) + 12) % 12;
  std::int32_t year = (mDate - month) / 12;
  const std::int32_t styles = GetStyleCount();

  if (is("Skirmish_Toggle")) mAdvanced = mAdvanced ? 0 : 1;
  if (is("Skirmish_MapSizeDown")) mMapSizePreset = PresetStep(mMapSizePreset, -1);
  if (is("Skirmish_MapSizeUp")) mMapSizePreset = PresetStep(mMapSizePreset, 1);
  // A size the button cannot change leaves the preset as it was.
  std::int32_t* sizes[2] = {&mWidth, &mHeight};
  const char* sizeNames[2][2] = {{"Skirmish_WidthDown", "Skirmish_WidthUp"}, {"Skirmish_HeightDown", "Skirmish_HeightUp"}};
  for (int i = 0; i < 2; ++i) {
    std::int32_t& size = *sizes[i];
    const std::int32_t before = size;
    if (is(sizeNames[i][0]) && size > SKIRMISH_MIN_MAP_SIZE) --size;
    if (is(sizeNames[i][1]) && size < SKIRMISH_MAX_MAP_SIZE) ++size;
    if (size != before) mMapSizePreset = SKIRMISH_CUSTOM_SIZE;
  }
  // Numbers without a tag are skipped and the search wraps. If only types 0 to 2 have tags, up
  // from 2 tries 3 to 255 in vain and arrives at 0.
  if (is("Skirmish_TypeDown") || is("Skirmish_TypeUp"))
    mMapType = NextTagged(mMapType, is("Skirmish_TypeUp") ? 1 : -1, "IDS_SKIRMISH_MAP_TYPE_%d", [this] { mCustomOption = 0; });
  if (is("Skirmish_StyleDown")) {
    // The arrows go round the styles 2 to styles - 1 and never stop at 0 or 1. With 8 styles, down
    // from 2 sets 8 and then 7, and up from 7 returns to 2.
    if (mStyleIndex <= 2) mStyleIndex = styles;
    --mStyleIndex;
    SetStyleName();
  }
  if (is("Skirmish_StyleUp")) {
    if (++mStyleIndex >= styles) mStyleIndex = 2;
    SetStyleName();
  }
  if (is("Skirmish_FortificationDown")) mFortification = Slide(mFortification, -step);
  if (is("Skirmish_FortificationUp")) mFortification = Slide(mFortification, step);
  if (is("Skirmish_OpenDown")) mOpenness = Slide(mOpenness, -step);
  if (is("Skirmish_OpenUp")) mOpenness = Slide(mOpenness, step);
  if (is("Skirmish_DamageDown")) mDamage = Slide(mDamage, -step);
  if (is("Skirmish_DamageUp")) mDamage = Slide(mDamage, step);
  if (is("Skirmish_ScenarioDown") || is("Skirmish_ScenarioUp"))
    mScenarioType = NextTagged(mScenarioType, is("Skirmish_ScenarioUp") ? 1 : -1, "IDS_SKIRMISH_TYPE_%d", [] {});
  if (is("Skirmish_ForceSizeDown")) mForceSizePreset = PresetStep(mForceSizePreset, -1);
  if (is("Skirmish_ForceSizeUp")) mForceSizePreset = PresetStep(mForceSizePreset, 1);
  for (int s = 0; s < 2; ++s) {
    if (is(KernelFormat("Skirmish_Points%dDown", s).c_str())) {
      // A side keeps at least 100 points: 600 less a Shift step of 1000 would be -400 and becomes
      // 100.
      mPoints[s] = std::max(100, mPoints[s] - pointsStep);
      mForceSizePreset = SKIRMISH_CUSTOM_SIZE;
    }
    if (is(KernelFormat("Skirmish_Points%dUp", s).c_str())) {
      mPoints[s] += pointsStep;
      mForceSizePreset = SKIRMISH_CUSTOM_SIZE;
    }
  }
  if (is("Skirmish_ForceSelectDown") || is("Skirmish_ForceSelectUp")) {
    // With an army only 0 and 2 are offered, so both arrows do the same switch. Without one, the
    // branches below go round 0, 1 and 2.
    if (mArmy[0] != -1 && gTweak[TWEAK_SKIRMISH_ARMY_LIST_ALLOW_NO_FORCE_SEL] != 0) {
      mForceSelection = mForceSelection == 2 ? 0 : 2;
    } else if (is("Skirmish_ForceSelectDown")) {
      mForceSelection = mForceSelection == 0 ? 2 : static_cast<std::uint8_t>(mForceSelection - 1);
    } else {
      mForceSelection = mForceSelection >= 2 ? 0 : static_cast<std::uint8_t>(mForceSelection + 1);
    }
  }
  if (is("Skirmish_ReinforceDown") || is("Skirmish_ReinforceUp")) mReinforcements = mReinforcements ? 0 : 1;
  if (is("Skirmish_TurnsDown") || is("Skirmish_TurnsUp")) {
    if (is("Skirmish_TurnsDown") && mTurnLimit > kMinTurns) --mTurnLimit;
    if (is("Skirmish_TurnsUp") && mTurnLimit < kMaxTurns) ++mTurnLimit;
    mMapSizePreset = SKIRMISH_CUSTOM_SIZE;
  }
  // The months stop at 0 and 11 and do not carry into the year.
  if (is("Skirmish_MonthDown") && month > 0) --month;
  if (is("Skirmish_MonthUp") && month < 11) ++month;
  if (is("Skirmish_YearDown") && year > mFirstYear) --year;
  if (is("Skirmish_YearUp") && year < mLastYear) ++year;
  if (is("Skirmish_Side0Down") || is("Skirmish_Side0Up")) {
    mSwapSides = mSwapSides ? 0 : 1;
    if (mArmy[0] != -1) {
      // With the filter on, the two armies belong to opposite sides, so exchanging them suits the
      // new sides. With it off, slot 1 may hold any side's army, which could be wrong for slot 0,
      // so both are cleared.
      if (mArmyFilter) {
        std::swap(mArmy[0], mArmy[1]);
      } else {
        mArmy[0] = mArmy[1] = -1;
      }
    }
  }
  if (is("Skirmish_CustomDown") && mCustomOption > 0) --mCustomOption;
  // The next option must have a tag. Unlike the map types, the options are not searched across
  // gaps, so their numbers must run on from 0.
  if (is("Skirmish_CustomUp") && HasTag(KernelFormat("IDS_SKIRMISH_CUSTOM_%d_%d", mMapType, mCustomOption + 1))) ++mCustomOption;
  if (mArmyListLoaded) {
    if (is("Skirmish_ArmyList0Down")) NextArmyZero(-1);
    if (is("Skirmish_ArmyList0Up")) NextArmyZero(1);
    if (is("Skirmish_ArmyList1Down")) NextArmyOne(-1);
    if (is("Skirmish_ArmyList1Up")) NextArmyOne(1);
  }
  if (is("Skirmish_CampaignButton")) OpenCampaignChooser();
  if (is("SkirmishCampaign_OK")) {
    TakeCampaignChoice();
    if (CUIManager* ui = GetUIManager()) ui->HideScreen("SkirmishCampaign");
  }
  if (is("SkirmishCampaign_Cancel")) {
    mCampaignChoices.reset();
    if (CUIManager* ui = GetUIManager()) ui->HideScreen("SkirmishCampaign");
  }
  if (is("Skirmish_ArmyListFilter")) {
    mArmyFilter = mArmyFilter ? 0 : 1;
    // Slot 1 may hold an army that the filter now excludes. Turning the filter off only widens the
    // choice and needs no check.
    if (mArmyFilter) mArmy[1] = ValidateArmyOne(mArmy[1], 1);
  }
  mDate = year * 12 + month;
  RefreshScreen();
  return true;
}

// Lists the folders under the program's root and then under the player's. A row's data is 0 for
// the default campaign, else the place in mCampaignChoices counted from 1. TakeCampaignChoice
// relies on this numbering. Without a list box the chooser is not shown.
void CSkirmishInfo::OpenCampaignChooser() {
  mCampaignChoices = std::make_unique<std::vector<TCampaignChoice>>();
  CUIListBox* list = ChooserList();
  if (!list) return;
  list->Clear();
  list->AddItem(Text("IDS_SKIRMISH_CAMPAIGN_DEFAULT").c_str(), 0, 0xFFFFFFFF, TUITexture{}, nullptr);
  list->SetSelected(0);
  const bool coopLobby = gSkirmishLobby && gSkirmishLobby->IsCoopGame();
  char user[KERNEL_MAX_PATH];
  const std::string roots[2] = {ChooserRoot(), UserFilePath(ChooserRoot(), user) ? std::string(user) : std::string()};
  for (std::int32_t pass = 0; pass < 2; ++pass) {
    // The player's root is empty if its path could not be made; that pass is then skipped.
    if (roots[pass].empty()) continue;
    const auto entries = FindFilesInDir((roots[pass] + "/*").c_str(), false);
    for (std::uint32_t i = 0; entries && i < entries->mArrayCount; ++i) {
      const KernelFindData& entry = (*entries)[i];
      // Entries without the 0x10 attribute bit are passed over, and so are names that begin with a
      // dot, which covers "." and "..".
      if ((entry.attributes & 0x10u) == 0 || entry.fileName[0] == '.') continue;
      const std::string folder = roots[pass] + "/" + entry.fileName;
      TCampaignChoice choice;
      std::snprintf(choice.folder, sizeof choice.folder, "%s", entry.fileName);
      // Origin 1 is the program's root and 2 the player's; TakeCampaignChoice tests for 2 when it
      // builds the path.
      choice.origin = pass + 1;
      if (std::unique_ptr<CParserFile> file = ReadCampaignFile(folder, pass == 1)) {
        bool on = false;
        if (file->GetDefaultChunk()->GetBool("NOSKIRMISH", on) && on) choice.flags |= SKIRMISH_CHOICE_NO_SKIRMISH;
        on = false;
        if (file->GetDefaultChunk()->GetBool("COOP", on) && on) choice.flags |= SKIRMISH_CHOICE_COOP;
      }
      // Campaigns that are not offered are stored too, so list rows and vector places can differ.
      // If the first folder is hidden and the second offered, that row carries 2 and is found at
      // index 1.
      mCampaignChoices->push_back(choice);
      const std::u16string name = CampaignName(folder, entry.fileName);
      const bool offered = (choice.flags & SKIRMISH_CHOICE_NO_SKIRMISH) == 0 && (!coopLobby || (choice.flags & SKIRMISH_CHOICE_COOP));
      if (offered) list->AddItem(name.c_str(), static_cast<std::int32_t>(mCampaignChoices->size()), 0xFFFFFFFF, TUITexture{}, nullptr);
    }
  }
  if (CUIManager* ui = GetUIManager()) ui->ShowScreen("SkirmishCampaign");
}

// Makes the selected row the campaign. The default row, no selection or a number outside the
// choices all mean the core campaign.
void CSkirmishInfo::TakeCampaignChoice() {
  // Noted before the campaign changes. A turn limit still equal to the army list's follows that
  // value at the end; one the player has changed stays.
  const bool listTurns = mTurnLimit == mArmyListTurnLimit;
  const CUIListBox* list = ChooserList();
  const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
  std::string path = SKIRMISH_CORE_CAMPAIGN;
  std::snprintf(mCampaignEntry, sizeof mCampaignEntry, "%s", SKIRMISH_CORE_CAMPAIGN);
  if (row && row->data > 0 && mCampaignChoices && static_cast<std::size_t>(row->data) <= mCampaignChoices->size()) {
    const TCampaignChoice& choice = (*mCampaignChoices)[static_cast<std::size_t>(row->data - 1)];
    mCampaignKind = 0;
    std::snprintf(mCampaignEntry, sizeof mCampaignEntry, "%s", choice.folder);
    // Only the stored entry is put in capitals; the path below keeps the folder's own spelling.
    KernelStrUpr(mCampaignEntry);
    path = std::string(ChooserRoot()) + "/" + choice.folder;
    char user[KERNEL_MAX_PATH];
    // The kind becomes 1 only if the player's path can be made; otherwise the path under the
    // program's root and kind 0 stand.
    if (choice.origin == 2 && UserFilePath(path.c_str(), user)) {
      path = user;
      mCampaignKind = 1;
    }
  }
  CGame* game = GetGame();
  // Choosing the campaign already loaded, in whatever case it is spelt, keeps the armies and the
  // script.
  if (game && KernelStricmp(path.c_str(), game->SaveHeader().campaign) != 0) {
    ReleaseRandomMapScript();
    // Army numbers are places in the old campaign's list and mean nothing in the next one, so they
    // are cleared before the paths change.
    mArmy[0] = mArmy[1] = -1;
    game->SetCampaignPaths(path.c_str(), false);
    GetRandomMapScript();
  }
  if (listTurns) mTurnLimit = mArmyListTurnLimit;
  mCampaignChoices.reset();
}
