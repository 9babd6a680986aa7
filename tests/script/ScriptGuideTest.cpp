// The worked examples of docs/scripting.md, taken from the page itself so that the guide and
// the language cannot drift apart. Every fenced block marked `bsf` is compiled; its comment
// lines say what must happen:
//   // Name(1, -2) gives 3           positional call, in order, on one instance per block
//   // Name(ME=3, unit=5) gives 3500 call with named values
//   // META TAG is value             the META value the compiled script keeps
//   // error: message                the compile fails with a message that starts so
// A block marked `bsf FILE.BSF` is not compiled: it is written as FILE.BSF for the blocks
// after it to INCLUDE.
#include "ScriptTestSupport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TExample {
  std::string file;  // empty for a block to compile
  std::string text;
  int line;          // of the opening fence, for messages
};

std::vector<TExample> Examples(const std::string& page) {
  std::vector<TExample> examples;
  std::istringstream in(page);
  std::string line;
  int number = 0;
  TExample* open = nullptr;
  bool inOtherFence = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open) {
      open = nullptr;
    } else if (inOtherFence) {
      inOtherFence = false;
    } else if (line.rfind("```bsf", 0) == 0) {
      std::string file = line.substr(6);
      while (!file.empty() && file.front() == ' ') file.erase(0, 1);
      examples.push_back({file, "", number});
      open = &examples.back();
    } else {
      inOtherFence = true;
    }
  }
  EXPECT_EQ(open, nullptr) << "a bsf block is not closed";
  return examples;
}

// The comment lines of a block that start with `prefix`, without it.
std::vector<std::string> Notes(const std::string& text, const std::string& prefix) {
  std::vector<std::string> notes;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("// " + prefix, 0) == 0) notes.push_back(line.substr(3 + prefix.size()));
  }
  return notes;
}

struct TCall {
  std::string function;
  std::vector<int32_t> positional;
  std::vector<TScriptNamedValue> named;
  int32_t expected = 0;
};

// "Name(1, -2) gives 3" or "Name(A=1, b=2) gives 3"; false when the line is not a call.
bool ParseCall(const std::string& note, TCall& call) {
  std::size_t open = note.find('(');
  std::size_t close = note.find(") gives ");
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  call.function = note.substr(0, open);
  call.expected = static_cast<int32_t>(std::strtol(note.c_str() + close + 8, nullptr, 10));
  std::string args = note.substr(open + 1, close - open - 1);
  std::istringstream in(args);
  std::string arg;
  while (std::getline(in, arg, ',')) {
    while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);
    if (arg.empty()) continue;
    std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      call.positional.push_back(static_cast<int32_t>(std::strtol(arg.c_str(), nullptr, 10)));
    } else {
      TScriptNamedValue value{};
      std::snprintf(value.name, sizeof value.name, "%s", arg.substr(0, equals).c_str());
      value.value = static_cast<int32_t>(std::strtol(arg.c_str() + equals + 1, nullptr, 10));
      call.named.push_back(value);
    }
  }
  return true;
}

// The message of the compile error a load gives, without header and context; "" when the
// script compiles.
std::string LoadError(const std::string& path, std::unique_ptr<CCScript>& script) {
  scripttest::CBoxAnswers box;
  try {
    script = CCScript::Load(path.c_str(), &scripttest::Handler(), nullptr, nullptr, nullptr);
  } catch (const KernelFatalException& e) {
    std::string report = e.what();
    std::size_t start = report.find(":\n");
    start = start == std::string::npos ? 0 : start + 2;
    return report.substr(start, report.find("\nContext:\n") - start);
  }
  return "";
}

TEST(ScriptGuideTest, EveryExampleDoesWhatThePageSays) {
  const std::string page = testsupport::ReadFileBytes(testsupport::SourceDir() + "/docs/scripting.md");
  ASSERT_FALSE(page.empty()) << "docs/scripting.md not found";
  const std::string folder = testsupport::MakeTempDir("scriptguide");

  int compiled = 0, calls = 0, errors = 0;
  int index = 0;
  for (const TExample& example : Examples(page)) {
    if (!example.file.empty()) {
      testsupport::WriteFileBytes(folder + "/" + example.file, example.text);
      continue;
    }
    const std::string where = "example at docs/scripting.md:" + std::to_string(example.line);
    const std::string path = folder + "/EXAMPLE" + std::to_string(index++) + ".BSF";
    testsupport::WriteFileBytes(path, example.text);

    std::unique_ptr<CCScript> script;
    std::string error = LoadError(path, script);
    std::vector<std::string> expectedErrors = Notes(example.text, "error: ");
    if (!expectedErrors.empty()) {
      ++errors;
      EXPECT_EQ(error.rfind(expectedErrors[0], 0), 0u) << where << "\nthe compile said: " << error;
      continue;
    }
    ASSERT_EQ(error, "") << where;
    ASSERT_TRUE(script) << where;
    ++compiled;

    for (const std::string& note : Notes(example.text, "META ")) {
      std::size_t is = note.find(" is ");
      ASSERT_NE(is, std::string::npos) << where << ": " << note;
      std::string tag = note.substr(0, is), value = note.substr(is + 4);
      bool found = false;
      for (int32_t m = 0; m < script->GetMetaCount(); ++m) {
        if (tag != script->GetMeta(m).tag) continue;
        found = true;
        EXPECT_EQ(value, script->GetMeta(m).value) << where << ": META " << tag;
      }
      EXPECT_TRUE(found) << where << ": no META " << tag;
    }

    CScriptInstance instance(script.get(), 1);
    for (const std::string& note : Notes(example.text, "")) {
      TCall call;
      if (note.rfind("META ", 0) == 0 || !ParseCall(note, call)) continue;
      ++calls;
      int32_t result = 0;
      if (!call.named.empty()) {
        call.named.push_back(TScriptNamedValue{});
        bool found = false;
        result = instance.CallFunctionNamed(call.function.c_str(), call.named.data(), &found);
        EXPECT_TRUE(found) << where << ": " << note;
      } else {
        int32_t count = 0;
        int32_t function = instance.FindFunction(call.function.c_str(), count);
        ASSERT_GE(function, 0) << where << ": " << note;
        result = instance.CallFunction(function, call.positional.data(), static_cast<int32_t>(call.positional.size()));
      }
      EXPECT_EQ(result, call.expected) << where << ": " << note;
    }
  }
  // The page's examples are all found: a changed fence must not make this test pass by
  // checking nothing.
  EXPECT_GE(compiled, 12);
  EXPECT_GE(calls, 30);
  EXPECT_GE(errors, 2);
}

}  // namespace
