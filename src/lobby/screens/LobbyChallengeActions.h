#pragma once
// The lobby screen's challenge actions in the program: the new-game screen, issuing and
// accepting, done by a CLobbyChallenges over the screen's own lobby and the program's skirmish
// set-up. The actions exist from the screen's first activation, and are the set-up's lobby
// from each activation until the player leaves.
#include "lobby/screens/LobbyChallengeHooks.h"
#include "lobby/LobbyChallenges.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CLobbyCatalogue;

class CLobbyChallengeActions final : public CLobbyChallengeHooks {
 public:
  // `useCatalogue` hears of the new-game catalogue when the actions are made, and of none when
  // they go.
  CLobbyChallengeActions(CSkirmishInfo& setup, std::function<void(const CLobbyCatalogue*)> useCatalogue);
  ~CLobbyChallengeActions() override;

  void Refresh(CLobbyScreen& screen) override;
  void Leave(CLobbyScreen& screen) override;
  bool HandleEvent(CLobbyScreen& screen, CUIObject& control, const CUIEvent& event) override;
  void OnAcceptSelection(CLobbyScreen& screen) override;
  // The new-game catalogue's record once the screen has been activated: the same records the
  // new-game screen offers, with their side names.
  const TLobbyScenarioInfo* FindScenario(const TLobbyGame& game) override;
  // A listed skirmish's settings, its armies named from the catalogue's record of its campaign.
  std::u16string DescribeSkirmish(const TLobbyGame& game, std::u16string& detail) override;

 private:
  CLobbyChallenges& ActionsOf(CLobbyScreen& screen);

  CSkirmishInfo& mSetup;
  std::function<void(const CLobbyCatalogue*)> mUseCatalogue;
  std::unique_ptr<CLobbyChallenges> mActions;
  // What the lists were told of each map name (and skirmish flag), until the catalogue is read
  // again.
  std::map<std::pair<std::string, bool>, std::optional<TLobbyScenarioInfo>> mFound;
  uint32_t mFoundReading = 0;  // the catalogue's reading they came from
};
