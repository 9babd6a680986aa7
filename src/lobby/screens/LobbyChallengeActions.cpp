/*
 * Passes the lobby screen's events on to a single CLobbyChallenges, made when first needed from
 * the screen's lobby and the program's set-up. Refresh, handled controls and accept choices go
 * through ActionsOf and may create it; Leave, FindScenario and DescribeSkirmish only use one that
 * is already there. Scenario look-ups then come from its catalogue and are remembered until that
 * is read again.
 */
#include "lobby/screens/LobbyChallengeActions.h"

#include "lobby/screens/LobbyScreen.h"
#include "lobby/LobbyCatalogue.h"
#include "lobby/SkirmishDescription.h"
#include "data/StringStore.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"

#include <string>

namespace {

// The controls whose events the actions take. The own-games buttons and the cancel button are
// the screen's, and the accept list's choice comes through OnAcceptSelection: handing those on
// as well would send their requests twice.
bool IsActionControl(const char* name) {
  // The last test compares nine characters only, so it takes each control whose name begins with
  // "MPNewGame".
  return KernelStricmp(name, "LobbyIssuePlayButton") == 0 || KernelStricmp(name, "LobbyAcceptPlayButton") == 0 ||
         KernelStricmp(std::string(name).substr(0, 9).c_str(), "MPNewGame") == 0;
}

}  // namespace

CLobbyChallengeActions::CLobbyChallengeActions(CSkirmishInfo& setup,
                                               std::function<void(const CLobbyCatalogue*)> useCatalogue)
    : mSetup(setup), mUseCatalogue(std::move(useCatalogue)) {}

CLobbyChallengeActions::~CLobbyChallengeActions() {
  // Runs while mActions still exists, so the listener lets go of the catalogue before it is
  // destroyed. If no actions were made it was told of none, and hears nothing.
  if (mActions && mUseCatalogue) mUseCatalogue(nullptr);
}

CLobbyChallenges& CLobbyChallengeActions::ActionsOf(CLobbyScreen& screen) {
  if (!mActions) {
    mActions = std::make_unique<CLobbyChallenges>(screen.Lobby(), mSetup);
    // The pointer leads into mActions, which is kept until the destructor withdraws it.
    if (mUseCatalogue) mUseCatalogue(&mActions->Catalogue());
  }
  return *mActions;
}

void CLobbyChallengeActions::Refresh(CLobbyScreen& screen) {
  CLobbyChallenges& actions = ActionsOf(screen);
  // Needed at each refresh, not just the first: Leave deactivates the actions but keeps the
  // object.
  actions.Activate();
  actions.RefreshNewGameScreen();
}

void CLobbyChallengeActions::Leave(CLobbyScreen&) {
  if (mActions) mActions->Deactivate();
}

bool CLobbyChallengeActions::HandleEvent(CLobbyScreen& screen, CUIObject& control, const CUIEvent&) {
  // Other controls are turned away before ActionsOf, so they never create the actions.
  if (!IsActionControl(control.GetName())) return false;
  return ActionsOf(screen).HandleControl(&control);
}

void CLobbyChallengeActions::OnAcceptSelection(CLobbyScreen& screen) {
  const auto* list = dynamic_cast<CUIListBox*>(GetUIManager()->FindObject("LobbyAcceptList"));
  // A missing list, or a control of another type under that name, counts as no choice.
  ActionsOf(screen).UpdateAcceptButtons(list ? list->GetSelectedIndex() : -1);
}

const TLobbyScenarioInfo* CLobbyChallengeActions::FindScenario(const TLobbyGame& game) {
  if (!mActions) return CLobbyChallengeHooks::FindScenario(game);
  const CLobbyCatalogue& catalogue = mActions->Catalogue();
  // A new reading empties the cache, which also ends the pointers handed out before it; callers
  // must not hold them across readings.
  if (mFoundReading != catalogue.Reading()) {
    mFound.clear();
    mFoundReading = catalogue.Reading();
  }
  const bool skirmish = game.IsSkirmish();
  // The flag belongs to the key because the catalogue is searched by both, and one map name may
  // give different records.
  const auto key = std::make_pair(game.mapName, skirmish);
  if (const auto known = mFound.find(key); known != mFound.end()) return known->second ? &*known->second : nullptr;
  // Puts an empty entry in before the search, so a name without a record is remembered too and the
  // next call returns null at once.
  std::optional<TLobbyScenarioInfo>& found = mFound[key];
  const TLobbyRecord* record = catalogue.Find(game.mapName, skirmish);
  if (!record) return nullptr;
  TLobbyScenarioInfo info;
  // A skirmish's row names the skirmish, not the campaign whose armies it uses.
  const char* skirmishTag = "IDS_SCENARIO_SKIRMISH";
  if (!skirmish) {
    info.name = record->displayName;
  } else if (gStringStore && gStringStore->HasString(skirmishTag)) {
    info.name = gStringStore->GetString(skirmishTag);
  }
  info.description = record->description;
  info.checksum = record->mapCRC;
  for (int s = 0; s < 2; ++s) info.sideNames[s] = record->sideNames[s];
  found = std::move(info);
  return &*found;
}

std::u16string CLobbyChallengeActions::DescribeSkirmish(const TLobbyGame& game, std::u16string& detail) {
  // `true` asks for the skirmish record. A null one is allowed and costs the campaign's army names
  // and its closing line.
  const TLobbyRecord* campaign = mActions ? mActions->Catalogue().Find(game.mapName, true) : nullptr;
  TSkirmishDescription description = DescribeSkirmishSettings(game.skirmish, game.coop, campaign);
  detail = std::move(description.detail);
  return description.title;
}
