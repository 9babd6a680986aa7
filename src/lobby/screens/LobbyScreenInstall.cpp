/*
 * Hooks the play-by-mail lobby into the program: one hook builds the lobby screen when the UI
 * loader meets its type, the other gives the address for the version question. The screen's
 * factory first registers the services, which are the host, the transport, the server and the
 * callbacks, and then makes the screen. The host and the callbacks look up the game object on
 * every call, so none of them holds a pointer to a game that has gone.
 */
#include "lobby/screens/LobbyScreenInstall.h"

#include "game/Game.h"
#include "game/downloads/GameServer.h"
#include "lobby/screens/LobbyChallengeActions.h"
#include "lobby/screens/LobbyScreen.h"
#include "game/skirmish/SkirmishInfo.h"
#include "lobby/LobbyGameHost.h"
#include "lobby/LobbyRequests.h"
#include "lobby/LobbyTransport.h"
#include "shell/core/ProductConfig.h"

#include <optional>

namespace {

// The game object's side of the lobby, for whichever game object exists when asked.
class CCurrentGameLobbyHost final : public CLobbyHost {
 public:
  std::u16string GetString(const char* tag) override { return Host() ? Host()->GetString(tag) : u""; }
  void ShowError(const std::u16string& text) override {
    if (Host()) Host()->ShowError(text);
  }
  void HideScreen(const char* name) override {
    if (Host()) Host()->HideScreen(name);
  }
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) override {
    return Host() && Host()->StartGame(entryText, turn, size, side, over);
  }
  int32_t StartSkirmishGame(const char* text, size_t length) override {
    return Host() ? Host()->StartSkirmishGame(text, length) : -1;
  }
  bool HasCampaignRecord(const std::string& entryText, bool skirmish) override {
    return Host() && Host()->HasCampaignRecord(entryText, skirmish);
  }
  int32_t BattleSide() override { return Host() ? Host()->BattleSide() : 0; }
  // The lobby's new-game catalogue, while there is one.
  void SetCatalogue(const CLobbyCatalogue* catalogue) { mCatalogue = catalogue; }
  void ClearPendingTurn() override {
    if (Host()) Host()->ClearPendingTurn();
  }

 private:
  CLobbyGameHost* Host() {
    CGame* game = GetGame();
    if (!game) return nullptr;
    // The adapter is rebuilt on each call, so nothing stored in it lasts and a returned pointer is
    // good only until the next call. That is why the catalogue is kept in this class and handed
    // over again each time.
    mHost.emplace(*game);
    mHost->SetCatalogue(mCatalogue);
    return &*mHost;
  }
  std::optional<CLobbyGameHost> mHost;
  const CLobbyCatalogue* mCatalogue = nullptr;
};

CUIObject* MakeProgramLobby(const TUIObjectSpec& spec) {
  // Static, because the services keep plain pointers to both; every lobby screen made here shares
  // them.
  static CCurrentGameLobbyHost host;
  static CLobbyHttpTransport transport;
  TLobbyScreenServices services;
  services.gameHost = &host;
  services.transport = &transport;
  services.server = LobbyServerFromConfig(ProductConfig().mLobbyUrl, ProductConfig().mGameProductTag);
  services.showMainMenu = [] {
    // The player leaves the lobby: the menu, even after a game the lobby started.
    if (CGame* game = GetGame()) {
      game->SetFromLobby(false);
      game->ShowMainMenu();
    }
  };
  services.requestPrivateMessages = [] {
    if (CGame* game = GetGame()) game->RequestPrivateMessages();
  };
  services.makeChallenges = [] {
    return std::make_unique<CLobbyChallengeActions>(ProgramSkirmishInfo(), [](const CLobbyCatalogue* catalogue) {
      // The static host is usable here without a capture, and its next adapter receives this
      // catalogue.
      host.SetCatalogue(catalogue);
    });
  };
  // Must come before Make, since only screens made afterwards use these services.
  SetLobbyScreenServices(std::move(services));
  return CLobbyScreen::Make(spec);
}

// The game object asks the play-by-mail server for the newest version at the lobby's info page.
std::string ProgramVersionUrl(const CProductConfig& config) {
  return LobbyInfoUrl(LobbyServerFromConfig(config.mLobbyUrl, config.mGameProductTag));
}

}  // namespace

void InstallLobbyScreen() {
  SetGameUITypeFactory(UI_TYPE_LOBBY, &MakeProgramLobby);
  SetGameVersionUrlMaker(&ProgramVersionUrl);
}
