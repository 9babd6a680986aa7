#pragma once
// CUIManager: the owner of every UI screen. Screens stand on 24 levels (23 on top), one
// screen a level; every subsystem shows, hides and closes screens by name through the one
// installed manager and finds objects by name or id through its caches.
//
// A change of the level-0 screen can go through a transition of ten UI ticks: while it runs,
// shows and closes that are not forced are queued and applied together on the fifth tick,
// and the input hook swallows every message.
//
// Main thread only.
#include "ui/anim/UIAnimPlayer.h"
#include "ui/seams/UIContext.h"
#include "ui/layouteditor/UIEditor.h"
#include "ui/manager/UIFrameState.h"
#include "ui/seams/UIGameLinks.h"
#include "ui/manager/UIObjectCache.h"
#include "ui/manager/UIScreenRecord.h"
#include "ui/seams/UITextures.h"
#include "ui/UITypes.h"
#include "ui/dialogs/UIDefaults.h"
#include "ui/dialogs/UITutorial.h"
#include "ui/files/UIObjectSpec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CUIButton;
class CUIHooks;

// The clip of the UI's drawing: a rectangle, or none.
struct TUIClip {
  KernelRect rect;
  bool on = false;
};

inline constexpr int32_t UI_TRANSITION_IDLE = -1000;
inline constexpr int32_t UI_PENDING_NONE = -2;
// Where CLOSEGAMEANDOPENLINK paths lead unless the game sets another address.
inline constexpr const char* UI_DEFAULT_LINK_ADDRESS = "https://salient.example.com/";

// The answer of the confirm dialog: 1 for OK, 0 for Cancel.
using UIConfirmCallback = std::function<void(int32_t ok)>;
// The answer of the text-entry dialog with the text entered; true closes the dialog, false
// keeps it open so that the player may try again.
using UIGetStringCallback = std::function<bool(int32_t ok, const char16_t* text)>;
// Confirm dialog buttons.
inline constexpr uint32_t UI_CONFIRM_OK = 1;
inline constexpr uint32_t UI_CONFIRM_CANCEL = 2;
// Mouse movement, in pixels along either axis, that turns a press on a title band into a drag.
inline constexpr int32_t UI_DRAG_THRESHOLD = 6;
// UI ticks between two loading tips.
inline constexpr int32_t UI_LOADING_TIP_TICKS = 60;

class CUIManager {
 public:
  explicit CUIManager(const CUIContext& context);
  // Closes every screen and deletes every record.
  ~CUIManager();
  CUIManager(const CUIManager&) = delete;
  CUIManager& operator=(const CUIManager&) = delete;

  CUIContext& GetContext() { return mContext; }
  int32_t GetScreenWidth() const { return mContext.screenWidth; }
  int32_t GetScreenHeight() const { return mContext.screenHeight; }

  // The next object id: 1 upward, started again only by Reload. Ids stay below the system
  // screens' (32768): running out is fatal.
  UIObjectId NextObjectId();
  bool HasFreeObjectId() const { return mNextObjectId < UI_ID_COUNTER_LIMIT; }

  // Screens.
  // Registers a root object as a screen (the record takes the tree) and returns its record.
  TUIScreenRecord* AddScreen(CUIObject* root, UILevel level, UIScreenFlags flags);
  // Puts the screen with the id on its level: the occupant is closed first, then the hooks
  // hear of it, every object is activated and the screen's "START" animation begins.
  void ActivateScreen(UIObjectId id, bool force);
  void ShowScreen(const char* name);
  // Takes the screen with the id off the stack; UI_ID_ALL_SCREENS closes every level at once,
  // even during a transition.
  void CloseScreen(UIObjectId id);
  void HideScreen(const char* name);
  void CloseAllScreens();
  // Closes every screen from the level up; from level 0 this always starts a transition.
  void CloseScreensFrom(UILevel level);
  bool IsScreenActive(const char* name);
  bool IsTopScreen(const char* name);
  // The level of the shown screen that holds the object; -1 when it is not shown.
  int32_t GetScreenLevel(CUIObject* object);
  // The highest occupied level; 0 when none is.
  UILevel GetTopScreenLevel() const;
  CUIObject* GetLevelRoot(UILevel level) const;
  TUIScreenRecord* GetLevelRecord(UILevel level) const;
  TUIScreenRecord* FindScreenOfObject(CUIObject* object);
  TUIScreenRecord* FindScreenRecord(UIObjectId id);
  // The screen loaded from the UI file of that name (without folder and extension).
  TUIScreenRecord* FindScreenByFile(const char* fileName);
  // The records in list order (the newest first).
  TUIScreenRecord* GetScreenRecord(int32_t index) const;
  void SetScreenHooks(const char* name, CUIHooks* hooks);
  // Suspends (non-zero) or resumes the shown screen of that name.
  void SetScreenStateFlag(const char* name, uint8_t value);
  void StartScreenAnim(TUIScreenRecord* record, const char* animName);
  void PlayScreenAnim(const char* objectName, const char* animName);
  // Fills the named object's tree for a showing: each object (the object before its children)
  // whose tag "<prefix>_<object name>" is in the string store takes that text; then `images`
  // (null for none), entries "OBJECT:TEXTURE" joined by "$", gives each named IMAGE below the
  // object the texture "TEXTURE.TGA" of the UI texture folder. An entry without ":" or with an
  // object name of 32 characters or more ends the list; a texture name of 260 or more
  // characters is passed over; a name that finds no object warns and the list goes on.
  void InitScreenFromTag(const char* name, const char* prefix, const char* images);
  // Deleting a record takes its screen off the stack at once, transition or not, and
  // forgets any queued show or close of it.
  void RemoveScreenRecord(UIObjectId id);
  // Like RemoveScreenRecord, but the root's tree is handed to the caller instead of deleted
  // (null when no record has the id); the battle hangs plug-in screens under its own root.
  std::unique_ptr<CUIObject> TakeScreenRoot(UIObjectId id);
  void RemoveScreen(const char* name);
  void RemoveTemporaryScreens();
  // Deletes every record but the system screens', empties the object cache and starts the
  // object ids again from 1.
  void Reload();
  int32_t GetScreenCount() const { return static_cast<int32_t>(mRecords.size()); }

  // The level-0 transition.
  void SetTransitionEnabled(bool enabled) { mTransitionEnabled = enabled; }
  bool IsTransitionRunning() const { return mTransitionCounter != UI_TRANSITION_IDLE; }
  int32_t GetTransitionCounter() const { return mTransitionCounter; }
  // One UI tick of the transition: queued closes, then queued shows, on the fifth.
  void StepTransition();

  // Lookups: by name (at most 31 characters, any case) or id; null when there is none.
  CUIObject* FindObject(const char* name);
  CUIObject* FindObjectById(UIObjectId id);
  // Called by every object that dies: the caches, the pointer state and the editor drop it.
  void ForgetObject(CUIObject* object);
  // Called when an object is created, renamed or put into a tree.
  void ClearMissCache() {
    mCache.ClearMisses();
    NoteTreeChange();
  }
  // Moves, to a value no manager has had before, whenever what a lookup finds may change: an
  // object made, destroyed, renamed, put into or taken out of a tree, a screen added, detached
  // or reloaded. What a screen looked up stays what the lookup gives while the stamp stays, so
  // a screen may keep the objects it found for as long as then, and none of them can be gone.
  uint64_t GetTreeStamp() const { return mTreeStamp; }
  void NoteTreeChange();
  const CUIObjectCache& GetCache() const { return mCache; }

  // By name; a missing object does nothing.
  void SetObjectText(const char* name, const char16_t* text);
  // A text object's text as it is (CUIText::SetLiteralText); other objects as SetObjectText.
  void SetObjectLiteralText(const char* name, const char16_t* text);
  void ShowObject(const char* name, bool visible, bool recurse);
  // An edit box or a list and the framed back it stands on ("<name>Back", when the file has
  // one), shown or hidden together.
  void ShowObjectWithBack(const char* name, bool visible, bool recurse);
  void EnableObject(const char* name, bool enabled, bool recurse);
  void SetObjectTooltip(const char* name, const char16_t* text);

  // Radio groups, within the screen of the object given: the BUTTONs of a group whose radio
  // value equals the one chosen are selected, the others of the group are not.
  void SetRadioValue(CUIObject* object, uint16_t group, int16_t value);
  // The value of the first selected BUTTON of the group (depth first, an object before its
  // children); 0 when none is selected.
  int32_t GetRadioValue(CUIObject* object, uint16_t group);
  // The button's click: its value becomes its group's choice.
  void PressRadioButton(CUIButton* button);

  // Input routing. Every window message reaches HandleInput first; true means the UI took
  // it (a key the UI took gets no pressed edge). Mouse messages carry client pixels.
  bool HandleInput(uint32_t message, UIWParam wParam, UILParam lParam, bool enabled = true);
  // The object under the point that the mouse can reach: the top screen first, never below
  // a modal one, suspended screens left out; within a tree the last child hit wins.
  CUIObject* HitTestScreens(int32_t x, int32_t y);
  // Once a frame: the hover object follows the mouse.
  void UpdateHover(int32_t x, int32_t y);
  // The first enabled, visible edit box or object that wants the keyboard, top screen first.
  CUIObject* GetKeyboardTarget();
  // The first object with the hot key, top screen first, gets OnHotkey; false when none.
  bool PressHotkeys(int32_t key);
  // Chooses the gamepad's selected button in the direction (dx, dy) from the selected one:
  // within 45 degrees of it, the nearest by distance squared over the cube of the cosine;
  // (0, 0) makes the default selection.
  void SelectButton(int32_t dx, int32_t dy);
  // The object is in the tree of a shown screen.
  bool IsObjectShown(CUIObject* object);
  bool IsGamepadNavigating() const { return mGamepadNavigating; }

  // Dialogs. CheckDialogObjects runs once the core UI folder is loaded: every command list is
  // checked and the dialogs' objects must exist.
  void CheckDialogObjects();
  void ShowError(const char16_t* text);
  // Flags: UI_CONFIRM_OK and UI_CONFIRM_CANCEL, the buttons shown. One confirm at a time.
  void ShowConfirm(const char16_t* text, UIConfirmCallback callback, uint32_t flags);
  // Hides the confirm dialog; its callback is dropped without being called.
  void CloseConfirm();
  // One text entry at a time; the edit box takes the focus and starts with `text`. A masked
  // entry (a password) shows "*"s; the box is plain again for the next entry.
  void ShowGetString(const char16_t* title, const char16_t* text, UIGetStringCallback callback,
                     const char16_t* info, bool masked = false);
  void ShowInfo(const char16_t* text);
  bool HasPendingConfirm() const { return static_cast<bool>(mConfirmCallback); }
  bool HasPendingGetString() const { return static_cast<bool>(mGetStringCallback); }
  // The dialogs' buttons, as events of the handler "COMMONUI" reach them.
  void HandleCommonEvent(const CUIEvent* event);
  // Draws one frame of the loading screen at once; its bar advances by 10 a call.
  void ShowLoading();
  // Picks a new loading tip at most every 60 UI ticks and shows the current one.
  void SetLoadingTip(const char* screenName);
  // The next loading screen picks a new tip.
  void ResetLoadingTip() { mLoadingTipCountdown = 0; }
  int32_t GetLoadingCounter() const { return mLoadingCounter; }
  bool IsDrawingLoadingFrame() const { return mLoadingFrame; }
  // The object through its UI script's passes, then its children; an object with CLIPPING
  // confines its children's drawing to itself.
  void DrawObjectTree(CUIObject* object);

  // The tutorial popups: the table of "DATA/TUT.TXT" and the player's progress.
  void LoadTutorialInfo(const char* file) { mTutorial.Load(file); }
  // After every screen shown (pressed 0) and every button pressed (1); always false, so a
  // press goes on.
  bool TutorialCheck(UIObjectId id, int32_t pressed) { return mTutorial.Check(*this, id, pressed); }
  void SaveTutorialProgress() { mTutorial.SaveProgress(); }
  CUITutorial& GetTutorial() { return mTutorial; }

  // Reads "SYSTEM/UIDEFAULTS.TXT" (the constructor does); a key the file lacks keeps its
  // default.
  void LoadUIDefaults();
  // Colours and the briefing layout the battle screen takes; the tooltip colour is
  // mDefaultTextColour.
  TUIDefaults mDefaults;

  // The classes of UI file types that the game flow and the lobby provide (GAMEVIEW, LOBBY,
  // FORCESELECTION, BONUSCONTROL); the UI's own placeholders stand in until then.
  void SetTypeFactory(int32_t typeId, UITypeFactory factory);
  UITypeFactory GetTypeFactory(int32_t typeId) const;
  // The game's table of handlers that UI files name; without one only "COMMONUI" is known.
  void SetHandlerLookup(UIHandlerLookup lookup) { mHandlerLookup = lookup; }
  UIEventHandler LookupHandler(const char* name) const;
  void SetMainMenuHandler(UIMainMenuHandler handler) { mMainMenu = handler; }

  // One UI tick: the loading tip's countdown, the transition, then the animations.
  void Tick();
  // The update of every shown object, top level first; screens below a modal one are
  // updated as inactive.
  void UpdateScreens(bool animate);
  // Update on the object, then its UI script's UI_OBJ_UPDATE, then each child.
  void UpdateObjectTree(CUIObject* object, bool active, bool animate);
  // The last visible object under the mouse in the top screen that has one (never below a
  // modal screen, never in a suspended one), leaving out the dragged object.
  CUIObject* GetObjectUnderMouse();
  // The mouse in virtual 1024 x 768 units, and the held buttons (bit 0 left, bit 1 right).
  void GetMouseVirtual(int32_t& x, int32_t& y);
  int32_t GetMouseButtons();

  // 2D drawing through the renderer. A quad's corners are the rectangle's edges on pixel
  // centres; a textured quad's coordinates are pulled in by half a texel; a non-zero angle
  // (radians) turns the quad about its centre.
  void DrawQuad(const KernelRect& rect, const TUITexture& texture, float u0, float v0, float u1, float v1,
                uint32_t colour, float angle = 0.0f, bool additive = false);
  // Nine quads: corners and edges `border` pixels wide, taking as many texels of the texture;
  // the default panel frame without a texture.
  void DrawFrame(const KernelRect& rect, const TUITexture* texture, uint32_t colour, int32_t border = 8);
  TUITexture GetTooltipTexture();

  // ----- The frame -----
  // Once per game frame: the frame limiter (a frame shorter than the FPSLimit setting is
  // stretched to it with a sleep), the 33 ms UI tick, hover, the update of every shown
  // object, the click a script asked for, the developer keys, gamepad stepping, the cursor
  // and the sound system.
  void Update();
  // The frame's start: the frames-per-second count.
  void BeginFrame();
  // The shown screens from level 0 up (each after the first on a cleared depth buffer), the
  // statistics or the message, the tooltip, the transition fade, the cursor and the arrows.
  void Render();
  // The top of the band along the bottom of the screen that the next Render covers from side to
  // side with opaque pixels, whatever was drawn there before it; the screen's height when it
  // covers no such band.
  int32_t OpaqueBottomEdge();
  // Whether Render draws the screen of that record: shown, not suspended, and the solo screen
  // while there is one.
  bool IsScreenDrawn(const TUIScreenRecord* record) const;
  // In editor mode with frames shown: the frame round a visible object, yellow when selected.
  void DrawEditorFrame(CUIObject* object);
  TUIFrameState& Frame() { return mFrame; }
  const TUIFrameState& Frame() const { return mFrame; }
  // The click the built-in TriggerUIObject asks for; the next update gives it to the object.
  void SetPendingTrigger(UIObjectId id, int32_t eventCode);
  // Arrows drawn every frame until the next UI tick.
  void QueueImageDraw(const TUIArrow& arrow) { mFrame.arrows.push_back(arrow); }
  void DrawArrow(const TUIArrow& arrow);
  // The text shown over the left half of the screen while not empty.
  void SetScreenMessage(const char16_t* text);
  // The texture "NAME.TGA" of "DATA/UI/MOUSE" into a cursor slot (0..31).
  void LoadCursor(int32_t slot, const char* name);

  // ----- Text -----
  // Writes back the rectangle the text takes (the flags as the font takes them).
  void MeasureText(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font);
  // Mode 1 raises the top by as much as the text is taller than the rectangle; modes 2 and 3
  // move the left edge left by as much as it is wider (3 without its last character); the
  // offset moves the rectangle down. With UI_TEXT_MEASURE_ONLY the rectangle is measured
  // instead of drawn.
  void DrawTextColoured(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                        float scale, int32_t mode, int32_t offset);
  // With a shadow colour (non-zero) the text's outline is drawn in it first.
  void DrawTextEx(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                  uint32_t shadowColour, float scale);
  void DrawTextUnscaled(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour);
  // Confines drawing to the rectangle within the current clip; returns the clip before, which
  // RestoreClip puts back.
  TUIClip NarrowClip(const KernelRect& rect);
  void RestoreClip(const TUIClip& previous);

  CUIAnimPlayer& GetAnimPlayer() { return mAnimPlayer; }
  CUIEditor& GetEditor() { return mEditor; }
  // The editor's current object becomes `object` (null for none): without `extend` the
  // selection is emptied first; the object joins the selection, and it and each of its
  // descendants get a rectangle record unless they have one.
  void EditorSelectObject(CUIObject* object, bool extend);

  // What the game flow fills in.
  void SetCustomCommandHandler(UICustomCommandHandler handler) { mCustomCommand = handler; }
  UICustomCommandHandler GetCustomCommandHandler() const { return mCustomCommand; }
  void SetCampaignFolder(const CUICampaignFolder* campaign) { mCampaign = campaign; }
  // The loaded campaign's folder, or null.
  const char* GetCampaignFolder() const;
  const char* GetLinkAddress() const { return mLinkAddress.c_str(); }

  // The seams; a missing one is fatal.
  CUIRenderer& Renderer();
  CUITextMeasurer& TextMeasurer();
  CUITextures& Textures();
  CUISound& Sound();
  CUIWindow& Window();
  CUIInputState& Input();
  CUIClock& Clock();

  // The focus: a focusable object other than the focus takes it (the old one hears it lost it
  // first); releasing tells the focus it lost it and gives the mouse capture back.
  void SetFocus(CUIObject* object);
  void ReleaseFocus();

  // Pointer state: the focus object (also the object being dragged or resized), the hover
  // object, the gamepad's selection and the drag.
  CUIObject* mFocus = nullptr;
  CUIObject* mHover = nullptr;
  CUIObject* mGamepadSelected = nullptr;
  CUIObject* mDragged = nullptr;
  int32_t mDragState = 0;  // 0 none, 1 pressed, 2 dragging
  bool mDragResize = false;
  int32_t mDragLastX = 0;
  int32_t mDragLastY = 0;
  int32_t mDragPressX = 0;
  int32_t mDragPressY = 0;
  // 0 makes the UI ignore the mouse.
  bool mMouseInputEnabled = true;
  // A developer's line of text, drawn at the top left while the debug flag is set (and neither
  // the statistics nor the layout editor are up).
  bool mDebugFlag = false;
  std::u16string mDebugText;
  // When set, Render draws this screen alone (the script debugger's wait draws nothing else).
  TUIScreenRecord* mSoloScreen = nullptr;

  // Set by an object's move step; the update clears it before the per-object pass.
  bool mObjectMoved = false;
  // Set while a KEY command's key is being delivered.
  bool mDeliveringKey = false;
  uint32_t mDefaultTextColour = 0xFFFFFFFF;
  int32_t mTooltipFont = 0;
  KernelRect mLastTooltipRect;

 private:
  struct TPending {
    int32_t activate = UI_PENDING_NONE;
    int32_t close = UI_PENDING_NONE;
  };

  bool HandleKeyMessage(uint32_t message, UIWParam wParam, UILParam lParam);
  bool HandleMouseMessage(uint32_t message, UIWParam wParam, UILParam lParam);
  // The mouse branch once a target is known (the focus, or what the hit test found).
  bool RouteToTarget(CUIObject* target, uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam);
  // The drop of a dragged object: its screen's UI script hears of it.
  void NotifyDrop(int32_t x, int32_t y);
  // A press on a title band or a resize corner: a drag of the target may follow.
  void StartPress(CUIObject* target, int32_t x, int32_t y, bool resize);
  void EndDrag();
  CUIObject* GetObjectUnderPoint(int32_t x, int32_t y);
  void ActivateGamepadDefault();
  void StartTransition();
  void ActivateTree(CUIObject* object);
  void DeactivateTree(CUIObject* object);
  // Takes the record off its level now: animations stopped, hooks told, objects deactivated.
  void TakeOffStack(int32_t level);
  void StopRecordAnims(const TUIScreenRecord* record);
  void DeleteRecord(size_t index);
  // Takes the record off the stack and out of the list, and hands it over whole.
  std::unique_ptr<TUIScreenRecord> DetachRecord(size_t index);
  CUIObject* FindInTrees(const char* upperName, uint32_t hash);
  CUIObject* FindInTreesById(UIObjectId id);

  CUIContext mContext;
  std::vector<std::unique_ptr<TUIScreenRecord>> mRecords;  // newest first
  TUIScreenRecord* mStack[UI_LEVEL_COUNT] = {};
  int32_t mTransitionCounter = UI_TRANSITION_IDLE;
  bool mTransitionEnabled = false;
  TPending mPending[UI_LEVEL_COUNT];
  CUIObjectCache mCache;
  uint64_t mTreeStamp = 0;
  CUIAnimPlayer mAnimPlayer;
  CUIEditor mEditor;
  TUIFrameState mFrame;
  int32_t mNextObjectId = 1;
  UICustomCommandHandler mCustomCommand = nullptr;
  const CUICampaignFolder* mCampaign = nullptr;
  std::string mLinkAddress = UI_DEFAULT_LINK_ADDRESS;
  TUITexture mTooltipTexture;
  TUITexture mWindowTexture;
  bool mTooltipTextureLoaded = false;
  bool mWindowTextureLoaded = false;
  bool mGamepadNavigating = false;
  KernelRect mClipRect;  // while mClipping: what the objects drawn now are confined to
  bool mClipping = false;
  UIConfirmCallback mConfirmCallback;
  UIGetStringCallback mGetStringCallback;
  int32_t mLoadingCounter = 0;
  int32_t mLoadingTipCountdown = 0;
  CKString mLoadingTip;
  bool mLoadingFrame = false;
  CUITutorial mTutorial;
  UITypeFactory mTypeFactories[UI_TYPE_COUNT] = {};
  UIHandlerLookup mHandlerLookup = nullptr;
  UIMainMenuHandler mMainMenu = nullptr;
};

// The handler "COMMONUI": the buttons of the dialogs. It never consumes the event, which goes
// on to the object's script and its own handler.
bool CommonUIHandler(const CUIEvent* event);

// The one installed manager, or null. The caller keeps ownership; tests install a fresh one.
void SetUIManager(CUIManager* manager);
CUIManager* GetUIManager();

// The back buffer's size as the installed manager knows it; 1024 x 768 without one.
int32_t UIScreenWidth();
int32_t UIScreenHeight();
