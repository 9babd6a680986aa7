/*
 * Defines construction and destruction where the engine's squad header is included.
 */
#include "battleview/SquadModelSet.h"

#include "engine/Squad.h"

CSquadModelSet::CSquadModelSet() = default;
CSquadModelSet::~CSquadModelSet() = default;
