// A saved game from elsewhere, loaded as the game loads one into a fresh battle of a fixed
// scenario (the Duel of data/): a skirmish's map read back from the save through the refusing
// map reader and the battle set up from it, then the battle's sections through LoadBattle in
// the non-fatal mode, then a few frames of the battle it gave. Whatever the save holds, it may
// not crash the battle or make it report a fatal error. The duel is set up for a load once on
// the scenario's map and once on a skirmish's, and put back before each input (FuzzDuel.h). The game's
// own part goes first: the header and the [CAMPAIGN] chunk into a small campaign.
#include "FuzzCampaign.h"
#include "FuzzDuel.h"
#include "FuzzSupport.h"

#include "battle/seams/GameContext.h"
#include "game/saves/SavedGame.h"

#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzDuel* duel = new CFuzzDuel(fuzzduel::DataFolder(), GAME_MODE_SINGLE, EFuzzDuelStart::Load);
  static const char kCampaign[] = "CARRYOVER TRUE\nVAR GOLD\nVAR $SEEN\n[ONE]\n[TWO]\n";
  static CCampaign* campaign = fuzzcampaign::Make(fuzzsupport::FreshDir("CAMPAIGN"),
                                                  reinterpret_cast<const uint8_t*>(kCampaign), sizeof kCampaign - 1)
                                   .release();
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  const bool unreadable = file.HasError();
  {
    CSavedGame saved;
    if (saved.Read(file) && saved.header.campaign[0] && !IsSavedCampaignPathSafe(saved.header.campaign))
      fuzzsupport::Fault("an unsafe campaign path was taken");
    campaign->ReadSave(file);
    fuzzcampaign::CheckSaveReadsBack(*campaign);
  }
  // The battle's part reads the file again from its first line: rewound, not parsed anew (the
  // parse costs more than the rest of a refused save). A checking run's second pass parses it
  // anew, so that a rewind short of a fresh parse shows as a difference.
  bool first = true;
  fuzzduel::Run(*duel, [&] {
    if (std::exchange(first, false) && (unreadable || fuzzduel::Rewind(file))) return fuzzduel::RunParsedSave(*duel, file);
    return fuzzduel::RunSaveFile(*duel, data, size);
  });
  return 0;
}
