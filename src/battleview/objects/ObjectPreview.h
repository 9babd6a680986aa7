#pragma once
// Where the scenario editor shows the object about to be placed: the placement point snapped to
// its tile (to the nearest edge for an edge object, which then turns along it), and the turn of
// an object with walls snapped to quarter turns.
#include <cstdint>

class CBattleMap;
struct CObjectDef;

struct TObjectPreviewInput {
  std::int32_t definition = -1;  // index in the object store; outside it nothing is shown
  float point[3] = {};           // world position under the pointer
  float rotation = 0.0f;         // degrees about the vertical axis
  float scale = 1.0f;
  bool ctrlHeld = false;         // places freely (not for edge objects)
  bool edgeRotation = false;     // an edge object turns along its edge
  bool showDamage = false;
};

// The turn brought into [0, 360) and snapped to 90 degrees: down to the quarter below, plus a
// quarter when the fraction lies strictly between 0.01 and 0.5 (100 gives 180, 150 gives 90).
float SnapPreviewRotation(float degrees);

// The preview's point and turn (degrees) for the definition.
void PlaceObjectPreview(const CBattleMap& map, const CObjectDef& def, const TObjectPreviewInput& input,
                        float (&point)[3], float& rotation);
