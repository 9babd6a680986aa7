// A downloaded game file through the lobby's dispatch, as the listed file (its checksum
// matching), and through the turn reader alone: nothing starts without a readable entry, and
// no turn is larger than the cap.
#include "FuzzSupport.h"

#include "kernel/hash/KernelHash.h"
#include "lobby/LanLobby.h"
#include "tools/support/RecordingLobby.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string entry;
  std::vector<uint8_t> turn;
  if (UnpackTurnBody(body.data(), body.size(), entry, turn) == ETurnUnpack::Ok && turn.size() > LOBBY_TURN_MAX_SIZE)
    fuzzsupport::Fault("a turn above the cap");

  testsupport::CRecordingLobbyHost host;
  testsupport::CRecordingLobbyTransport transport;
  CLanLobby lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"});
  lobby.Connect();
  TLobbyGame game;
  game.playerName[0] = "ann";
  game.playerName[1] = "bob";
  game.mapName = "MP*ALAMO";
  game.fileCRC = CRC32(body.data(), static_cast<uint32_t>(body.size()));
  lobby.DownloadInstance(game);
  transport.Reply(LOBBY_DOWNLOAD, body);
  lobby.ProcessReplies();
  for (const testsupport::TStartedGame& started : host.started) {
    if (started.entryText.find('*') == std::string::npos) fuzzsupport::Fault("a game started without an entry");
    if (started.turn.size() > LOBBY_TURN_MAX_SIZE) fuzzsupport::Fault("a turn above the cap started");
  }
  if (lobby.HasDownloadedTurn()) lobby.LoadDownloadedTurn();
  return 0;
}
