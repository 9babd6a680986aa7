/*
 * Provides the built-in functions, message box answers and compile and run helpers behind the
 * script tests. Scripts compiled here are bound to one static handler, so what it records lasts
 * across tests until a test clears it. For a text that fails to compile, CompileReport puts a box
 * answerer in place and catches the fatal exception, and CompileError cuts the bare message out of
 * that report.
 */
#include "ScriptTestSupport.h"

#include "support/Fatal.h"

#include "platform/os/OsDialogs.h"
#include "script/ScriptRunState.h"
#include "script/ScriptStrings.h"

#include <cctype>
#include <cstring>

namespace scripttest {

namespace {

struct TBuiltin {
  const char* name;
  int32_t minParams;
  int32_t maxParams;
};

// The position in this table is the index FindFunction returns and CallFunction switches on, so
// the order here and the cases there must change together.
const TBuiltin kBuiltins[] = {
    {"Print", 0, 12}, {"Touch", 1, 1}, {"Add", 2, 2}, {"Length", 1, 1}, {"Echo", 1, 1}, {"Upper", 1, 1},
};

// The box backend is a plain function with no context argument, so the current answerer has to be
// reachable from here.
CBoxAnswers* gBox = nullptr;

int AnswerBox(const char* text, const char*, unsigned) {
  gBox->asked.push_back(text);
  // Runs before the queue is looked at, so the callback can still add the answer to this very
  // question.
  if (gBox->onAsk) gBox->onAsk();
  bool yes = false;
  if (!gBox->answers.empty()) {
    yes = gBox->answers.front();
    gBox->answers.pop_front();
  }
  return yes ? OS_IDYES : OS_IDNO;
}

}  // namespace

int32_t CTestHandler::FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBuiltins)); ++i) {
    if (std::strcmp(kBuiltins[i].name, name) == 0) {
      minParams = kBuiltins[i].minParams;
      maxParams = kBuiltins[i].maxParams;
      return i;
    }
  }
  return -1;
}

// `count` is not checked against the function: the cases read values[0] and values[1] on the
// strength of the limits in kBuiltins.
int32_t CTestHandler::CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) {
  lastContext = context;
  switch (index) {
    case 0: printed.emplace_back(values, values + count); return 0;
    case 1:
      ++touches;
      if (keepTouchLines) touchLines.push_back(ScriptCurrentLine());
      return values[0];
    case 2: return values[0] + values[1];
    case 3: return static_cast<int32_t>(std::strlen(ScriptStringText(static_cast<uint32_t>(values[0]))));
    case 4: texts.emplace_back(ScriptStringText(static_cast<uint32_t>(values[0]))); return 0;
    default: {
      std::string text = ScriptStringText(static_cast<uint32_t>(values[0]));
      // toupper is undefined for negative values other than EOF, so a char is made unsigned first.
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return static_cast<int32_t>(ScriptStringTransient(text.c_str()));
    }
  }
}

CTestHandler& Handler() {
  static CTestHandler handler;
  return handler;
}

CBoxAnswers::CBoxAnswers() {
  gBox = this;
  OsSetMessageBoxBackend(&AnswerBox);
}

// Resets to no backend and not to an earlier one, so answerers must not be nested.
CBoxAnswers::~CBoxAnswers() {
  OsSetMessageBoxBackend(nullptr);
  gBox = nullptr;
}

std::unique_ptr<CCScript> Compile(const std::string& text, const char* path) {
  return std::make_unique<CCScript>(path, text, &Handler(), nullptr);
}

std::string CompileReport(const std::string& text, const char* path) {
  // Must be in place before compiling. With no answers queued the box gets No, and the failed
  // compile then arrives here as an exception carrying the report.
  CBoxAnswers box;
  try {
    Compile(text, path);
  } catch (const KernelFatalException& e) {
    return e.what();
  }
  return "";
}

std::string CompileError(const std::string& text) {
  std::string report = CompileReport(text);
  if (report.empty()) return "";
  // The header is removed only if it names TEST.BSF, the default path. A report of that header,
  // "X" and then "\nContext:\n" with more text gives "X"; without a context the rest is kept
  // whole.
  const std::string header = "Script Error in TEST.BSF:\n";
  std::size_t start = report.rfind(header, 0) == 0 ? header.size() : 0;
  std::size_t end = report.rfind("\nContext:\n");
  return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The instance uses the script by raw pointer. `script` is declared first in the class, so it is
// built before the instance and destroyed after it.
CRun::CRun(const std::string& text) : script(Compile(text)), instance(std::make_unique<CScriptInstance>(script.get(), 1)) {}

int32_t CRun::operator()(const char* function, std::vector<int32_t> args) {
  int32_t count = 0;
  int32_t index = instance->FindFunction(function, count);
  EXPECT_GE(index, 0) << function;
  // EXPECT_GE only records the failure, so the call with a negative index has to be stopped here.
  if (index < 0) return 0;
  // Passes the number of values given and not the number declared.
  return instance->CallFunction(index, args.data(), static_cast<int32_t>(args.size()));
}

}  // namespace scripttest
