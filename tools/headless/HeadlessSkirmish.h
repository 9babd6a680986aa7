#pragma once
// The headless skirmish (battle_headless --skirmish FILE): the set-up is read from the JSON
// keys of FILE (a skirmish challenge's object), the army lists and the random-map tool's hooks
// of the data folder turn it into the battle's settings, and the "SKIRMISH" scenario builds
// the map (the campaign's own when --campaign names one that has it, else CORE's). The force
// selection ends at once with what the builder placed; the battle is then played as the
// battle runner plays any other (tools/headless/HeadlessBattle.h). Before the runner's lines the digest
// holds "skirmish" with the settings the battle was started with. With --receive-turns the
// skirmish's turn files are replayed instead (tools/headless/HeadlessTurnFiles.h), each on the map and
// with the cards its file carries.
#include "tools/headless/HeadlessBattle.h"

#include <string>

// Plays the skirmish and appends the digest; gives the exit code (2 also for a FILE that is no
// skirmish set-up). The working folder becomes the data folder.
int RunHeadlessSkirmish(const THeadlessOptions& options, std::string& digest, std::string& error);
