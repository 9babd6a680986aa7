/*
 * Constructs and destroys one unit's drawing set.
 */
#include "battleview/units/SquadModelSet.h"

#include "engine/models/Squad.h"

CSquadModelSet::CSquadModelSet() = default;
// Deleting mRenderer needs CMSquad complete; the header only forward-declares it.
CSquadModelSet::~CSquadModelSet() = default;
