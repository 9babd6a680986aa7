#pragma once
// The statement compiler of a CCScript: INCLUDE expansion, the keyed checksum, the check of
// global names, the first pass over FUNCTION headers and the block pass. It lives only while
// its script's constructor runs. The language is line-oriented and strict: one statement per
// line, "{" alone on its line, and the first error ends the compile.

#include "script/ScriptToken.h"

#include <cstdint>
#include <string>
#include <vector>

class CCScript;
class CScriptHelper;
struct TScriptFunction;

class CScriptCompiler {
 public:
  CScriptCompiler(CCScript& script, const char* contentFolder);
  void Compile(std::string text);

 private:
  struct TLine {
    std::string text;       // the line without comments, trimmed
    const char* start;      // where the physical line starts in the source
    uint32_t number;        // 1-based
  };

  // Reads the next non-blank line from the compile position; false at the end of the source.
  bool ReadLine(TLine& line);
  void SetContext(const TLine& line);

  void Preprocess(std::string& text);
  bool FindInclude(const std::string& name, std::string& text);
  void CheckGlobalNames();
  void ReadFunctionHeaders();
  // Reads the header whose "FUNCTION" keyword was just read from `line`; a record when given.
  void ReadFunctionHeader(TLine& line, const char* cursor, TScriptFunction* record);

  int32_t CompileBlock(int depth, int32_t function, uint32_t condition);
  // A block opened on `line` inside a block of `depth`: refused beyond SCRIPT_MAX_BLOCK_DEPTH;
  // the stack weight inside it, the enclosing blocks' and its own `weight` together.
  int32_t EnterBlock(int depth, int32_t weight, const TLine& line);
  // Checks that the next line opens a block, then compiles it one level deeper, its statements
  // weighing `weight`.
  int32_t CompileBlockAfter(int depth, int32_t function, uint32_t condition, int32_t weight);
  void OpenBlock();
  int32_t AddStatement(int32_t block, int32_t code, const TLine& line, uint32_t flags = 0);
  void CompileLocal(int depth, int32_t function, int32_t block, const TLine& line, const char* cursor);
  void CompileMeta(int depth, const TLine& line, const char* cursor);
  void CompileFunction(int depth, int32_t block, TLine& line, const char* cursor);
  void CompileElse(int depth, int32_t function, int32_t block, const TLine& line);
  int32_t ParseCondition(const char*& cursor, const char* line);
  int32_t ParseForHeader(const char* cursor, const char* line);

  CCScript& mScript;
  CScriptHelper& mHelper;
  std::string mContentFolder;
  bool mHaveContentFolder;
  int mFunctionLines = 0;
  std::vector<std::string> mIncludes;
  // The compile position in the source, and the line number of the line it stands on.
  const char* mPosition = nullptr;
  const char* mEnd = nullptr;
  uint32_t mLineNumber = 1;
  // The stack weight of the blocks around the statement being compiled (script/ScriptRunState.h).
  int32_t mBlockWeight = 0;
};
