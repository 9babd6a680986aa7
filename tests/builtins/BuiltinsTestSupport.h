#pragma once
// What the built-in tests share: a handler over the shipped table, calls by name, script
// texts as handles, and the warnings a call gave.
#include "builtins/BattleScriptHandler.h"

#include "support/TestPaths.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptStrings.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace builtinstest {

inline std::string TableFile() { return testsupport::SourceDir() + "/data/DATA/BUILTINS.TXT"; }

// Every line the log hook sees while a capture is alive.
class CLogCapture {
 public:
  CLogCapture() {
    sCurrent = this;
    KernelSetLogHook(&Record);
  }
  ~CLogCapture() {
    KernelSetLogHook(nullptr);
    sCurrent = nullptr;
  }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  // The lines that begin "**WARNING**: ", without that prefix; emptied by reading.
  std::vector<std::string> TakeWarnings() {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (line.rfind("**WARNING**: ", 0) == 0) out.push_back(line.substr(13));
    }
    lines.clear();
    return out;
  }
  std::vector<std::string> lines;

 private:
  static void Record(const char* text) { sCurrent->lines.emplace_back(text); }
  static inline CLogCapture* sCurrent = nullptr;
};

// Calls into a handler by name, script texts as handles, and the warnings the calls gave.
class CBuiltinCalls {
 public:
  CBuiltinCalls() = default;
  virtual ~CBuiltinCalls() {
    for (uint32_t handle : texts_) ScriptStringRelease(handle);
  }
  CBuiltinCalls(const CBuiltinCalls&) = delete;
  CBuiltinCalls& operator=(const CBuiltinCalls&) = delete;

  // A script text as the interpreter passes it: a handle into the script-string table.
  int32_t Str(const std::string& text) {
    storage_.push_back(text);
    uint32_t handle = ScriptStringRegisterFixed(storage_.back().c_str());
    texts_.push_back(handle);
    return static_cast<int32_t>(handle);
  }

  int32_t Call(const char* name, std::initializer_list<int32_t> args = {}) {
    return CallWith(name, std::vector<int32_t>(args));
  }
  // A call whose values a test puts together.
  int32_t CallWith(const char* name, std::vector<int32_t> values) {
    int32_t minParams, maxParams;
    int32_t index = Handler().FindFunction(name, minParams, maxParams);
    EXPECT_GE(index, 0) << name;
    return Handler().CallFunction(index, values.data(), static_cast<int32_t>(values.size()), nullptr);
  }

  // The warnings since the last look.
  std::vector<std::string> Warnings() { return log_.TakeWarnings(); }

  std::string WorkString(int32_t index) { return Handler().WorkString(index); }
  std::u16string UIString(int32_t index) { return Handler().mUIStrings[index].GetText(); }

  virtual CBattleScriptHandler& Handler() = 0;

  CLogCapture log_;

 private:
  std::deque<std::string> storage_;
  std::vector<uint32_t> texts_;
};

// A handler on its own: no battle, no map.
class BuiltinsTest : public ::testing::Test, public CBuiltinCalls {
 protected:
  void SetUp() override { handler_ = std::make_unique<CBattleScriptHandler>(TableFile().c_str()); }
  void TearDown() override { handler_.reset(); }
  CBattleScriptHandler& Handler() override { return *handler_; }

  std::unique_ptr<CBattleScriptHandler> handler_;
};

using Lines = std::vector<std::string>;

}  // namespace builtinstest
