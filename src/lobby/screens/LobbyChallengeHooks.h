#pragma once
// The new-game screen and the challenge actions of the lobby screen: the scenario catalogue,
// issuing, accepting, and the texts of a skirmish. The lobby screen calls these for the
// controls they own and for what the lists show of a scenario; the catalogue's own code
// fills them in. The plain form here knows a scenario from the installed files alone.
#include "lobby/screens/LobbyLists.h"
#include "ui/UITypes.h"

#include <map>
#include <string>

class CLobbyScreen;
class CUIObject;

class CLobbyChallengeHooks {
 public:
  virtual ~CLobbyChallengeHooks() = default;
  // On activation: the new-game screen starts again from the installed content.
  virtual void Refresh(CLobbyScreen&) {}
  // The player leaves the lobby.
  virtual void Leave(CLobbyScreen&) {}
  // The catalogue record of a listed game's scenario, or null when the player lacks it.
  virtual const TLobbyScenarioInfo* FindScenario(const TLobbyGame& game);
  // A listed skirmish's row text, and its detail text.
  virtual std::u16string DescribeSkirmish(const TLobbyGame& game, std::u16string& detail);
  // Events of "LobbyIssuePlayButton", "LobbyAcceptPlayButton", "LobbyAcceptList" and the
  // new-game screen's objects; true when the event was used up.
  virtual bool HandleEvent(CLobbyScreen&, CUIObject&, const CUIEvent&) { return false; }
  // The accept list's selection changed (also after a refill).
  virtual void OnAcceptSelection(CLobbyScreen&) {}

 private:
  std::map<std::string, TLobbyScenarioInfo> mKnown;  // by map name
  std::map<std::string, bool> mLacking;
};
