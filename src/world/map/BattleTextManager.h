#pragma once
// Texts shown at points of the 3D battle: the scenario's text markers (kept in the map file
// as "[BTEXT%d]" chunks and shown, hidden or removed by scripts) and short floating texts
// that rise and fade. At most 64 entries; they age once a frame and are kept in the battle
// state as 372-byte records.
#include <cstdint>
#include <cstdio>
#include <string>

class CParserFile;
class CScriptStateStore;

inline constexpr std::uint32_t MAX_BATTLE_TEXTS = 64;
inline constexpr std::int32_t FIRST_SCENARIO_MARKER_ID = 1000;   // ids the map file keeps
// The scenario editor gives a marker a text of its own under "IDS_AUTO_MARKER_<n>".
inline constexpr const char* MARKER_TAG_PREFIX = "AUTO_MARKER";
inline constexpr std::uint32_t BATTLE_TEXT_TAG_SIZE = 64;
inline constexpr std::uint32_t BATTLE_TEXT_SIZE = 128;           // UTF-16 units with the terminator
inline constexpr std::uint32_t BATTLE_TEXT_RECORD_SIZE = 372;

// Entry flags.
inline constexpr std::uint16_t BATTLE_TEXT_LITERAL = 1;   // its own text, not a string tag
inline constexpr std::uint16_t BATTLE_TEXT_HIDDEN = 2;

struct TBattleText {
  float position[3];           // world coordinates
  std::int32_t rect[4];        // left, top, right, bottom of the text in its font
  float drift;                 // how far it has risen
  std::int32_t life;           // frames left; -1 permanent; 0 due for removal
  std::uint16_t font;
  std::uint16_t flags;
  std::uint32_t colour;        // ARGB
  float driftSpeed;            // added to the drift each frame
  char tag[BATTLE_TEXT_TAG_SIZE];
  char16_t text[BATTLE_TEXT_SIZE];
  std::int32_t id;
};

// How texts are measured and drawn; the UI installs it. Rectangles are left, top, right,
// bottom in screen units.
class CBattleTextRenderer {
 public:
  virtual ~CBattleTextRenderer() = default;
  // The text's size in the font, as a rectangle from (0, 0).
  virtual void MeasureText(const char16_t* text, std::uint16_t font, std::int32_t (&rect)[4]) = 0;
  virtual void DrawTextUnscaled(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font,
                                std::uint32_t colour) = 0;
  // With a second colour behind the text.
  virtual void DrawTextEx(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t font,
                          std::uint32_t colour, std::uint32_t shadowColour, float scale) = 0;
};

// The camera a frame is drawn with: row-vector matrices and the screen size.
struct TBattleTextCamera {
  float view[4][4];
  float projection[4][4];
  float screenWidth;
  float screenHeight;
};

class CBattleTextManager {
 public:
  CBattleTextManager() = default;

  void SetRenderer(CBattleTextRenderer* renderer) { mRenderer = renderer; }

  // A text of the string table; nothing when 64 entries exist.
  void ShowTextMarker(const float (&position)[3], const char* tag, std::uint16_t font, std::uint32_t colour,
                      float driftSpeed, std::int32_t life, std::int32_t id);
  // A text given as it is (127 units kept).
  void ShowLiteralText(const float (&position)[3], const char16_t* text, std::uint16_t font, std::uint32_t colour,
                       float driftSpeed, std::int32_t life, std::int32_t id);
  // Removes every entry with the id (the last entry takes each removed one's place).
  void HideTextMarker(std::int32_t id);
  void SetVisibilityTextMarker(std::int32_t id, bool visible);
  static void SetEntryVisible(TBattleText& entry, bool visible);
  void SetTextTag(TBattleText& entry, const char* tag);
  void SetLiteralText(TBattleText& entry, const char16_t* text);

  // One battle tick of ageing: a floating text loses a tick of life and rises by its speed; one
  // whose life is spent goes (the last entry takes its place).
  void Update();
  // Draws every entry that is not hidden and lies in front of the camera.
  void Draw(const TBattleTextCamera& camera);

  // The "[BTEXT%d]" chunks of the scenario markers (ids from 1000, string-table texts).
  void WriteMarkers(std::FILE* file) const;
  // Replaces every entry with the markers of a map file; they are permanent.
  void ReadMarkers(CParserFile& file);

  // Tag texts' words and the rectangles are written as zeros: they are local to a machine.
  void WriteState(CScriptStateStore& store) const;
  // A count above 64 is a fatal report. Tag texts are taken again from the string table.
  void ReadState(CScriptStateStore& store);
  // The same for a state from outside: one whose reading would be a fatal report is refused
  // with the reason, and the texts stay as they were.
  bool ReadUntrustedState(CScriptStateStore& store, std::string& reason);

  // Moves every entry by (dx, dz) world units and keeps it on a map of w x h tiles.
  void ShiftEntries(float dx, float dz, std::int32_t w, std::int32_t h);

  std::uint32_t GetCount() const { return mCount; }
  TBattleText& GetEntry(std::uint32_t index) { return mEntries[index]; }
  const TBattleText& GetEntry(std::uint32_t index) const { return mEntries[index]; }
  const float (&GetViewProjection() const)[4][4] { return mViewProjection; }

 private:
  TBattleText* AddEntry(const float (&position)[3], std::uint16_t font, std::uint32_t colour, float driftSpeed,
                        std::int32_t life, std::int32_t id);
  void RemoveEntry(std::uint32_t index);
  void TakeTagText(TBattleText& entry);
  void Measure(TBattleText& entry);

  TBattleText mEntries[MAX_BATTLE_TEXTS] = {};
  std::uint32_t mCount = 0;
  float mView[4][4] = {};
  float mProjection[4][4] = {};
  float mViewProjection[4][4] = {};
  CBattleTextRenderer* mRenderer = nullptr;
};
