#pragma once
// CBonusControl (TYPE BONUSCONTROL): the card screen's control. Shown, it lays out a grid of
// card-type buttons (the Layout*CardType* settings) with the campaign's icons and shows the
// large picture of the chosen type over its card rectangle; a click on a type button chooses
// that type. The cards of a type (objects with ids from UI_ID_BONUS_CARDS up) are made
// elsewhere; choosing another type removes them.
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"
#include "ui/files/UIObjectSpec.h"

#include <cstdint>

inline constexpr int32_t UI_ID_BONUS_TYPES = 0xCB00;  // type button n has this id + n
inline constexpr int32_t UI_ID_BONUS_CARDS = 0xCC00;
inline constexpr int32_t BONUS_BOUNCE_GROUPS = 3;

class CBonusControl : public CUIObject {
 public:
  // The card rectangle is given in 1024 x 768 units.
  CBonusControl(UIObjectId id, CUIObject* parent, const KernelRect& cardRect);
  // The UI file loader's factory of TYPE BONUSCONTROL (BOUNCE fills the three groups).
  static CUIObject* Make(const TUIObjectSpec& spec);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnActivate(int32_t value) override;
  void OnDeactivate() override;
  // A type button's event chooses its type; every event goes on.
  bool HandleEvent(const CUIEvent* event) override;

  // Removes the shown cards, then shows the type's picture "TYPE%d.TGA" of the campaign's
  // CARDS folder (the core's when the campaign has none).
  void ChooseCardType(int32_t type);
  int32_t GetCardType() const { return mCardType; }
  const TUITexture& GetCardImage() const { return mCardImage; }

  int32_t mBounce[BONUS_BOUNCE_GROUPS][3] = {{1000, 1000, 70}, {1000, 1000, 70}, {1000, 1000, 70}};

 private:
  KernelRect mCardRect;  // pixels
  int32_t mCardType = 0;
  TUITexture mCardImage;
};
