#pragma once
// What the UI asks of the game flow, which game/ fills once it exists: the handler of the
// CUSTOM command, the table of event handlers that UI files name, the main menu and the
// folder of the loaded campaign.
#include "ui/UITypes.h"

#include <cstdint>

class CUIObject;

// Called by a CUSTOM command with the object whose command list ran and the number.
using UICustomCommandHandler = void (*)(CUIObject* object, int32_t number);

// The event handler that HANDLER names in a UI file (any case), or null when the game has
// none of that name.
using UIHandlerLookup = UIEventHandler (*)(const char* name);

// Shows the main menu; the flag is the game's (0 after a disconnection).
using UIMainMenuHandler = void (*)(int32_t flag);

class CUICampaignFolder {
 public:
  virtual ~CUICampaignFolder() = default;
  // The loaded campaign's folder name, or null when no campaign is loaded.
  virtual const char* GetCampaignFolder() const = 0;
};
