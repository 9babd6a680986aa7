// The results screen: each squad type's kills and losses, the achievement stars and their
// turning to done; the casualty icons; the deploy/fight button's background.
#include "battle/screen/BattleResults.h"

#include "battle/BattleDisplay.h"

#include "battle/screen/AchievementStars.h"
#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/combat/Combat.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kKillsIconFolder = "DATA/UI/TEXTURES/ICONS";
constexpr const char* kDeployFightBack = "DEPLOYFIGHTBUTTON_BACK";
// The gap between two columns of casualty icons.
constexpr std::int32_t kKillsColumnGap = 10;

// "<unit name> x<count>".
std::u16string KillsTooltip(const CSquadTemplate& squad, std::int32_t count) {
  std::u16string text = gStringStore ? gStringStore->GetStringIndexed("IDS_UNITNAME", squad.mStringId) : u"";
  text += u" x";
  for (char c : std::to_string(count)) text += static_cast<char16_t>(c);
  return text;
}

constexpr const char* kResultsScreen = "Results";
constexpr const char* kResultsStarPrefix = "ResultsAchStar";
// The results turn the met stars to done one by one: the last star at this frame, each star
// before it this many frames later.
constexpr std::int32_t kFirstStarFrame = 50;
constexpr std::int32_t kStarFrameGap = 5;

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The star "<prefix><index>"; null when there is none or it is no BUTTON.
CUIButton* StarButton(const char* prefix, std::int32_t index) {
  CUIManager* manager = GetUIManager();
  const std::string name = std::string(prefix) + std::to_string(index);
  return dynamic_cast<CUIButton*>(manager ? manager->FindObject(name.c_str()) : nullptr);
}

// The star's label "<prefix>Label<index>"; null when the screen has none.
CUIText* StarLabel(const char* prefix, std::int32_t index) {
  CUIManager* manager = GetUIManager();
  const std::string name = std::string(prefix) + "Label" + std::to_string(index);
  return dynamic_cast<CUIText*>(manager ? manager->FindObject(name.c_str()) : nullptr);
}

// The name on the star's label, or on the star when it has none.
void SetStarName(CUIButton& star, CUIText* label, const char16_t* name) {
  if (label) label->SetText(name);
  star.SetText(label ? u"" : name);
}

}  // namespace

std::string AchievementStringTag(const TAchievementSlot& slot) {
  const void* end = std::memchr(slot.name, 0, sizeof slot.name);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - slot.name) : sizeof slot.name;
  return ACHIEVEMENT_STRING_PREFIX + std::string(slot.name, length);
}

void ShowAchievementStars(const TAchievementSlot* records, const char* prefix) {
  std::uint32_t next = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS); ++i) {
    CUIButton* star = StarButton(prefix, i);
    if (!star) continue;
    CUIText* label = StarLabel(prefix, i);
    star->mSingleImage = true;
    star->SetImageByName(ACHIEVEMENT_STAR_TEXTURE);
    if (records[MAX_SCENARIO_ACHIEVEMENTS - 1 - static_cast<std::uint32_t>(i)].name[0] == '\0') {
      star->SetEnabled(false, false);
      SetStarName(*star, label, u"");
      continue;
    }
    // The next record in list order that has a name.
    while (next < MAX_SCENARIO_ACHIEVEMENTS && records[next].name[0] == '\0') ++next;
    if (next >= MAX_SCENARIO_ACHIEVEMENTS) break;
    const TAchievementSlot& record = records[next++];
    star->SetEnabled(true, false);
    SetStarName(*star, label, gStringStore ? gStringStore->GetString(AchievementStringTag(record).c_str()) : u"");
    if (record.met) star->SetImageByName(ACHIEVEMENT_STAR_DONE_TEXTURE);
  }
}

// The results screen "Results" : each squad type's kills and losses, the scenario's
// achievement stars, and the achievements met in this battle added to the player's record, which is
// saved. While the screen shows, the per-frame update turns the met stars to done one by one, the
// last star first (AnimateResultsStar).
void CBattleResults::FillResults() {
  mState.mResultsFrame = 0;
  CUIManager* manager = GetUIManager();
  const CCombat* combat = mBattle.GetCombat();
  if (manager && combat && gSideArena) {
    const std::int32_t local = mState.mViewingSide == 1 ? 1 : 0;
    const std::uint32_t types = std::min<std::uint32_t>(gSideArena->mNumSquadTypes, MAX_SQUAD_TYPES);
    for (std::uint32_t i = 0; i < types; ++i) {
      const std::string n = std::to_string(i);
      const std::int32_t kills = combat->mCasualtiesByType[1 - local][i];
      const std::int32_t losses = combat->mCasualtiesByType[local][i];
      manager->SetObjectText(("ResultsType" + n).c_str(),
                             gStringStore ? gStringStore->GetStringIndexed("IDS_SQUADTYPE", static_cast<std::int32_t>(i)) : u"");
      manager->SetObjectText(("ResultsKills" + n).c_str(), Widen(std::to_string(kills)).c_str());
      manager->SetObjectText(("ResultsCas" + n).c_str(), Widen(std::to_string(losses)).c_str());
    }
  }

  TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS];
  RecordAchievements(slots);
  // The stars come up undone; the update turns the met ones.
  ShowAchievementStars(slots, kResultsStarPrefix);
}

// What the results add to the player's record: the scenario's achievements by slot, those met in
// this battle added to the record once, and the record saved. False when the record could not be
// written; true without a record.
bool CBattleResults::RecordAchievements(TAchievementSlot (&slots)[MAX_SCENARIO_ACHIEVEMENTS]) {
  std::memset(slots, 0, sizeof slots);
  CAchievementRecord* record = mBattle.Game().GetAchievementRecord();
  const char* scenario = mState.mSetup.scenarioPath.c_str();
  const std::uint32_t count = std::min(mState.mAchievementCount, MAX_SCENARIO_ACHIEVEMENTS);
  const std::size_t prefix = std::strlen(ACHIEVEMENT_FUNCTION_PREFIX);
  for (std::uint32_t i = 0; i < count && mState.mScenarioScript; ++i) {
    const CCScript& script = *mState.mScenarioScript->GetScript();
    const std::int32_t function = mState.mAchievementFunctions[i];
    if (function < 0 || function >= script.GetFunctionCount()) continue;
    const char* name = script.GetFunction(function).name;
    if (std::strlen(name) < prefix) continue;
    std::snprintf(slots[i].name, sizeof slots[i].name, "%s", name + prefix);
    if ((mState.mAchievementsMet & (1u << i)) && record && !record->HasMet(scenario, name)) record->AddMet(scenario, name, i);
  }
  return !record || record->Save();
}

void CBattleResults::AnimateResultsStar(std::int32_t star) {
  const std::int32_t count = static_cast<std::int32_t>(std::min(mState.mAchievementCount, MAX_SCENARIO_ACHIEVEMENTS));
  const std::int32_t first = static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS) - count;
  if (star < first || star >= static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS)) return;
  if (!(mState.mAchievementsMet & (1u << (star - first)))) return;
  if (CUIButton* button = StarButton(kResultsStarPrefix, star)) button->SetImageByName(ACHIEVEMENT_STAR_DONE_TEXTURE);
  if (CUIManager* manager = GetUIManager()) manager->PlayScreenAnim(kResultsScreen, ("Ach" + std::to_string(star)).c_str());
}

void CBattleResults::UpdateResultsStars() {
  const std::int32_t last = kFirstStarFrame + kStarFrameGap * static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS - 1);
  CUIManager* manager = GetUIManager();
  if (mState.mResultsFrame < 0 || !manager || !manager->IsScreenActive(kResultsScreen)) return;
  const std::int32_t frame = mState.mResultsFrame;
  mState.mResultsFrame = frame < last ? frame + 1 : -1;
  if (frame < kFirstStarFrame || (frame - kFirstStarFrame) % kStarFrameGap != 0) return;
  AnimateResultsStar(static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS) - 1 - (frame - kFirstStarFrame) / kStarFrameGap);
}

void CBattleResults::ReleaseKillsDisplay() {
  CUIManager* manager = GetUIManager();
  // The container goes with its parent when the UI is made again: only one still there is
  // deleted.
  if (mState.mKillsContainer && manager && manager->FindObjectById(KILLS_DISPLAY_FIRST_ID) == mState.mKillsContainer) {
    delete mState.mKillsContainer;
  }
  mState.mKillsContainer = nullptr;
}

// The kills and losses by unit type ("BattleResults"), from its button or its keys.
void CBattleResults::ShowKillsResults() {
  mBattle.UI().ShowScreen("BattleResults");
  FillKillsDisplay("BattleResults");
}

// The results screen's casualty icons under the UI object of that name, made again on every fill;
// the deploy/fight button's background in the side icon of the side to move.
void CBattleResults::FillKillsDisplay(const char* name) {
  ReleaseKillsDisplay();
  CUIManager* manager = GetUIManager();
  CUIObject* parent = manager && name ? manager->FindObject(name) : nullptr;
  const CCombat* combat = mBattle.GetCombat();
  if (!parent || !combat || !gSideArena) return;
  // Ids count up from the container's, in 32-bit unsigned steps.
  std::uint32_t nextId = static_cast<std::uint32_t>(KILLS_DISPLAY_FIRST_ID.value);
  const auto takeId = [&nextId] { return UIObjectId{static_cast<std::int32_t>(nextId++)}; };
  mState.mKillsContainer = new CUIText(takeId(), parent, KernelRect{});

  const std::int32_t size = gTweak[TWEAK_LAYOUT_KILLS_SIZE];
  const std::int32_t deltaY = gTweak[TWEAK_LAYOUT_KILLS_DELTA_Y];
  const std::int32_t width = gTweak[TWEAK_LAYOUT_KILLS_WIDTH];
  const float widest = static_cast<float>(gTweak[TWEAK_LAYOUT_KILLS_DEFAULT]);
  for (std::int32_t side = 1; side >= 0; --side) {
    // A side's losses are the other side's kills: the viewer's kills are the enemy's losses.
    const bool viewers = side == mState.mViewingSide;
    std::int32_t originX = gTweak[viewers ? TWEAK_LAYOUT_KILLS_ENEMY_X : TWEAK_LAYOUT_KILLS_ME_X];
    const std::int32_t originY = gTweak[viewers ? TWEAK_LAYOUT_KILLS_ENEMY_Y : TWEAK_LAYOUT_KILLS_ME_Y];
    std::int32_t row = 0;
    for (std::uint32_t index = 0; index < MAX_SQUAD_TEMPLATES; ++index) {
      const std::int32_t count = combat->mCasualtiesByTemplate[side][index];
      if (count <= 0) continue;
      // Live play counts only the templates there are; a saved battle's counters are outside
      // input, and one beyond the templates has no icon or name to show.
      if (index >= gSideArena->GetSquadTemplateCount()) continue;
      const CSquadTemplate& squad = gSideArena->GetSquadTemplate(index);
      float step = static_cast<float>(width) / static_cast<float>(count);
      if (step > widest) step = widest;
      const std::u16string tooltip = KillsTooltip(squad, count);
      const std::string icon = std::string(squad.mIconName) + ".TGA";
      const std::int32_t top = originY + row;
      const auto addIcon = [&](std::int32_t left) {
        auto* image = new CUIImage(takeId(), mState.mKillsContainer, KernelRect{left, top, left + size, top + size}, nullptr,
                                   -1, -1);
        image->SetTexture(UIFindTexture(kKillsIconFolder, icon.c_str()));
        image->mTexelAligned = true;
        image->SetTooltipText(tooltip.c_str(), 0);
      };
      float x = static_cast<float>(originX);
      if (step >= 1.0f) {
        for (std::int32_t k = 0; k < count; ++k, x += step) addIcon(static_cast<std::int32_t>(x));
      } else {
        // More casualties than units of width (a count a saved battle may carry): the icons
        // would stand on every place of the width, most of them on top of each other; each
        // place gets one.
        const double exact = std::min(static_cast<double>(width) / static_cast<double>(count), static_cast<double>(widest));
        const double span = exact * static_cast<double>(count - 1);
        const auto last = static_cast<std::int32_t>(static_cast<double>(x) + span);
        for (auto left = static_cast<std::int32_t>(x); left <= last; ++left) addIcon(left);
      }
      row += deltaY;
      if (row + deltaY > gTweak[TWEAK_LAYOUT_KILLS_HEIGHT]) {
        originX += width + kKillsColumnGap;
        row = 0;
      }
    }
  }
}

void CBattleResults::DeployFightBack() {
  if (mState.mSideToMove < 0 || mState.mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  CUIManager* manager = GetUIManager();
  auto* image = dynamic_cast<CUIImage*>(manager ? manager->FindObject(kDeployFightBack) : nullptr);
  if (!image) return;
  TUITexture icon;
  icon.handle = mState.mSideIcons[mState.mSideToMove];
  mBattle.Assets().GetTextureSize(icon.handle, icon.width, icon.height);
  image->SetTexture(icon);
}
