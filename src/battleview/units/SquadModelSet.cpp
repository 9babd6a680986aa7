#include "battleview/units/SquadModelSet.h"

#include "engine/Squad.h"

CSquadModelSet::CSquadModelSet() = default;
CSquadModelSet::~CSquadModelSet() = default;
