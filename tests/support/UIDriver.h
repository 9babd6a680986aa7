#pragma once
// Drives the UI headless: a fresh UI manager over recording seams, installed for the life of
// the driver, with its own script manager. Tests build screens and objects in code (layout in
// 1024 x 768 units, as UI files give it) or load UI files, show and hide screens, tick the
// manager, click, press keys and type through the input hook, find objects and record the
// events, screen notifications and UI script calls that result.
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptManager.h"
#include "support/RecordingUISeams.h"
#include "support/TestPaths.h"
#include "platform/os/WinMessages.h"
#include "ui/seams/UIHooks.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/files/UIScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The system handler of test UI scripts: Log(v...) appends its values, one vector per call.
class CUITestScriptHandler : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance*) override {
    if (index == 0) logged.emplace_back(values, values + count);
    return 0;
  }
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    if (std::string(name) != "Log") return -1;
    minParams = 0;
    maxParams = SCRIPT_MAX_PARAMS;
    return 0;
  }
  std::vector<std::vector<int32_t>> logged;
};

class CUIDriver {
 public:
  explicit CUIDriver(int32_t screenWidth = UI_VIRTUAL_WIDTH, int32_t screenHeight = UI_VIRTUAL_HEIGHT) {
    CUIContext context;
    context.screenWidth = screenWidth;
    context.screenHeight = screenHeight;
    context.renderer = &renderer;
    context.text = &text;
    context.textures = &textures;
    context.sound = &sound;
    context.window = &window;
    context.input = &input;
    context.clock = &clock;
    context.scripts = &scripts;
    context.scriptHandler = &scriptHandler;
    mManager = std::make_unique<CUIManager>(context);
    mLoader = std::make_unique<CUIScript>(*mManager);
    mPreviousManager = GetUIManager();
    mPreviousDriver = Current();
    SetUIManager(mManager.get());
    Current() = this;
    mLogSeen = testsupport::ReadFileBytes(KernelGetLogPath()).size();
  }
  // A driver made while another lives hands the UI back to it.
  ~CUIDriver() {
    mLoader.reset();
    mManager.reset();
    SetUIManager(mPreviousManager);
    Current() = mPreviousDriver;
  }
  CUIDriver(const CUIDriver&) = delete;
  CUIDriver& operator=(const CUIDriver&) = delete;

  CUIManager& Manager() { return *mManager; }
  // The driver's UI file loader (one for the driver's life, as the game has).
  CUIScript& Loader() { return *mLoader; }
  void LoadAll(const char* folder) { mLoader->LoadAll(folder); }
  bool LoadFolder(const char* folder) { return mLoader->LoadFolder(folder); }
  bool LoadFile(const char* path) { return mLoader->LoadFile(path); }

  // A screen: a root object with the next id, registered on its level.
  template <class T = CUIObject, class... Args>
  T* Screen(const char* name, int32_t level, UIScreenFlags flags = UI_SCREEN_PLAIN,
            KernelRect rect = {0, 0, UI_VIRTUAL_WIDTH, UI_VIRTUAL_HEIGHT}, Args&&... args) {
    T* root = Build<T>(name, nullptr, rect, std::forward<Args>(args)...);
    mManager->AddScreen(root, UILevel{level}, flags);
    return root;
  }
  // An object below a parent, with the next id.
  template <class T = CUIObject, class... Args>
  T* Add(const char* name, CUIObject* parent, KernelRect rect = {0, 0, 100, 100}, Args&&... args) {
    return Build<T>(name, parent, rect, std::forward<Args>(args)...);
  }

  // A widget below a parent, with the next id, made by its own constructor (which takes the
  // rectangle in 1024 x 768 units among `args`).
  template <class T, class... Args>
  T* Widget(const char* name, CUIObject* parent, Args&&... args) {
    T* object = new T(mManager->NextObjectId(), parent, std::forward<Args>(args)...);
    object->SetName(name);
    return object;
  }

  // Gives the named screen an animation of ANIM lines, as a "#" chunk of its UI file would;
  // returns how many lines parsed.
  int Anim(const char* screen, const char* name, const std::vector<std::string>& lines) {
    TUIAnimDef& def = Record(screen)->anims.emplace_back();
    std::strncpy(def.name, name, UI_ANIM_NAME_SIZE - 1);
    for (const std::string& line : lines) {
      if (def.count < UI_ANIM_MAX_ENTRIES && mManager->GetAnimPlayer().ParseEntry(line.c_str(), def.entries[def.count])) {
        ++def.count;
      }
    }
    return def.count;
  }

  TUIScreenRecord* Record(const char* name) { return mManager->FindScreenOfObject(Find(name)); }
  CUIObject* Find(const char* name) { return mManager->FindObject(name); }
  void Show(const char* name) { mManager->ShowScreen(name); }
  void Hide(const char* name) { mManager->HideScreen(name); }
  bool Shown(const char* name) { return mManager->IsScreenActive(name); }

  // UI ticks: each steps the transition and the animations, then updates every shown object
  // with animation.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      mManager->Tick();
      mManager->UpdateScreens(true);
    }
  }

  // Window messages through the UI's input hook; true when the UI took the message. Mouse
  // positions are client pixels, and the input state follows what the messages say.
  bool Send(uint32_t message, UIWParam wParam = 0, UILParam lParam = 0) {
    return mManager->HandleInput(message, wParam, lParam);
  }
  bool MouseMove(int32_t x, int32_t y) { return Mouse(WM_MOUSEMOVE, x, y); }
  bool MouseDown(int32_t x, int32_t y, bool right = false) {
    (right ? input.rightDown : input.leftDown) = true;
    return Mouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x, y);
  }
  bool MouseUp(int32_t x, int32_t y, bool right = false) {
    (right ? input.rightDown : input.leftDown) = false;
    return Mouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, x, y);
  }
  // A press and a release at one point; true when either was taken.
  bool Click(int32_t x, int32_t y, bool right = false) {
    bool down = MouseDown(x, y, right);
    bool up = MouseUp(x, y, right);
    return down || up;
  }
  // A click on the middle of the named object.
  bool ClickObject(const char* name) {
    CUIObject* object = Find(name);
    EXPECT_TRUE(object) << name;
    if (!object) return false;
    return Click(object->GetX() + object->GetWidth() / 2, object->GetY() + object->GetHeight() / 2);
  }
  // The named object's Click as a press of it by the mouse would give (left button, with
  // sound).
  void Press(const char* name) {
    CUIObject* object = Find(name);
    EXPECT_TRUE(object) << name;
    if (object) object->Click(0, 0);
  }
  // The text the named object holds (GetText), narrowed.
  std::string Text(const char* name) {
    CUIObject* object = Find(name);
    EXPECT_TRUE(object) << name;
    CKString text;
    if (object) object->GetText(text);
    return uitest::Narrow(text.GetText());
  }
  bool KeyDown(uint32_t key) { return Send(WM_KEYDOWN, key); }
  bool KeyUp(uint32_t key) { return Send(WM_KEYUP, key, KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION); }
  // A key pressed and released; true when the press was taken.
  bool Key(uint32_t key) {
    bool taken = KeyDown(key);
    KeyUp(key);
    return taken;
  }
  // Each character as WM_CHAR; true when every one was taken.
  bool Type(const char16_t* text) {
    bool all = true;
    for (const char16_t* p = text; *p; ++p) all = Send(WM_CHAR, *p) && all;
    return all;
  }

  // Adds the recording handler to the object: every event that reaches it is kept in
  // `events`; it never consumes one.
  void RecordEvents(CUIObject* object) { object->AddEventHandler(&RecordEvent); }
  std::vector<CUIEvent> events;

  // Hooks that write "shown NAME" and "hidden NAME" into `log`.
  class CHooks : public CUIHooks {
   public:
    CHooks(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void OnScreenShown(int32_t) override { mLog.push_back("shown " + mName); }
    void OnScreenHidden(int32_t) override { mLog.push_back("hidden " + mName); }

   private:
    std::vector<std::string>& mLog;
    std::string mName;
  };
  // Gives the named screen hooks that write into `log`.
  void WatchScreen(const char* name) {
    mHooks.push_back(std::make_unique<CHooks>(log, name));
    mManager->SetScreenHooks(name, mHooks.back().get());
  }
  std::vector<std::string> log;

  // What the error log gained since the last call (or since the driver was made).
  std::string NewLogLines() {
    std::string all = testsupport::ReadFileBytes(KernelGetLogPath());
    std::string added = all.size() > mLogSeen ? all.substr(mLogSeen) : std::string();
    mLogSeen = all.size();
    return added;
  }

  CRecordingUIRenderer renderer;
  CFixedUITextMeasurer text;
  CRecordingUITextures textures;
  CRecordingUISound sound;
  CRecordingUIWindow window;
  CRecordingUIInputState input;
  CRecordingUIClock clock;
  CScriptManager scripts;
  CUITestScriptHandler scriptHandler;

 private:
  static CUIDriver*& Current() {
    static CUIDriver* current = nullptr;
    return current;
  }
  static bool RecordEvent(const CUIEvent* event) {
    if (Current()) Current()->events.push_back(*event);
    return false;
  }

  template <class T, class... Args>
  T* Build(const char* name, CUIObject* parent, KernelRect rect, Args&&... args) {
    T* object = new T(mManager->NextObjectId(), parent, std::forward<Args>(args)...);
    object->SetName(name);
    object->SetVirtualRect(rect, false);
    return object;
  }

  bool Mouse(uint32_t message, int32_t x, int32_t y) {
    input.mouseX = x;
    input.mouseY = y;
    return Send(message, (input.leftDown ? MK_LBUTTON : 0u) | (input.rightDown ? MK_RBUTTON : 0u), WinPackPoint(x, y));
  }

  std::vector<std::unique_ptr<CHooks>> mHooks;
  size_t mLogSeen = 0;
  std::unique_ptr<CUIManager> mManager;
  std::unique_ptr<CUIScript> mLoader;
  CUIManager* mPreviousManager = nullptr;
  CUIDriver* mPreviousDriver = nullptr;
};
