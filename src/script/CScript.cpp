/*
 * Builds a script from source text and finds its FUNCTIONs by name. The constructor's order
 * matters: the path is set before compiling, the compiler fills the tables, and the run form is
 * built from them last. Load repeats a read and a compile for as long as a recompile is requested,
 * and the destructor withdraws the global pointers that lead into the script.
 */
#include "script/CScript.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptDebugger.h"
#include "script/ScriptError.h"
#include "script/ScriptFile.h"
#include "script/ScriptRunState.h"

#include <cstdio>
#include <cstring>

namespace {

// A count rather than a flag, so scopes can nest; the destructor also lowers it when a compile is
// left by an exception.
struct TCompilingScope {
  TCompilingScope() { ++gScriptCompiling; }
  ~TCompilingScope() { --gScriptCompiling; }
};

uint16_t UpperHash(const char* upper) { return static_cast<uint16_t>(KernelStringHash(upper)); }

}  // namespace

CCScript::CCScript(const char* path, std::string text, CScriptFunctionHandler* systemHandler,
                   const char* contentFolder)
    : mHelper(systemHandler, this), mSystemHandler(systemHandler) {
  std::snprintf(mPath, sizeof mPath, "%s", path ? path : "");
  // Index 0 is a real FUNCTION, so an empty bucket needs its own mark.
  for (uint16_t& head : mFunctionHeads) head = SCRIPT_FUNCTION_NONE;
  TCompilingScope compiling;
  ScriptSetCurrentPath(mPath);
  CScriptCompiler compiler(*this, contentFolder);
  compiler.Compile(std::move(text));
  // String nodes of the run form hold script-string handles, so the literals are registered first.
  mHelper.Literals().RegisterHandles();
  BuildRunForm();
}

CCScript::~CCScript() {
  mDebugger.reset();
  // Nothing may go on pointing into a script that is gone.
  if (ScriptGetRunningScript() == this) ScriptSetRunningScript(nullptr);
  for (const TScriptBlock& block : mBlocks) {
    const TScriptStatement* first = block.statements.mArray;
    // The range is half open, so a block without statements matches nothing.
    if (gScriptCurrentStatement >= first && gScriptCurrentStatement < first + block.statementCount) {
      gScriptCurrentStatement = nullptr;
    }
  }
}

std::unique_ptr<CCScript> CCScript::Load(const char* path, CScriptFunctionHandler* systemHandler,
                                         CCampaignAccess* archive, const char* contentFolder,
                                         const char* const* extraFiles) {
  ScriptSetCurrentPath(path);
  CScriptLoadScope loading;
  for (;;) {
    std::string text;
    if (!ReadScriptFile(path, archive, extraFiles, text)) return nullptr;
    // A throw from the constructor undoes the finished members but does not run ~CCScript.
    try {
      return std::make_unique<CCScript>(path, std::move(text), systemHandler, contentFolder);
    } catch (const CScriptRecompileRequest&) {
      // The player asked for another go, perhaps after correcting the file: read it again.
    }
  }
}

int32_t CCScript::FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) {
  static const uint16_t getGlobalHash = UpperHash("GETGLOBAL");
  static const uint16_t setGlobalHash = UpperHash("SETGLOBAL");
  std::size_t length = std::strlen(name);
  if (length > SCRIPT_FUNCTION_NAME_MAX) return -1;  // no FUNCTION name is that long
  char upper[SCRIPT_FUNCTION_NAME_MAX + 1];
  std::memcpy(upper, name, length + 1);
  KernelStrUpr(upper);
  uint16_t hash = UpperHash(upper);
  int32_t count = GetFunctionCount();
  // "getglobal" has the same hash but fails the exact comparison and goes on to the ordinary
  // search. With 5 FUNCTIONs, GetGlobal is index 5 and SetGlobal 6, both outside what GetFunction
  // accepts.
  if (hash == getGlobalHash && std::strcmp(name, "GetGlobal") == 0) {
    minParams = 1;
    maxParams = 2;
    return count;
  }
  if (hash == setGlobalHash && std::strcmp(name, "SetGlobal") == 0) {
    minParams = 2;
    maxParams = 3;
    return count + 1;
  }
  // The low 6 bits pick the bucket: hash 0x1234 goes to 0x34, bucket 52. A next of 0 ends the
  // chain, so FUNCTION 0 can be found only as a bucket's head.
  for (uint32_t i = mFunctionHeads[hash & (SCRIPT_FUNCTION_BUCKETS - 1)]; i != SCRIPT_FUNCTION_NONE;) {
    const TScriptFunction& f = mFunctions[i];
    if (f.hash == hash && KernelStricmp(f.name, name) == 0) {
      minParams = f.paramCount;
      maxParams = f.paramCount;
      return static_cast<int32_t>(i);
    }
    if (!f.next) break;
    i = f.next;
  }
  return -1;
}

CScriptDebugger& CCScript::Debugger() {
  if (!mDebugger) mDebugger = std::make_unique<CScriptDebugger>(*this);
  return *mDebugger;
}

void CCScript::SetPath(const char* path) { std::snprintf(mPath, sizeof mPath, "%s", path ? path : ""); }

const TScriptFunction& CCScript::GetFunction(int32_t index) const {
  if (index < 0 || index >= GetFunctionCount()) {
    KernelFatalError("index < GetFunctionCount()", __FILE__, __LINE__);
  }
  return mFunctions[static_cast<uint32_t>(index)];
}

const TScriptMeta& CCScript::GetMeta(int32_t index) const {
  KASSERT(index >= 0 && index < mMetaCount);
  return mMeta[index];
}
