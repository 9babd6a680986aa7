#pragma once
// The headless campaign run (battle_headless --campaign-run DIR): the game object, without a
// window, plays a campaign folder's missions in order through its own campaign flow. The
// campaign is set up as a new one (INIT_CAMPAIGN); each mission is started as the player starts
// the selected scenario, played by the computer on the sides of --ai-sides, and ends as the
// game ends a battle: the campaign script's BattleEndedCallback, then for a win the progress and
// the carry-over autosave. The next mission starts from that autosave, loaded as a saved game.
// A lost mission is played again from the last autosave (the first mission from a new start)
// with the next seed, at most 8 times in all.
//
// The digest holds, per battle, the battle runner's lines (tools/headless/HeadlessBattle.h), then
// "mission <index> <scenario> seed <seed> winner <side>", the campaign's state as a save holds
// it (its variables, arrays and carried units) and "PROG <n> PROGMASK <mask>". Two runs with
// the same options write the same bytes.
#include "tools/headless/HeadlessBattle.h"

#include <string>

inline constexpr int HEADLESS_CAMPAIGN_ATTEMPTS = 8;

// Plays the campaign and appends the digest; gives the exit code. The working folder becomes the
// data folder; saves go to the user folder.
int RunHeadlessCampaign(const THeadlessOptions& options, std::string& digest, std::string& error);
