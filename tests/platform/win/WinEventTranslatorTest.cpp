// SDL events in, window messages out: the Windows habits the game's input code relies on.
#include "platform/win/WinEventTranslator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tables compare only these two fields; lParam is checked in tests of its own.
struct TExpected {
  uint32_t message;
  uint32_t wParam;
};

// mod stays 0 unless given, even after a Shift or Ctrl press, so the events show a held modifier
// only by its earlier key-down. Num Lock is the exception: KMOD_NUM makes keypad 8 give 104, and
// without it the key gives 38, the up arrow.
SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event Down(SDL_Scancode sc, SDL_Keycode sym) { return Key(true, sc, sym); }
SDL_Event Up(SDL_Scancode sc, SDL_Keycode sym) { return Key(false, sc, sym); }

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The text field is a fixed array inside the event; snprintf cuts longer text and keeps the
  // terminator.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// clicks is SDL's own count: 2 marks the second press of a double click.
SDL_Event Button(bool down, uint8_t button, int x, int y, uint8_t clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL marks a wheel event as flipped when its values run the opposite way, so the same y must then
// give the opposite sign.
SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

// One translator sees the whole list, so held keys, held buttons and the last pointer position
// carry over from event to event, but not from one call to the next. The queue is drained only
// after the last event, which leaves waiting moves time to merge.
std::vector<TWinMessage> Translate(const std::vector<SDL_Event>& events) {
  CWinEventTranslator translator;
  CWinMessageQueue queue;
  for (const SDL_Event& e : events) translator.Translate(e, queue);
  std::vector<TWinMessage> out;
  TWinMessage m;
  while (queue.Get(m)) out.push_back(m);
  return out;
}

// As one string, a single comparison covers number, order and values, and a failure prints the
// whole sequence.
std::string Show(const std::vector<TWinMessage>& messages) {
  std::string out;
  for (const TWinMessage& m : messages) out += std::to_string(m.message) + "/" + std::to_string(m.wParam) + " ";
  return out;
}

struct TCase {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<TExpected> expected;
};

// A letter's character comes from the SDL text event, whereas Return, Backspace, Tab, Escape and
// Ctrl with a letter must produce theirs at the key-down, with no text event to wait for. The Ctrl
// character is the letter's place in the alphabet: Z is 90 - 64 = 26. The text that follows Ctrl+A
// or Alt+X has to be dropped, or the key would type twice or type when it should not.
TEST(WinEventTranslatorTest, KeysGiveTheMessagesWindowsGives) {
  const SDL_Scancode A = SDL_SCANCODE_A, X = SDL_SCANCODE_X, Z = SDL_SCANCODE_Z;
  // 256 and 257 are key down and up, 260 and 261 the same for system keys, and 258 is a character.
  // The wParam is a virtual key code, or for 258 one UTF-16 unit: U+1F600 less 0x10000 is 0xF600,
  // which splits into 0xD83D and 0xDE00. Alt alone makes system keys, but a held Ctrl turns them
  // back into ordinary ones, which is why AltGr, sent as Ctrl and then Alt, gives 256.
  const std::vector<TCase> cases = {
      {"a letter and its text", {Down(A, SDLK_a), Text("a"), Up(A, SDLK_a)}, {{256, 65}, {258, 'a'}, {257, 65}}},
      {"Z with Shift", {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), Down(Z, SDLK_z), Text("Z")},
       {{256, 16}, {256, 90}, {258, 'Z'}}},
      {"Return", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{256, 13}, {258, 13}}},
      {"keypad Enter", {Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)}, {{256, 13}, {258, 13}}},
      {"Backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {{256, 8}, {258, 8}}},
      {"Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB)}, {{256, 9}, {258, 9}}},
      {"Escape", {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {{256, 27}, {258, 27}}},
      {"Ctrl+A types 1, and not the letter",
       {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL), Down(A, SDLK_a), Text("a")}, {{256, 17}, {256, 65}, {258, 1}}},
      {"Ctrl+Z types 26", {Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL), Down(Z, SDLK_z)}, {{256, 17}, {256, 90}, {258, 26}}},
      {"F10 is a system key", {Down(SDL_SCANCODE_F10, SDLK_F10), Up(SDL_SCANCODE_F10, SDLK_F10)},
       {{260, 121}, {261, 121}}},
      {"F9 is 120", {Down(SDL_SCANCODE_F9, SDLK_F9)}, {{256, 120}}},
      {"Alt+X is system keys only",
       {Down(SDL_SCANCODE_LALT, SDLK_LALT), Down(X, SDLK_x), Text("x"), Up(X, SDLK_x), Up(SDL_SCANCODE_LALT, SDLK_LALT)},
       {{260, 18}, {260, 88}, {261, 88}, {261, 18}}},
      {"Ctrl+Alt+X is ordinary key-downs",
       {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL), Down(SDL_SCANCODE_LALT, SDLK_LALT), Down(X, SDLK_x),
        Up(X, SDLK_x)},
       {{256, 17}, {256, 18}, {256, 88}, {257, 88}}},
      {"AltGr is a left Ctrl and a right Alt, and types its text",
       {Down(SDL_SCANCODE_RALT, SDLK_MODE), Down(SDL_SCANCODE_E, SDLK_e), Text("\xE2\x82\xAC"),
        Up(SDL_SCANCODE_RALT, SDLK_MODE)},
       {{256, 17}, {256, 18}, {256, 69}, {258, 0x20AC}, {257, 18}, {257, 17}}},
      {"both Shifts, Ctrls and Alts are the generic keys",
       {Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), Up(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT),
        Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL), Up(SDL_SCANCODE_RCTRL, SDLK_RCTRL),
        Down(SDL_SCANCODE_RALT, SDLK_RALT), Up(SDL_SCANCODE_RALT, SDLK_RALT)},
       {{256, 16}, {257, 16}, {256, 17}, {257, 17}, {260, 18}, {261, 18}}},
      {"auto-repeat", {Key(true, A, SDLK_a), Text("a"), Key(true, A, SDLK_a, true), Text("a")},
       {{256, 65}, {258, 'a'}, {256, 65}, {258, 'a'}}},
      {"e acute", {Down(SDL_SCANCODE_E, SDLK_e), Text("\xC3\xA9")}, {{256, 69}, {258, 0xE9}}},
      {"a character beyond U+FFFF is two surrogates", {Text("\xF0\x9F\x98\x80")}, {{258, 0xD83D}, {258, 0xDE00}}},
      {"a letter on a non-Latin layout is its key's position",
       {Down(SDL_SCANCODE_Q, 0x439)}, {{256, 81}}},
      {"arrows, keypad with and without Num Lock",
       {Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Key(true, SDL_SCANCODE_KP_8, SDLK_KP_8, false, KMOD_NUM),
        Key(true, SDL_SCANCODE_KP_8, SDLK_KP_8)},
       {{256, 37}, {256, 104}, {256, 38}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TWinMessage> got = Translate(c.events);
    std::string expected;
    // This has to follow the format of Show exactly, down to the trailing space.
    for (const TExpected& e : c.expected) expected += std::to_string(e.message) + "/" + std::to_string(e.wParam) + " ";
    EXPECT_EQ(Show(got), expected) << c.what;
  }
}

TEST(WinEventTranslatorTest, KeyParametersCarryRepeatExtendedAndAltBits) {
  const auto got = Translate({Key(true, SDL_SCANCODE_A, SDLK_a), Key(true, SDL_SCANCODE_A, SDLK_a, true),
                              Key(false, SDL_SCANCODE_A, SDLK_a), Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL),
                              Down(SDL_SCANCODE_LALT, SDLK_LALT)});
  ASSERT_EQ(got.size(), 5u);
  // Plain equality means that no other bit is set. The low 1 is the repeat count, which stays 1
  // because each auto-repeat is a message of its own.
  EXPECT_EQ(got[0].lParam, 1);
  EXPECT_EQ(got[1].lParam, 1 | KEY_LPARAM_PREVIOUS);
  // A release carries both bits: the key was down before, and it is now going up.
  EXPECT_EQ(got[2].lParam, 1 | KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION);
  // Left and right Ctrl share wParam 17, so the extended bit is what tells the right one apart.
  EXPECT_EQ(got[3].lParam, 1 | KEY_LPARAM_EXTENDED);
  // Alt with a Ctrl held is an ordinary key-down without the Alt context bit.
  EXPECT_EQ(got[4].message, WM_KEYDOWN);
  EXPECT_EQ(got[4].lParam, 1);
  // A new call brings a new translator with no Ctrl held, so the same Alt press is now a system
  // key and sets the context bit.
  const auto alt = Translate({Down(SDL_SCANCODE_LALT, SDLK_LALT)});
  ASSERT_EQ(alt.size(), 1u);
  EXPECT_EQ(alt[0].lParam, 1 | KEY_LPARAM_CONTEXT);
}

TEST(WinEventTranslatorTest, MouseMessagesAreSignedMergedAndNeverDoubleClicks) {
  // Moves in a row leave only the latest; a press between them keeps both sides.
  auto got = Translate({Motion(1, 1), Motion(2, 2), Motion(30, 40), Button(true, SDL_BUTTON_LEFT, 30, 40),
                        Motion(31, 41), Motion(-5, -7)});
  // Six events give three messages: the first three moves end as (30, 40), the press stands alone,
  // and the last two moves end as (-5, -7).
  ASSERT_EQ(got.size(), 3u) << Show(got);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(WinPointX(got[0].lParam), 30);
  EXPECT_EQ(WinPointY(got[0].lParam), 40);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[1].wParam, MK_LBUTTON);
  // Left of and above the window while captured: negative, not 65531.
  EXPECT_EQ(got[2].message, WM_MOUSEMOVE);
  EXPECT_EQ(WinPointX(got[2].lParam), -5);
  EXPECT_EQ(WinPointY(got[2].lParam), -7);
  // The wParam of a mouse message lists the buttons held at that moment, so the move after the
  // press still carries the left one.
  EXPECT_EQ(got[2].wParam, MK_LBUTTON);

  got = Translate({Button(true, SDL_BUTTON_LEFT, 5, 5, 1), Button(false, SDL_BUTTON_LEFT, 5, 5, 1),
                   Button(true, SDL_BUTTON_LEFT, 5, 5, 2), Button(false, SDL_BUTTON_LEFT, 5, 5, 2),
                   Button(true, SDL_BUTTON_RIGHT, 6, 6), Button(false, SDL_BUTTON_RIGHT, 6, 6)});
  // The second left press has a click count of 2 but still gives 513, the plain button-down, and
  // not 515, the double click. Releases show 0 because no button is held any more.
  EXPECT_EQ(Show(got), "513/1 514/0 513/1 514/0 516/2 517/0 ");
}

TEST(WinEventTranslatorTest, AWheelNotchIsPlusOrMinus120) {
  const auto got = Translate({Motion(10, 20), Wheel(1), Wheel(-1), Wheel(1, true), Wheel(0)});
  // Five events give four messages, since a wheel step of 0 sends nothing.
  ASSERT_EQ(got.size(), 4u) << Show(got);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(got[i].message, WM_MOUSEWHEEL);
    // The wheel events carry no position here, so it has to come from the earlier move to (10,
    // 20).
    EXPECT_EQ(WinPointX(got[i].lParam), 10);
    EXPECT_EQ(WinPointY(got[i].lParam), 20);
  }
  // The step is the signed high word of wParam; without the cast, -120 would read as 65416.
  EXPECT_EQ(static_cast<int16_t>(got[1].wParam >> 16), 120);
  EXPECT_EQ(static_cast<int16_t>(got[2].wParam >> 16), -120);
  EXPECT_EQ(static_cast<int16_t>(got[3].wParam >> 16), -120);
}

// A pointer that leaves the window is a move out of it, so that nothing reads the edge place
// the system last gave as a pointer resting there; with a button held the window keeps it.
TEST(WinEventTranslatorTest, APointerLeavingTheWindowMovesOutOfIt) {
  auto got = Translate({Motion(639, 479), WindowEvent(SDL_WINDOWEVENT_LEAVE)});
  // The leave replaces the waiting move to (639, 479), so a single message remains.
  ASSERT_EQ(got.size(), 1u) << Show(got);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(WinPointX(got[0].lParam), -1);
  EXPECT_EQ(WinPointY(got[0].lParam), -1);
  got = Translate({Button(true, SDL_BUTTON_MIDDLE, 639, 479), WindowEvent(SDL_WINDOWEVENT_LEAVE)});
  // Only the middle button's press, 519 with its button bit 16, comes through: while it is held,
  // the leave adds no move.
  EXPECT_EQ(Show(got), "519/16 ");
}

TEST(WinEventTranslatorTest, FocusAndClosing) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const auto got = Translate({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                              WindowEvent(SDL_WINDOWEVENT_CLOSE), quit});
  // Losing focus sends 8 (focus lost) and then 28/0 (application inactive). Gaining it runs the
  // other way round, 28/1 before 7. A window close and SDL_QUIT both become 16, a request to
  // close, and neither posts a quit message.
  EXPECT_EQ(Show(got), "8/0 28/0 28/1 7/0 16/0 16/0 ");
}

// Writes each callback into one string, so that order is checked along with content: "pad0+ " is a
// connection, "0:10v " is control 10 of pad 0 going down, and "^" is a release.
class RecordingPadListener : public IWinGamepadListener {
 public:
  void OnPadConnected(int pad, bool connected) override { log += "pad" + std::to_string(pad) + (connected ? "+ " : "- "); }
  void OnPadControl(int pad, int control, bool down) override {
    log += std::to_string(pad) + ":" + std::to_string(control) + (down ? "v " : "^ ");
  }
  std::string log;
};

TEST(WinEventTranslatorTest, GameControllersBecomeTheNamedControls) {
  CWinEventTranslator translator;
  CWinMessageQueue queue;
  RecordingPadListener listener;
  // Set before the pads are attached, so that their connections reach the log too.
  translator.Gamepads().SetListener(&listener);
  // Attach takes SDL's instance id and returns the pad number the listener hears: 7 becomes pad 0
  // and 9 becomes pad 1.
  EXPECT_EQ(translator.Gamepads().Attach(7), 0);
  EXPECT_EQ(translator.Gamepads().Attach(9), 1);
  auto button = [&](int32_t which, uint8_t b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = b;
    translator.Translate(e, queue);
  };
  auto axis = [&](int32_t which, uint8_t a, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = a;
    e.caxis.value = value;
    translator.Translate(e, queue);
  };
  button(7, SDL_CONTROLLER_BUTTON_A, true);
  button(9, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  button(7, SDL_CONTROLLER_BUTTON_A, false);
  // Axes are reported as presses: the trigger at 30000 is control 14 down, the stick at -20000 is
  // control 18 down, and its return to -100, near the centre, releases it.
  axis(7, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  axis(7, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  axis(7, SDL_CONTROLLER_AXIS_LEFTY, -100);
  button(42, SDL_CONTROLLER_BUTTON_B, true);  // a pad never attached
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // The trigger is still held when pad 0 goes away, so its release has to be logged before the
  // disconnection, or the control would stay down for the listener.
  removed.cdevice.which = 7;
  translator.Translate(removed, queue);
  EXPECT_EQ(listener.log, "pad0+ pad1+ 0:10v 1:0v 0:10^ 0:14v 0:18v 0:18^ 0:14^ pad0- ");
  // Pad input goes to the listener alone and leaves no window messages.
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(WinMessageQueueTest, QuitComesAfterEverythingPosted) {
  CWinMessageQueue queue;
  queue.Post(WM_KEYDOWN, 65, 1);
  // Posted second but delivered last: the key-up that follows still comes out first.
  queue.PostQuit(3);
  queue.Post(WM_KEYUP, 65, 1);
  TWinMessage m;
  ASSERT_TRUE(queue.Get(m));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  ASSERT_TRUE(queue.Get(m));
  EXPECT_EQ(m.message, WM_KEYUP);
  // Peek leaves the quit message in place, so the Get after it still returns it, with the exit
  // code 3 in wParam.
  ASSERT_TRUE(queue.Peek(m));
  ASSERT_TRUE(queue.Get(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // Quit is handed out once; after that the queue is empty.
  EXPECT_FALSE(queue.Get(m));
}

}  // namespace
