#pragma once
// What the script tests share: a small system handler standing in for the game's built-in
// table, a scripted answerer for the script error box, and short ways to compile and run.
#include "script/CScript.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptInstance.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scripttest {

// Built-ins, matched by exact name:
//   Print(v...)   0..12 values: appends them to `printed`, one vector per call; returns 0
//   Touch(v)      counts a call in `touches` and returns v (for short-circuit tests); keeps the
//                 current line in `touchLines` while `keepTouchLines` is set
//   Add(a, b)     returns a + b
//   Length(s)     the length of a script string
//   Echo(s)       appends the text of a script string to `texts`; returns 0
//   Upper(s)      the upper-cased text as a transient script string
class CTestHandler : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) override;
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override;

  std::vector<std::vector<int32_t>> printed;
  std::vector<std::string> texts;
  int touches = 0;
  std::vector<uint32_t> touchLines;
  bool keepTouchLines = false;
  CScriptInstance* lastContext = nullptr;
};

// Answers the script error box (and any other box) from a queue; an empty queue answers No.
// Each question is kept in `asked`. `onAsk`, when set, runs before the answer is given.
class CBoxAnswers {
 public:
  CBoxAnswers();
  ~CBoxAnswers();
  std::deque<bool> answers;
  std::vector<std::string> asked;
  std::function<void()> onAsk;
};

// Compiles a text as the script "TEST.BSF" (or the path given) against a shared CTestHandler.
std::unique_ptr<CCScript> Compile(const std::string& text, const char* path = "TEST.BSF");
CTestHandler& Handler();

// The message of the compile error a text gives, without the "Script Error in ...:" header and
// the context: "" when it compiles. The box is answered No.
std::string CompileError(const std::string& text);
// The whole report shown for a text that fails to compile.
std::string CompileReport(const std::string& text, const char* path = "TEST.BSF");

// Compiles a script, makes an instance and calls one FUNCTION by name with positional values.
class CRun {
 public:
  explicit CRun(const std::string& text);
  int32_t operator()(const char* function, std::vector<int32_t> args = {});
  std::unique_ptr<CCScript> script;
  std::unique_ptr<CScriptInstance> instance;
};

// `part` written `count` times: long lines and deep nests of script text.
inline std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += part;
  return text;
}

}  // namespace scripttest
