#pragma once
// CBattleTurnFiles: a turn as it leaves this machine and as another one's comes in. Its sections
// written to and read from a turn file, the turn saved and handed to the lobby (and kept until the
// server has it), the replay of a turn's orders with the check of every received record, and the
// note this machine keeps of the turn it sent to check the answer against.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/state/BattleOrderState.h"
#include "battle/state/BattleScreenPart.h"
#include "battle/turns/TurnFileSections.h"

class CParserFile;
class CScriptInstance;
class CUnit;
struct TScriptNamedValue;

class CBattleTurnFiles : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // Turn-file sections and the sending of a turn (battle/turns/BattleTurnFiles.cpp).
  void WriteReplay(std::FILE* file, bool withEnd = false);
  void WriteMPChat(std::FILE* file);
  void WriteMPForce(std::FILE* file);
  ETurnSection ReadReplay(CParserFile& file, std::string* error = nullptr);
  ETurnSection ReadMPChat(CParserFile& file, std::string* error = nullptr);
  ETurnSection ReadMPForce(CParserFile& file, std::string* error = nullptr);
  std::int32_t SaveTurnForSending(bool chatOnly);
  bool WriteTurnBytes(bool chatOnly, std::vector<std::uint8_t>& bytes);
  bool StoreKeptTurn();
  bool SendTurnFile(bool chatOnly, bool again = false);
  void WaitForLobbyAnswer();
  void AskToSendTurn();
  bool SendKeptTurn();
  void RetrySend();
  void OnSendFailed();

  // The replay of a turn's orders (battle/turns/BattleReplay.cpp).
  void StartReplay();
  void ReplayTurn(bool keepState);
  void ViewReplayFromOwnSide();
  void StartReplayTrace();
  void RestoreTurnStart();
  void FinishReplay();
  void ReportOutOfStep();
  bool CheckUnitOrderRecord(const TOrderRecord& record, std::string& expected);
  // The headless runner's hold on the turns it plays and replays.
  void SetTurnOrdersObserver(TTurnOrdersObserver observer);
  TTurnOrdersObserver TakeTurnOrdersObserver();
  void FlipReplaySeed(std::size_t index, std::uint32_t bits);
  void SetForcePhase(std::uint8_t phase);

  // The turn this machine sends and the other player's answer to it
  // (battle/turns/BattleReceivedTurn.cpp).
  std::vector<std::pair<std::string, std::string>> BattleFields();
  std::string SentTurnNote(bool withEnd);
  bool ReadSentTurnNote(TSentTurnNote& out);
  bool CheckReceivedChat(const TSentTurnNote& note, const std::vector<TChatMessage>& chat, std::string& why);
  bool CheckReceivedStart(const TSentTurnNote& note, bool hasStart, std::string& why);
  bool CheckReceivedForce(const TSentTurnNote& note, const TForceSection& force, std::string& why);
  bool CheckForceChoice(const TForceSection& force, std::string& why);
  void RefuseReceivedTurn(const std::string& why);
  void ForgetTurnRefusal();

 private:
  // The order kinds' table names the replay's handlers below (battle/orders/OrderKinds.h).
  friend const TOrderKind* FindOrderKind(std::int32_t kind);
  // The replay's checks of received records, and its records of each kind
  // (battle/turns/BattleReplay.cpp).
  CScriptInstance* VouchUnitRecord(const TOrderRecord& record, std::string& expected);
  CScriptInstance* VouchBonusRecord(const TOrderRecord& record, std::string& expected);
  CScriptInstance* VouchCustomRecord(const TOrderRecord& record, std::string& expected);
  void PlayTurnControlRecord(TOrderRecord& record, bool last);
  void PlayNoFunctionRecord(TOrderRecord& record, bool last);
  bool IsReplayableScript(const CScriptInstance& script, std::int32_t side);
  bool CheckOrderArguments(const TOrderRecord& record, const CScriptInstance& script, const CUnit* unit,
                           std::string& expected);
  bool CheckCustomOrderRecord(const TOrderRecord& record, CScriptInstance& script, const CUnit* owner,
                              std::string& expected);
  bool RunOrderCheck(CScriptInstance& script, std::int32_t checkFunction, const TScriptNamedValue* values,
                     const std::string& check, std::int32_t limit, std::string& expected);
  void RefuseReplayedRecord(const TOrderRecord& record, const std::string& expected);
  void ReplayScriptedRecord(TOrderRecord& record, CScriptInstance* script, const std::string& expected);
  void ReplayRecord(TOrderRecord& record, bool last);
  void ReplayPlacement(const TOrderRecord& record);
};
