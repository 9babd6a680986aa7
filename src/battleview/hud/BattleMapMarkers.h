#pragma once
// CBattleMapMarkers: the markers the battle's own state puts on the map each frame, drawn with
// the units on their tiles: a question mark over each tile in view that the viewing side sees
// as terrain only (where an enemy may lie hidden in cover), and the computer opponent's AI
// points and team positions while a point is placed or the positions are shown, each with its
// label. The labels are drawn by the presentation every frame and never enter the battle's
// text table (it is saved, and holds 64 texts). Nothing shows while the interface is hidden or
// a panel covers the map.
#include <cstdint>

class CBattleDisplay;
class CVisibleTiles;

enum class EMapMarkerModel { CoverMark, AIPoint };

// What the frame knows beyond the battle: the screen's state and the player's option.
struct TMapMarkersInput {
  bool interfaceHidden = false;
  bool mapCovered = false;
  bool aiTurn = false;
  bool hideCoverMarks = false;       // the HideCoverMarks option
  bool showTeamPositions = false;    // the computer's team positions are shown
  bool editorTeamPanel = false;      // the editor's AI-team data panel is open
  // The tile under the pointer, x negative off the map.
  std::int32_t cursorX = -1;
  std::int32_t cursorY = -1;
  std::uint32_t frameCounter = 0;    // the cover marks turn with the frames drawn
};

// Where the markers go: models posed at a world point, the effect markers of a loop value
// posed at a point, and labels written at a world point.
class CMapMarkerSink {
 public:
  virtual ~CMapMarkerSink() = default;
  virtual void PoseModel(EMapMarkerModel model, const float (&position)[3], float scale, float frame) = 0;
  virtual void PoseEffectMarkers(std::int32_t loop, const float (&position)[3]) = 0;
  virtual void DrawLabel(const float (&position)[3], const char16_t* text, std::uint32_t colour) = 0;
};

inline constexpr std::uint32_t AI_POINT_LABEL_COLOUR = 0xFFFEE37Cu;
inline constexpr std::uint32_t TEAM_POSITION_LABEL_COLOUR = 0xFF00FF00u;

class CBattleMapMarkers {
 public:
  // `visible`: the tiles in view this frame.
  static void Draw(const CBattleDisplay& battle, const CVisibleTiles& visible, const TMapMarkersInput& input,
                   CMapMarkerSink& sink);

 private:
  static void DrawCoverMarks(const CBattleDisplay& battle, const CVisibleTiles& visible, const TMapMarkersInput& input,
                             CMapMarkerSink& sink);
  static void DrawAIPoints(const CBattleDisplay& battle, const TMapMarkersInput& input, CMapMarkerSink& sink);
  static void DrawTeamPositions(const CBattleDisplay& battle, CMapMarkerSink& sink);
};
