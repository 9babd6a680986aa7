#pragma once
// CUIObject: the base of every element of the user interface, from a screen's root to the
// battle screen itself. Objects form trees: a screen's root is registered with the UI
// manager, every other object hangs below a parent that owns it. A new child goes to the
// front of its parent's list, so children built A then B are listed B, A.
//
// Layout is written in a virtual 1024 x 768 screen and stored in back-buffer pixels; what an
// object sees (rectangles, hit tests, mouse positions) is in pixels.
//
// Objects are found by name or id through the UI manager each time they are needed: nobody
// else keeps a pointer to one across screens. Creating or renaming an object tells the
// manager to forget its known misses; destroying one makes it forget the object.
#include "kernel/maths/KernelRect.h"
#include "kernel/text/KernelString.h"
#include "ui/UITypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CParserTokens;
class CUILoadErrors;
class CScriptFunctionHandler;
class CScriptInstance;
class CScriptManager;
struct TScriptNamedValue;

inline constexpr int32_t UI_NAME_MAX = 31;
inline constexpr uint32_t UI_TOOLTIP_COLUMNS = 3;
inline constexpr int32_t UI_VALUE_COUNT = 8;
inline constexpr uint8_t UI_STYLE_CLIPPING = 1;

// Type ids of the widgets (the TYPE names of UI files, in table order).
inline constexpr int32_t UI_TYPE_OBJECT = 0;
inline constexpr int32_t UI_TYPE_BUTTON = 1;
inline constexpr int32_t UI_TYPE_EDITBOX = 2;
inline constexpr int32_t UI_TYPE_IMEEDITBOX = 3;
inline constexpr int32_t UI_TYPE_DISPLAY = 4;
inline constexpr int32_t UI_TYPE_TEXT = 5;
inline constexpr int32_t UI_TYPE_GAMEVIEW = 6;
inline constexpr int32_t UI_TYPE_LISTBOX = 7;
inline constexpr int32_t UI_TYPE_IMAGE = 8;
inline constexpr int32_t UI_TYPE_PROGRESSBAR = 9;
inline constexpr int32_t UI_TYPE_WHEEL = 10;
inline constexpr int32_t UI_TYPE_LOBBY = 11;
inline constexpr int32_t UI_TYPE_INFODISPLAY = 12;
inline constexpr int32_t UI_TYPE_FORCESELECTION = 13;
inline constexpr int32_t UI_TYPE_BONUSCONTROL = 14;
inline constexpr int32_t UI_TYPE_REGIONMAP = 15;
inline constexpr int32_t UI_TYPE_CUSTOM = 16;
inline constexpr int32_t UI_TYPE_COUNT = 17;

// The UI script FUNCTIONs an object remembers by index.
enum EUIScriptFunction : int32_t {
  UI_SCRIPT_ACTIVATE,
  UI_SCRIPT_DEACTIVATE,
  UI_SCRIPT_HANDLE,
  UI_SCRIPT_RENDER,
  UI_SCRIPT_UPDATE,
  UI_SCRIPT_FUNCTION_COUNT
};

enum EUIAlignment : uint8_t { UI_ALIGN_LEFT = 0, UI_ALIGN_CENTRE = 1, UI_ALIGN_RIGHT = 2 };

class CUIObject {
 public:
  // Takes the id given (ids come from the manager's counter, CUIManager::NextObjectId) and
  // becomes the first child of the parent, when one is given.
  CUIObject(UIObjectId id, CUIObject* parent);
  CUIObject(const CUIObject&) = delete;
  CUIObject& operator=(const CUIObject&) = delete;

  // The operations every widget may replace, in their fixed order. The base behaviour is
  // described with each.

  // Deletes the whole subtree, the commands, handlers and the UI script instance.
  virtual ~CUIObject();
  // With animate: one zoom step, then one move step.
  virtual void Update(bool active, bool animate);
  virtual void Render(float value);
  // The rectangle in which this object's Render hides whatever was drawn before it under
  // opaque pixels; false when it hides nothing for certain.
  virtual bool OpaqueRect(KernelRect& rect);
  virtual int32_t GetCursorIndex();
  // Called for every object of a screen when it is shown (the manager passes 0), and
  // OnDeactivate when it is hidden.
  virtual void OnActivate(int32_t value);
  virtual void OnDeactivate();
  virtual void SetText(const char16_t* text);
  virtual void GetText(CKString& out);
  virtual bool HandleEvent(const CUIEvent* event);
  // The focus object's first look at every window message; true consumes it.
  virtual bool HandleMessage(uint32_t message, UIWParam wParam, UILParam lParam);
  virtual bool HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam);
  // x and y in client pixels.
  virtual bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam);
  // True makes the object a keyboard target of its screen without the focus.
  virtual bool WantsKeyboard();
  virtual void OnFocusGained();
  virtual void OnFocusLost();
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnHotkey();
  virtual bool IsFocusable();
  // The tooltip box at (x, y), shifted to end inside the bounds (the whole screen when
  // null). With a text, that text alone in the given font; otherwise the object's columns.
  // A width limit of -1 wraps columns wider than half the screen; an alpha of -1 keeps the
  // colours as they are.
  virtual void DrawTooltip(int32_t x, int32_t y, const char16_t* text, int32_t font, const KernelRect* bounds,
                           int32_t widthLimit, int32_t alpha);
  // Columns 0..2; a larger column is ignored.
  virtual void SetTooltipText(const char16_t* text, uint32_t column);
  virtual void SetTooltipColour(uint32_t colour, uint32_t column);
  virtual void SetTooltipStyle(int32_t offset, int32_t font, uint32_t column);
  // Left and top edges hit, right and bottom edges do not.
  virtual bool HitTest(int32_t x, int32_t y);
  virtual void SetEnabled(bool enabled, bool recurse);
  virtual bool IsEnabled();
  virtual void SetVisible(bool visible, bool recurse);
  virtual bool IsVisible();
  // Checks the command list once all UI files are loaded; a bad command is fatal.
  virtual void ValidateCommands();
  virtual void Click(int32_t eventCode, int32_t flags);
  // The outer rectangle, and the client (layout) rectangle, in pixels.
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual int32_t GetX();
  virtual int32_t GetY();
  virtual int32_t GetClientWidth();
  virtual int32_t GetClientHeight();
  virtual int32_t GetClientX();
  virtual int32_t GetClientY();
  // Both rectangles of the object and of every descendant.
  virtual void Move(int32_t dx, int32_t dy);
  // The right and bottom edges of both rectangles, of the object and every descendant.
  virtual void Resize(int32_t dw, int32_t dh);
  // The outer rectangle, copied into the client rectangle.
  virtual void SetRect(const KernelRect& rect);
  virtual void SetClientRect(const KernelRect& rect);
  // The colour a FADE animation gives: IMAGE widgets take it as their tint, TEXT widgets as
  // their text colour; other objects ignore it.
  virtual void SetAnimColour(uint32_t colour);

  // Names: at most 31 characters, stored upper-cased with their hash; null clears the name.
  void SetName(const char* name);
  const char* GetName() const { return mName; }
  uint32_t GetNameHash() const { return mNameHash; }
  UIObjectId GetId() const { return mId; }

  // The tree.
  CUIObject* GetParent() const { return mParent; }
  CUIObject* GetFirstChild() const { return mFirstChild; }
  CUIObject* GetNextSibling() const { return mNextSibling; }
  // The outermost parent (the object itself when it has none).
  CUIObject* GetRoot();
  // Unlinks the child from its old parent, then puts it first in this object's list.
  void AddChild(CUIObject* child);
  // Unlinks the child; nothing happens when it is not a child of this object.
  void RemoveChild(CUIObject* child);

  // Depth-first searches, the object itself first. FindByName compares the hash and the
  // stored (upper-case) name exactly; the other two ignore case.
  CUIObject* FindByName(const char* upperName, uint32_t hash);
  CUIObject* FindChildByName(const char* name);
  CUIObject* FindByPrefix(const char* prefix);
  CUIObject* FindById(UIObjectId id);

  // Ends a drag or press of this object: the manager releases the focus.
  void StopDragging();

  // Handlers run newest first.
  void AddEventHandler(UIEventHandler handler);
  bool HasEventHandler(UIEventHandler handler) const;
  // Appends a command (the object takes the token list).
  void AddCommand(int32_t command, std::unique_ptr<CParserTokens> tokens);
  int32_t GetCommandCount() const { return static_cast<int32_t>(mCommands.size()); }
  // Runs the command list in order.
  void ExecuteCommands();
  // The check of ValidateCommands, reporting to `errors`; false at the first bad command.
  bool CheckCommands(CUILoadErrors& errors);

  // Starts a zoom on the object and every descendant and applies its first step: the scale
  // runs from start to end over 1 / speed updates, overshooting to 1.2 x the larger of the
  // two halfway.
  void StartZoom(float startScale, float endScale, float speed);
  // Ends any zoom of the object and its descendants at the given scale at once.
  void FinishZoom(float scale);
  float GetScale() const { return mScale; }
  bool IsZooming() const { return mZoomSpeed != 0.0f; }

  // From 1024 x 768 units to pixels, in place (the outer rectangle when null), for the
  // installed manager's screen (UIScaleRectToScreen).
  void ScaleRectToScreen(KernelRect* rect, bool keepAspect);
  void ScalePointToScreen(int32_t& x, int32_t& y) const;
  // Both rectangles from a rectangle in 1024 x 768 units.
  void SetVirtualRect(const KernelRect& rect, bool keepAspect);
  // Word wrap, plus the alignment.
  uint32_t GetTextFormat() const;
  bool IsHiddenByGamepad() const;

  // Events: FireEvent offers an event to the object, then to each parent up to the root,
  // until one consumes it. SendEvent offers it to this object only: handlers, UI script,
  // then HandleEvent.
  void FireEvent(UIObjectId id, int32_t eventCode, int32_t data);
  bool SendEvent(const CUIEvent* event);

  // Binds the UI script `scriptName`, searched in `folder`, the campaign's UI scripts and the
  // game's; nothing and no message when none loads. A script without UI_OBJ_HANDLE is an
  // error (fatal unless `errors` says otherwise); the object then has no script.
  void BindScript(uint32_t scriptId, const char* scriptName, const char* folder,
                  CScriptFunctionHandler* systemHandler, CUILoadErrors* errors = nullptr);
  CScriptInstance* GetScript() const { return mScript; }
  bool HasScriptFunction(EUIScriptFunction function) const { return mScriptFunctions[function] >= 0; }
  // Runs a UI script FUNCTION with the named values (a list ended by an empty name, or
  // null); nothing when the script lacks it.
  void RunScriptFunction(EUIScriptFunction function, const TScriptNamedValue* values);

  // Draws the object between its UI script's two render passes and its render callback's.
  void Draw(float value);

  const KernelRect& GetRect() const { return mRect; }
  const KernelRect& GetClientRect() const { return mClientRect; }
  int32_t GetTypeId() const { return mTypeId; }
  const CKString& GetTooltipText(uint32_t column) const { return mTooltipText[column]; }
  uint32_t GetTooltipColour(uint32_t column) const { return mTooltipColour[column]; }
  // The column's font; -1 for the UI manager's tooltip font.
  int32_t GetTooltipFont(uint32_t column) const { return mTooltipFont[column]; }

  // Fields that the loader, the manager and the built-ins set directly.
  int32_t mDragBand = 0;               // DRAGGABLE, in 768-units; negative: band without corner
  int32_t mAlwaysTooltipX = 0;         // ALWAYSTOOLX, ALWAYSTOOLY in pixels
  int32_t mAlwaysTooltipY = 0;
  // Where the hover tooltip stands from the mouse, in pixels: 32 virtual units right and down
  // unless the object says otherwise.
  int32_t mTooltipOffsetX = 0;
  int32_t mTooltipOffsetY = 0;
  const CKString* mExtraTooltip = nullptr;  // owned elsewhere; appended to column 0
  bool mHovered = false;
  bool mFocused = false;
  bool mHideWithGamepad = false;
  bool mFocusable = false;
  bool mAlwaysTooltip = false;
  uint8_t mStyle = 0;                  // UI_STYLE_CLIPPING
  int32_t mValues[UI_VALUE_COUNT] = {};
  int32_t mGamepadControl[2] = {-1, -1};
  int32_t mHotKey = 0;
  uint8_t mAlignment = UI_ALIGN_LEFT;
  int32_t mCursorIndex = 0;
  int32_t mClickSound = -1;
  int32_t mFocusSound = -1;
  UIRenderCallback mRenderCallback = nullptr;
  // A move to a target in pixels at a step per update; -1 = none.
  int32_t mMoveTargetX = -1;
  int32_t mMoveTargetY = -1;
  float mMoveStepX = 0.0f;
  float mMoveStepY = 0.0f;
  float mMovePosX = 0.0f;
  float mMovePosY = 0.0f;

 protected:
  int32_t mTypeId = UI_TYPE_OBJECT;  // set by each widget's constructor
  bool mVisible = true;
  bool mEnabled = true;
  KernelRect mRect;
  KernelRect mClientRect;

 private:
  struct TCommand {
    int32_t command;
    std::unique_ptr<CParserTokens> tokens;
  };

  void ZoomStep(bool advance);
  void MoveStep();
  void SetZoomTree(float startScale, float endScale, float speed);
  void RunCommand(const TCommand& command);
  bool LoadScript(CScriptManager& scripts, uint32_t scriptId, const char* path, CScriptFunctionHandler* systemHandler);

  float mScale = 1.0f;
  float mZoomStart = 1.0f;
  float mZoomEnd = 1.0f;
  float mZoomSpeed = 0.0f;
  float mZoomProgress = 0.0f;
  CScriptInstance* mScript = nullptr;
  CScriptManager* mScriptManager = nullptr;  // the one that made mScript
  int32_t mScriptFunctions[UI_SCRIPT_FUNCTION_COUNT] = {-1, -1, -1, -1, -1};
  uint32_t mScriptId = 0;
  char mName[UI_NAME_MAX + 1] = {};
  uint32_t mNameHash = 0;
  std::vector<TCommand> mCommands;
  uint32_t mTooltipColour[UI_TOOLTIP_COLUMNS];
  CKString mTooltipText[UI_TOOLTIP_COLUMNS];
  int32_t mTooltipOffset[UI_TOOLTIP_COLUMNS] = {};
  int32_t mTooltipFont[UI_TOOLTIP_COLUMNS] = {-1, -1, -1};
  CUIObject* mParent = nullptr;
  CUIObject* mFirstChild = nullptr;
  CUIObject* mNextSibling = nullptr;
  UIObjectId mId;
  std::vector<UIEventHandler> mHandlers;  // oldest first; run from the back
};

// From 1024 x 768 units to the pixels of a screen of the given size, in place. Keep aspect
// scales the size by the smaller of the two factors and centres it in the stretched box (a
// rectangle at the left edge stays there).
void UIScaleRectToScreen(KernelRect& rect, bool keepAspect, int32_t screenWidth, int32_t screenHeight);
