#pragma once
// The battle UI seam: the screens and objects the battle shows and hides by name, questions
// whose answers come back later, errors and the loading screen.
#include <cstdint>

// Receives the answer of a confirmation: 1 for OK.
using BattleConfirmCallback = void (*)(std::int32_t answer);

class CBattleUI {
 public:
  virtual ~CBattleUI() = default;
  // Unknown names do nothing.
  virtual void ShowScreen(const char* name) = 0;
  virtual void HideScreen(const char* name) = 0;
  virtual void ShowObject(const char* name, bool visible, bool recurse) = 0;
  virtual void ShowConfirm(const char16_t* text, BattleConfirmCallback callback) = 0;
  virtual void ShowError(const char16_t* text) = 0;
  virtual void ShowLoading() = 0;
};
