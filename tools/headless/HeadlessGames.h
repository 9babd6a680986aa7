#pragma once
// Many headless battles of one scenario (or of one skirmish set-up, its map built anew from
// each seed) in a row, one seed after another, to count who wins: how two computer opponents
// (or a computer and a scripted side) compare.
//   battle_headless ... --games N [--seed S]
// plays seeds S to S + N - 1 with the other options as given and prints a line per game and
// the win counts of each side.
#include "tools/headless/HeadlessBattle.h"

#include <string>

// One battle of the run: RunHeadlessBattle, or the skirmish runner.
using HeadlessBattleRun = int (*)(const THeadlessOptions& options, std::string& digest, std::string& error);

// Plays `options.games` battles with `play` and appends the report to `report`; the exit code
// is the worst of the battles' (WorseHeadlessExit).
int RunHeadlessGames(const THeadlessOptions& options, std::string& report, std::string& error,
                     HeadlessBattleRun play = &RunHeadlessBattle);
