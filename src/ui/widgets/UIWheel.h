#pragma once
// CUIWheel (TYPE WHEEL): a gamepad's wheel of choices. Its items (UI objects, buttons as a
// rule) stand on a circle round the anchor; the stick turns the circle, the item nearest the
// top is the current one and pad buttons action it (event 0 for button 10, 1 for button 11).
// Turning onto another item fires event 16 with that item's id.
//
// Angles are degrees, 0 straight up, growing clockwise. A new list of items replaces the old
// one with a short animation: the old items fold in, then the new ones fan out.
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t UI_WHEEL_TURN_EVENT = 16;
inline constexpr int32_t UI_WHEEL_BUTTON_ACTION = 10;
inline constexpr int32_t UI_WHEEL_BUTTON_ALTERNATE = 11;
inline constexpr float UI_WHEEL_CHANGE_START = -10.0f;

struct TUIWheelItem {
  CUIObject* object = nullptr;
  float angle = 0.0f;   // as drawn now
  float target = 0.0f;  // where the item belongs
};

class CUIWheel : public CUIObject {
 public:
  // The anchor (x, y) and the item size are given in 1024 x 768 units; `file` names the
  // wheel's texture.
  CUIWheel(UIObjectId id, CUIObject* parent, int32_t x, int32_t y, int32_t width, int32_t height, const char* file);

  // The radius in 1024 x 768 units (scaled by the smaller screen factor) and the item size.
  void SetGeometry(float radius, int32_t width, int32_t height);
  // Fires the event with the item's id when there is such an item.
  void ActivateItem(uint32_t index, int32_t event);
  // The new items, each with its target angle, become the wheel's list; the old ones leave
  // with the change animation and are deleted at its end. The rotation offset becomes
  // `offset` halfway through.
  void ChangeItems(const std::vector<TUIWheelItem>& items, float offset);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  bool HandleEvent(const CUIEvent* event) override;

  const std::vector<TUIWheelItem>& GetItems() const { return mItems; }
  const std::vector<TUIWheelItem>& GetOutgoing() const { return mOutgoing; }
  uint32_t GetCurrent() const { return mCurrent; }
  float GetOffset() const { return mOffset; }
  bool IsChanging() const { return mChanging; }

  TUITexture mTexture;
  bool mButton10Allowed = true;
  bool mButton11Allowed = false;
  bool mDisabledSelectable = false;
  bool mFixedAngles = false;
  bool mIgnoreEvents = false;

 private:
  bool Selectable(const TUIWheelItem& item);
  void StepTurn(float frameSteps);
  void StepChange(float frameSteps);
  void EndChange();

  std::vector<TUIWheelItem> mItems;
  std::vector<TUIWheelItem> mOutgoing;
  float mOffset = 0.0f;
  float mNextOffset = 0.0f;
  uint32_t mCurrent = 0;
  float mRadius = 0.0f;
  int32_t mItemWidth = 0;
  int32_t mItemHeight = 0;
  float mScreenScale = 1.0f;
  bool mChanging = false;
  float mProgress = 0.0f;
};
