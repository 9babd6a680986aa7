#pragma once
// What the UI asks of the game flow, which game/ fills once it exists: the handler of the
// CUSTOM command and the folder of the loaded campaign.
#include <cstdint>

class CUIObject;

// Called by a CUSTOM command with the object whose command list ran and the number.
using UICustomCommandHandler = void (*)(CUIObject* object, int32_t number);

class CUICampaignFolder {
 public:
  virtual ~CUICampaignFolder() = default;
  // The loaded campaign's folder name, or null when no campaign is loaded.
  virtual const char* GetCampaignFolder() const = 0;
};
