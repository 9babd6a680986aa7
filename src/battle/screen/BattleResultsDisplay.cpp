// The results screen's casualty icons and the deploy/fight button's background.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleAssets.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"
#include "ui/widgets/UIWidgetTextures.h"
#include "world/combat/Combat.h"
#include "world/units/SideArena.h"

#include <algorithm>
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

}  // namespace

void CBattleDisplay::ReleaseKillsDisplay() {
  CUIManager* manager = GetUIManager();
  // The container goes with its parent when the UI is made again: only one still there is
  // deleted.
  if (mKillsContainer && manager && manager->FindObjectById(KILLS_DISPLAY_FIRST_ID) == mKillsContainer) {
    delete mKillsContainer;
  }
  mKillsContainer = nullptr;
}

void CBattleDisplay::FillKillsDisplay(const char* name) {
  ReleaseKillsDisplay();
  CUIManager* manager = GetUIManager();
  CUIObject* parent = manager && name ? manager->FindObject(name) : nullptr;
  if (!parent || !mCombat || !gSideArena) return;
  // Ids count up from the container's, in 32-bit unsigned steps.
  std::uint32_t nextId = static_cast<std::uint32_t>(KILLS_DISPLAY_FIRST_ID.value);
  const auto takeId = [&nextId] { return UIObjectId{static_cast<std::int32_t>(nextId++)}; };
  mKillsContainer = new CUIText(takeId(), parent, KernelRect{});

  const std::int32_t size = gTweak[TWEAK_LAYOUT_KILLS_SIZE];
  const std::int32_t deltaY = gTweak[TWEAK_LAYOUT_KILLS_DELTA_Y];
  const std::int32_t width = gTweak[TWEAK_LAYOUT_KILLS_WIDTH];
  const float widest = static_cast<float>(gTweak[TWEAK_LAYOUT_KILLS_DEFAULT]);
  for (std::int32_t side = 1; side >= 0; --side) {
    // A side's losses are the other side's kills: the viewer's kills are the enemy's losses.
    const bool viewers = side == mViewingSide;
    std::int32_t originX = gTweak[viewers ? TWEAK_LAYOUT_KILLS_ENEMY_X : TWEAK_LAYOUT_KILLS_ME_X];
    const std::int32_t originY = gTweak[viewers ? TWEAK_LAYOUT_KILLS_ENEMY_Y : TWEAK_LAYOUT_KILLS_ME_Y];
    std::int32_t row = 0;
    for (std::uint32_t index = 0; index < MAX_SQUAD_TEMPLATES; ++index) {
      const std::int32_t count = mCombat->mCasualtiesByTemplate[side][index];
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
        auto* image = new CUIImage(takeId(), mKillsContainer, KernelRect{left, top, left + size, top + size}, nullptr,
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

void CBattleDisplay::DeployFightBack() {
  if (mSideToMove < 0 || mSideToMove >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  CUIManager* manager = GetUIManager();
  auto* image = dynamic_cast<CUIImage*>(manager ? manager->FindObject(kDeployFightBack) : nullptr);
  if (!image) return;
  TUITexture icon;
  icon.handle = mSideIcons[mSideToMove];
  Assets().GetTextureSize(icon.handle, icon.width, icon.height);
  image->SetTexture(icon);
}
