/*
 * Keeps the table of settings and fills the values in layers: the defaults of the table, then the
 * installation's file, then the player's file, each written over the one before. The key is the
 * link between the parts, as it indexes the table, the upper-cased names used for look-ups and the
 * values. The layering relies on a look-up leaving the value alone when a file does not have the
 * tag. Tags that no key asked for are logged, and the table can also be written out as
 * documentation.
 */
#include "data/Tweak.h"

#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"

#include <cstdio>

CTweak gTweak;

namespace {

// Rows are found by position, so they must stand in the order of ETweakKey: "RezX" is row 14
// because TWEAK_REZ_X is 14. A row out of place compiles, but gives its key the name and default
// of another. A row too many does not compile, while a row too few leaves a null name at the end,
// which the static_assert on TWEAK_COUNT does not notice. Add or remove a key and its row
// together.
const TTweakRow kRows[TWEAK_COUNT] = {
    {"Unicode", "Do we create a unicode window", 0},
    {"Windowed", "Run in a window rather than full screen", 0},
    {"DebugMode", "Debug Mode switch", 0},
    {"DebugDisplay", "Show the debug overlay with frame timings and counters", 0},
    {"DebugTest", "Run the built in debug tests at start up", 0},
    {"BuildAssets", "Rebuild cached assets from their sources at start up", 0},
    {"QuickStart", "Skip the intro movies and go straight to the front end", 0},
    {"AutoDocs", "Do we build any autodocs (all go into AUTODOCS directory)", 0},
    {"DebugSlim", "Keep the debug output to the essentials", 0},
    {"DebugSaves", "Set to 1 to do a save at the beginning of each turn", 1},
    {"MaxDebug", "Log everything we can, slow", 0},
    {"AnimDebug", "Log animation events as they play", 0},
    {"AITest", "Let the AI play both sides for testing", 0},
    {"Shadows", "Draw shadows", 1},
    {"RezX", "Screen horizontal resolution", 1024},
    {"RezY", "Screen vertical resolution", 768},
    {"Depth", "Bit depth for fullscreen", 32},
    {"Recording", "Record frames to disk for making movies", 0},
    {"NoWater", "Turn off the animated water", 0},
    {"NoSound", "Turn off all sound", 0},
    {"NoBloom", "Turn off the bloom effect", 0},
    {"NoShaders", "Turn off shaders and use the fixed pipeline", 0},
    {"ScreenCapture", "Allow the screen capture key", 0},
    {"ForceMovie", "Play the intro movie even when it has been seen", 0},
    {"HideFeedback", "Hide the feedback button", 0},
    {"BattleWinDelay", "Delay before we show the won/lost popup, in 30ths of a second", 40},
    {"NewQuestDelay", "Delay before we show a new objective, in 30ths of a second", 10},
    {"GamepadRepeatPause", "Initial repeat pause of gamepad keys", 600},
    {"GamepadRepeatRepeat", "repeating repeat pause of gamepad keys", 150},
    {"HeightStep", "The steps we change the height of tiles in", 10},
    {"MovieDepthValue", "", 0},
    {"MovieDepthRender", "", 0},
    {"DustShift", "", 0},
    {"LayoutUnitButtonWidth", "Width of a unit button on the battle screen", 64},
    {"LayoutUnitButtonHeight", "Height of a unit button on the battle screen", 32},
    {"LayoutUnitButtonWidthEx", "Width of the expanded unit button", 128},
    {"LayoutUnitButtonHeightEx", "Height of the expanded unit button", 64},
    {"LayoutBonusButtonWidth", "Width of a bonus button", 128},
    {"LayoutBonusButtonHeight", "Height of a bonus button", 48},
    {"LayoutBonusAreaX", "X pos on 1024x768 screen of top left of bonus button area", 512},
    {"LayoutBonusAreaY", "Y pos on 1024x768 screen of top left of bonus button area", 668},
    {"LayoutBonusButtonsAcross", "Number of bonus buttons across", 3},
    {"LayoutBonusButtonsDown", "Number of bonus buttons down", 2},
    {"LayoutForceAreaLeft", "X pos on 1024x768 screen of the force selection area", 60},
    {"LayoutForceAreaTop", "Y pos on 1024x768 screen of the force selection area", 100},
    {"LayoutForceAreaWidth", "Area width in buttons (max 32 buttons currently)", 3},
    {"LayoutForceAreaHeight", "Area height in buttons", 8},
    {"LayoutForceButtonWidth", "Width of a force selection button", 200},
    {"LayoutForceButtonHeight", "Height of a force selection button", 48},
    {"LayoutCardTypeLeft", "X pos on 1024x768 screen of the card type list", 0},
    {"LayoutCardTypeTop", "Y pos on 1024x768 screen of the card type list", 0},
    {"LayoutCardTypeButtonWidth", "Width of a card type button", 256},
    {"LayoutCardTypeButtonHeight", "Height of a card type button", 256},
    {"LayoutCardTypeWidth", "Card type list width in buttons", 1},
    {"LayoutCardTypeHeight", "Card type list height in buttons", 3},
    {"LayoutCampaignListCount", "Number of campaigns shown in the list at once", 8},
    {"LayoutCampaignListIconWidth", "Width of a campaign icon in the list", 40},
    {"LayoutCampaignListIconHeight", "Height of a campaign icon in the list", 40},
    {"LayoutCampaignListIconLeft", "X offset of the campaign icon within its row", 0},
    {"LayoutCampaignListIconTop", "Y offset of the campaign icon within its row", 2},
    {"LayoutCampaignListTextLeft", "X offset of the campaign name within its row", 56},
    {"LayoutKillsMeX", "X pos of our kills list on the results screen", 100},
    {"LayoutKillsMeY", "Y pos of our kills list on the results screen", 100},
    {"LayoutKillsEnemyX", "X pos of the enemy kills list on the results screen", 612},
    {"LayoutKillsEnemyY", "Y pos of the enemy kills list on the results screen", 100},
    {"LayoutKillsSize", "Size of a kill icon", 39},
    {"LayoutKillsDeltaY", "Vertical step between rows of kill icons", 34},
    {"LayoutKillsWidth", "Width of a kills list", 100},
    {"LayoutKillsDefault", "Icon to show for a unit type with no icon of its own", 18},
    {"LayoutKillsHeight", "Height we allow the list to go down to before it creates another row", 300},
    {"SafeMode", "try turning off all caching etc to deal with driver issues etc", 0},
    {"RecordTest", "Record the inputs of a session so a test can play them back", 0},
    {"NoZoomLimit", "Let the battle camera zoom without limits", 0},
    {"TestPatchServer", "Use the test server for downloads and updates", 0},
    {"DisableMouseZoom", "Stop the mouse wheel zooming the battle camera", 0},
    {"ForceMinimap", "Always show the minimap", 0},
    {"ScreenShotOutput", "0 = tga, 1 = jpg, 2 = png", 0},
    {"FPSLimit", "ms limit for how fast we allow a frame to be, make larger to lower the frame rate", 10},
    {"AssetMode", "Where assets are loaded from, 0 is normal", 0},
    {"SkirmishMinYear", "Earliest year offered in skirmish set up", 41},
    {"SkirmishMaxYear", "Latest year offered in skirmish set up", 45},
    {"SkirmishDefaultYear", "Year skirmish set up starts on", 44},
    {"SkirmishDefaultTurns", "Number of turns skirmish set up starts on", 16},
    {"SkirmishArmyListAllowNoForceSel", "should the skirmish UI allow force selection to be turned off when army lists are used (script dependent)", 0},
    {"UseTileDrawCallback", "set to 1 to allow callback to DRAW_UNIT_TILE_CALLBACK in the unit script", 0},
    {"UseWinLoseMusic", "Play the win or lose music at the end of a battle", 0},
    {"MinimapPositionX", "Use to change position of minimap, leave as default for coded positioning. Sets right bound unless Y is negative.", -9999},
    {"MinimapPositionY", "Use with X set minimap position. Sets bottom bound, unless set to negative of value to use position as center point.", 0},
    {"ForceMinimapMode", "Can force a fixed minimap mode, 0 is normal, 1 off, 2 large (with no rotation)", -1},
    {"MaxHearDistance", "Set the max hear distance, all sfx fading is done over this range", 2000},
    {"KeepImageBounds", "Keep UI images inside their bounds when the screen is scaled", 0},
    {"KeepUnitIconsVisible", "Keep unit icons visible when the camera is zoomed out", 0},
    {"LeftRightDefaultUI", "Default the control mode to left click select, right click order", 0},
    {"RotationSpeed", "% multiplier on the speed of rotation", 100},
    {"Autologin", "Log in to the multiplayer server at start up", 0},
    {"ShowRatings", "do we want to default to the RK1 ratings?", 0},
    {"DefaultShadowsLow", "Default shadows to lowest quality?", 0},
    {"iPadKeepTilesOnScroll", "Keep the tiles drawn while the view scrolls", 0},
};

// The names as the files are matched against them: upper-cased, so that a message about a
// setting names it the way the reader saw it.
struct TUpperNames {
  // 32 bytes hold a name of 31 characters and its terminator, which
  // "SkirmishArmyListAllowNoForceSel" fills exactly. snprintf would cut a longer name, and its tag
  // in a file would then no longer match, so widen this first.
  char mNames[TWEAK_COUNT][32];
  TUpperNames() {
    for (uint32_t k = 0; k < TWEAK_COUNT; ++k) {
      std::snprintf(mNames[k], sizeof mNames[k], "%s", kRows[k].mName);
      KernelStrUpr(mNames[k]);
    }
  }
};

// The names are built once, on the first call, and live until the program ends, so the pointer
// returned may be kept. The key is not checked and must be below TWEAK_COUNT.
const char* LookupName(uint32_t key) {
  static const TUpperNames names;
  return names.mNames[key];
}

}  // namespace

// The key must be below TWEAK_COUNT; the row is part of a constant table, so the reference stays
// valid.
const TTweakRow& CTweak::Row(ETweakKey key) { return kRows[key]; }

// Leaves out the player's file and the documentation, even when the installation's file sets
// AutoDocs.
void CTweak::InitInstalled() {
  for (uint32_t k = 0; k < TWEAK_COUNT; ++k) mValues[k] = kRows[k].mDefault;
  // The test comes first because ReadFile takes a missing installation file as fatal; here its
  // absence just leaves the defaults.
  if (KernelFileExists("CONFIG/SYSTEM.TXT")) ReadFile("CONFIG/SYSTEM.TXT", false);
}

// The order decides who wins: with RezX 1024 in the table, 1280 in SYSTEM.TXT and 1600 in
// USER.TXT, the result is 1600. A second call starts from the defaults again and drops whatever
// Set had changed.
void CTweak::Init() {
  for (uint32_t k = 0; k < TWEAK_COUNT; ++k) mValues[k] = kRows[k].mDefault;
  ReadFile("CONFIG/SYSTEM.TXT", false);
  char userFile[KERNEL_MAX_PATH];
  // Without a path for the user's file this layer is skipped and the installation's values stand.
  if (UserFilePath("USER.TXT", userFile)) ReadFile(userFile, true);
  // Tested after both files, so that the player's file can turn AutoDocs on or off too.
  if (mValues[TWEAK_AUTO_DOCS] != 0) WriteDocs();
}

// Runs over the current values without resetting them, so the caller must have set the defaults
// first.
void CTweak::ReadFile(const char* fileName, bool userFile) {
  if (userFile && !KernelFileExists(fileName)) {
    // Committing a writer with nothing written to it makes the empty file. It has no settings to
    // give, so the values stay as they were.
    CUserFileWriter(fileName).Commit();
    return;
  }
  CParserFile file(fileName, true, false);
  CParserChunk* chunk = file.GetDefaultChunk();
  // Must come before GetUnreadTags: the keys are looked up first, so that what is still unread
  // afterwards can be reported as unknown.
  for (uint32_t k = 0; k < TWEAK_COUNT; ++k) chunk->GetValue(LookupName(k), mValues[k]);

  std::unique_ptr<char[]> unread;
  uint32_t count = 0;
  // The tags come back in one buffer, one after another, each with its own terminator: "FOO" and
  // "BAR" give a count of 2 and lie four bytes apart.
  chunk->GetUnreadTags(unread, count);
  if (count == 0) return;
  KernelDebugPrint("UNKNOWN TAGS IN: %s", fileName);
  const char* tag = unread.get();
  for (uint32_t i = 0; i < count; ++i) {
    KernelDebugPrint("Unknown Tag: %s", tag);
    while (*tag) ++tag;
    // Steps over the terminator to the first character of the next tag; the count, not the text,
    // ends the walk.
    ++tag;
  }
  KernelDebugPrint("END: %s", fileName);
}

// Documents the table, not the state: the numbers written are the defaults, whatever the files
// have set. Failing to get a path or a stream ends it quietly, and start-up goes on without the
// documentation.
void CTweak::WriteDocs() const {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath("AUTODOCS/TWEAKS.TXT", path)) return;
  CUserFileWriter writer(path);
  FILE* f = writer.File();
  if (!f) return;
  std::fputs(AUTODOC_HEADER, f);
  // One entry is the description behind "//", then the name and default, then an empty line:
  // "//Draw shadows" is followed by "Shadows,  1". A row with an empty description still gets its
  // "//" line.
  for (const TTweakRow& row : kRows) std::fprintf(f, "//%s\n%s,  %d\n\n", row.mDoc, row.mName, row.mDefault);
  writer.Commit();
}
