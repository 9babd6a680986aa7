/*
 * Builds the card screen's grid of card-type buttons and draws the large picture of the chosen
 * type. OnActivate creates the buttons and picks type 0; a click arrives in HandleEvent, which
 * turns the button's id back into a type number for ChooseCardType, and Render draws the texture
 * chosen there. Consecutive ids tie the objects together: buttons count up from UI_ID_BONUS_TYPES,
 * and removal walks a run of ids until one is missing.
 */
#include "game/cards/BonusControl.h"

#include "data/ParserChunk.h"
#include "data/Tweak.h"
#include "kernel/files/KernelFileSystem.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdio>
#include <string>

namespace {

// The type ids must stop where the card ids begin: 0xCC00 - 0xCB00 leaves room for 256 buttons.
constexpr int32_t kMostTypeButtons = UI_ID_BONUS_CARDS - UI_ID_BONUS_TYPES;

// The campaign's CARDS folder when it holds the file, else the core's.
std::string CardsFolder(const char* file) {
  CUIManager* manager = GetUIManager();
  const char* campaign = manager ? manager->GetCampaignFolder() : nullptr;
  if (campaign && *campaign) {
    std::string folder = std::string(campaign) + "/CARDS";
    // The test is made per file, so a campaign may replace a single picture and still get the rest
    // from the core.
    if (KernelFileExists((folder + "/" + file).c_str())) return folder;
  }
  return "CORE/CARDS";
}

// Deletes the objects of ids base, base + 1, ... up to the first that does not exist.
void DeleteRun(int32_t base) {
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  for (int32_t i = 0;; ++i) {
    CUIObject* object = manager->FindObjectById(UIObjectId{base + i});
    if (!object) return;
    delete object;
  }
}

}  // namespace

CBonusControl::CBonusControl(UIObjectId id, CUIObject* parent, const KernelRect& cardRect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_BONUSCONTROL;
  SetVirtualRect(cardRect, false);
  mCardRect = mRect;
}

CUIObject* CBonusControl::Make(const TUIObjectSpec& spec) {
  auto* control = new CBonusControl(spec.id, spec.parent, spec.rect);
  int32_t values[BONUS_BOUNCE_GROUPS * 3];
  const uint32_t count = spec.chunk ? spec.chunk->GetValueArray("BOUNCE", values, BONUS_BOUNCE_GROUPS * 3) : 0;
  // Values fill the groups in order, so the fifth (i = 4) goes to group 1, entry 1; those not
  // given keep the header's defaults.
  for (uint32_t i = 0; i < count; ++i) control->mBounce[i / 3][i % 3] = values[i];
  return control;
}

void CBonusControl::Update(bool active, bool animate) { (void)active, (void)animate; }

void CBonusControl::OnActivate(int32_t value) {
  (void)value;
  const int32_t columns = gTweak[TWEAK_LAYOUT_CARD_TYPE_WIDTH], rows = gTweak[TWEAK_LAYOUT_CARD_TYPE_HEIGHT];
  const int32_t width = gTweak[TWEAK_LAYOUT_CARD_TYPE_BUTTON_WIDTH];
  const int32_t height = gTweak[TWEAK_LAYOUT_CARD_TYPE_BUTTON_HEIGHT];
  const int32_t left = gTweak[TWEAK_LAYOUT_CARD_TYPE_LEFT], top = gTweak[TWEAK_LAYOUT_CARD_TYPE_TOP];
  int32_t n = 0;
  for (int32_t c = 0; c < columns; ++c) {
    // Numbering runs down each column first: with 3 rows, button 3 is the top of the second
    // column.
    for (int32_t r = 0; r < rows && n < kMostTypeButtons; ++r, ++n) {
      const int32_t x = c * width + left, y = r * height + top;
      auto* button = new CUIButton(UIObjectId{UI_ID_BONUS_TYPES + n}, this, KernelRect{x, y, x + width, y + height},
                                   nullptr);
      char icon[32];
      std::snprintf(icon, sizeof icon, "ICON%d.TGA", n);
      button->SetImage(UIFindTexture(CardsFolder(icon).c_str(), icon));
      // An icon is one picture, not a sheet of a button's four states.
      button->mSingleImage = true;
      // A button 80 wide and 40 high gets a V scale of 40 / 80 * 0.5 = 0.25, and its U scale is
      // left alone.
      if (width > height) button->mIconScaleV = static_cast<float>(height) / static_cast<float>(width) * 0.5f;
      if (height > width) button->mIconScaleU = static_cast<float>(width) / static_cast<float>(height) * 0.5f;
    }
  }
  ChooseCardType(0);
}

void CBonusControl::OnDeactivate() {
  DeleteRun(UI_ID_BONUS_CARDS);
  DeleteRun(UI_ID_BONUS_TYPES);
}

void CBonusControl::ChooseCardType(int32_t type) {
  DeleteRun(UI_ID_BONUS_CARDS);
  mCardType = type;
  char name[32];
  std::snprintf(name, sizeof name, "TYPE%d.TGA", type);
  mCardImage = UIFindTexture(CardsFolder(name).c_str(), name);
}

bool CBonusControl::HandleEvent(const CUIEvent* event) {
  if (event && (event->ID & UI_ID_BONUS_TYPES) == UI_ID_BONUS_TYPES) ChooseCardType(event->ID - UI_ID_BONUS_TYPES);
  return false;
}

void CBonusControl::Render(float value) {
  (void)value;
  CUIManager* manager = GetUIManager();
  // A type without a loaded picture draws nothing.
  if (!manager || !mCardImage.handle) return;
  manager->DrawQuad(mCardRect, mCardImage, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
}
