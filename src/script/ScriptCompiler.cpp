/*
 * Turns the text of a script into the blocks, statements, conditions and FUNCTION records that a
 * CCScript holds. Compile fixes the order: INCLUDE lines are expanded, global names checked and
 * FUNCTION headers registered, then one recursive pass over the lines builds the blocks. The
 * headers come first so that the names are known before the first body is compiled. The line
 * passes share mPosition, mEnd and mLineNumber as their reading place, and mBlockWeight holds the
 * stack weight of the block being compiled. Records refer to each other by index, and expressions
 * go to mHelper.
 */
#include "script/ScriptCompiler.h"

#include "data/ParserLine.h"
#include "data/Tweak.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptError.h"
#include "script/ScriptFile.h"
#include "script/ScriptHelper.h"
#include "script/ScriptRecordGrowth.h"
#include "script/ScriptRunState.h"

#include <cstring>

namespace {

bool Is(const TScriptToken& token, char c) { return token.length == 1 && token.text[0] == c; }

// One line with the comment rules of the data files, as a string.
const char* ReadLineText(const char* p, const char* end, std::string& out) {
  const char* text = nullptr;
  uint32_t length = 0;
  const char* next = ParserReadPhysicalLine(p, end, text, length);
  out.assign(text, length);
  return next;
}

bool DebugMode() { return gTweak[TWEAK_DEBUG_MODE] != 0; }

}  // namespace

// A null folder is remembered in mHaveContentFolder, as mContentFolder alone could not tell it
// from an empty one; FindInclude then leaves out the two content paths.
CScriptCompiler::CScriptCompiler(CCScript& script, const char* contentFolder)
    : mScript(script),
      mHelper(script.mHelper),
      mContentFolder(contentFolder ? contentFolder : ""),
      mHaveContentFolder(contentFolder != nullptr) {}

// Gives the next line that has any text left and skips the others, which still count: in "A\n\nB"
// the lines given are numbered 1 and 3. line.start points into mSource, not into line.text, so it
// outlives the TLine.
bool CScriptCompiler::ReadLine(TLine& line) {
  while (*mPosition) {
    const char* start = mPosition;
    uint32_t number = mLineNumber;
    mPosition = ReadLineText(start, mEnd, line.text);
    if (mPosition > start && mPosition[-1] == '\n') ++mLineNumber;
    if (line.text.empty()) continue;
    line.start = start;
    line.number = number;
    return true;
  }
  return false;
}

void CScriptCompiler::SetContext(const TLine& line) { ScriptSetErrorContext(line.start); }

void CScriptCompiler::Compile(std::string text) {
  ScriptSetErrorContext("<Preprocess>");
  Preprocess(text);
  // From here on the source must not change: the statements keep pointers into it as their line
  // text.
  mScript.mSource = std::move(text);
  const std::string& source = mScript.mSource;
  // Taken over the expanded text, so a change in an included file changes the CRC as well.
  mScript.mCRC = KernelCRC32(CRC_KEY_SCRIPT, source.data(), static_cast<uint32_t>(source.size()));
  CheckGlobalNames();
  ReadFunctionHeaders();

  mPosition = source.c_str();
  mEnd = mPosition + source.size();
  mLineNumber = 1;
  CompileBlock(0, -1, SCRIPT_BLOCK_NONE);
  mHelper.Variables().ClearHidden();
}

// INCLUDE lines are replaced by the text of the file they name, and scanning goes on at the
// start of that text, so includes inside it are expanded in turn.
void CScriptCompiler::Preprocess(std::string& text) {
  std::string line;
  std::size_t position = 0;
  while (position < text.size()) {
    const char* lineStart = text.c_str() + position;
    const char* next = ReadLineText(lineStart, text.c_str() + text.size(), line);
    std::size_t nextPosition = static_cast<std::size_t>(next - text.c_str());
    const char* cursor = line.c_str();
    TScriptToken token;
    // The scan passes over each line once, included text too, so the count ends as the number of
    // lines that begin with FUNCTION; ReadFunctionHeaders sizes mFunctions by it.
    if (ScriptNextToken(cursor, token) && ScriptTokenIs(token, "FUNCTION")) ++mFunctionLines;
    if (token.length == 0 || !ScriptTokenIs(token, "INCLUDE")) {
      position = nextPosition;
      continue;
    }
    if (!ScriptNextToken(cursor, token)) ReportScriptCompileError("Missing INCLUDE file.\n%s", line.c_str());
    KernelStrUpr(token.text);
    // The token's text holds at most SCRIPT_TOKEN_MAX of its characters.
    std::size_t kept = std::strlen(token.text);
    // Drops the first and last character, the quotes around the name: "A.BSF" with its quotes is 7
    // characters long and leaves the 5 of A.BSF. Fewer than 2 characters give an empty name, which
    // is refused below.
    std::string name = kept >= 2 ? std::string(token.text + 1, kept - 2) : std::string();
    // Include names are plain relative names no longer than a path: they resolve only under the
    // folders searched below.
    if (name.empty() || name.size() >= KERNEL_MAX_PATH || name.find("..") != std::string::npos || name[0] == '/' ||
        name.find_first_of("\\:") != std::string::npos) {
      ReportScriptCompileError("Invalid INCLUDE file name %s in file %s", name.c_str(), mScript.mPath);
    }
    // The list covers the whole expansion, so a file can be included once per script, at whatever
    // depth. This also ends the expansion of files that include each other.
    for (const std::string& done : mIncludes) {
      if (KernelStricmp(done.c_str(), name.c_str()) == 0) {
        ReportScriptCompileError("Found duplicated include %s in file %s", name.c_str(), mScript.mPath);
      }
    }
    if (mIncludes.size() == SCRIPT_MAX_INCLUDES) {
      ReportScriptCompileError("Too many includes in the script file:  max is %d", SCRIPT_MAX_INCLUDES);
    }
    mIncludes.push_back(name);
    std::string included;
    if (!FindInclude(name, included)) {
      ReportScriptCompileError("Failed to load file %s as include from %s", name.c_str(), mScript.mPath);
    }
    std::size_t lineOffset = position;
    std::string expanded;
    expanded.reserve(text.size() + included.size() + 2);
    expanded.append(text, 0, lineOffset);
    expanded += '\n';
    expanded += included;
    expanded += '\n';
    expanded.append(text, nextPosition, std::string::npos);
    text = std::move(expanded);
    position = lineOffset + 1;
  }
}

// Tries the candidates in order and takes the first that can be read, so a file beside the script
// wins over one of the same name in the DATA folders. mPath stays that of the main script, so an
// include inside an include is searched from there too.
bool CScriptCompiler::FindInclude(const std::string& name, std::string& text) {
  char folder[KERNEL_MAX_PATH];
  char fileName[KERNEL_MAX_PATH];
  KernelSplitPath(mScript.mPath, fileName, nullptr, folder);
  std::vector<std::string> candidates;
  // Without a folder this candidate would begin with a slash and name a file at the root.
  if (folder[0]) candidates.push_back(std::string(folder) + "/" + name);
  if (mHaveContentFolder) {
    candidates.push_back(mContentFolder + "/DATA/BATTLE/SCRIPTS/" + name);
    candidates.push_back(mContentFolder + "/DATA/SCRIPTS/" + name);
  }
  candidates.push_back("DATA/BATTLE/SCRIPTS/" + name);
  candidates.push_back("DATA/SCRIPTS/" + name);
  candidates.push_back(name);
  for (const std::string& path : candidates) {
    if (ReadScriptInclude(path.c_str(), text)) return true;
  }
  return false;
}

// The names that GetGlobal and SetGlobal are called with as literals must fit the 64 globals
// of an instance, and must not differ only in case (globals are named exactly).
void CScriptCompiler::CheckGlobalNames() {
  // Works on the text itself, before any parsing, so a call is recognised only when written as the
  // exact word, an opening bracket and a quote, with spaces or tabs between. Calls that pass the
  // name in another way are passed over.
  const char* source = mScript.mSource.c_str();
  std::vector<std::string> names;
  for (const char* word : {"GetGlobal", "SetGlobal"}) {
    std::size_t wordLength = std::strlen(word);
    for (const char* p = std::strstr(source, word); p; p = std::strstr(p + 1, word)) {
      const char* q = p + wordLength;
      while (*q == ' ' || *q == '\t') ++q;
      if (*q != '(') continue;
      ++q;
      while (*q == ' ' || *q == '\t') ++q;
      if (*q != '"') continue;
      ++q;
      while (*q == ' ' || *q == '\t') ++q;
      // A longer name is cut to SCRIPT_VARIABLE_NAME_MAX characters, so two names that agree that
      // far count as one.
      char run[SCRIPT_VARIABLE_NAME_MAX + 1];
      std::size_t n = 0;
      while (n < SCRIPT_VARIABLE_NAME_MAX && q[n] && !ScriptIsSeparator(q[n])) {
        run[n] = q[n];
        ++n;
      }
      run[n] = 0;
      // A quote straight away is an empty name, not the start of another string.
      if (n == 0 || run[0] == '"') continue;
      const char* cursor = run;
      TScriptToken token;
      if (!ScriptNextToken(cursor, token)) continue;
      bool known = false;
      for (const std::string& name : names) {
        if (name == token.text) {
          known = true;
          break;
        }
        if (KernelStricmp(name.c_str(), token.text) == 0) {
          ReportScriptCompileError("Globals differ only in case: %s != %s", name.c_str(), token.text);
        }
      }
      if (known) continue;
      names.push_back(token.text);
      // Tested after the name is added, so exactly SCRIPT_MAX_GLOBAL_NAMES different names pass. A
      // name used with both GetGlobal and SetGlobal counts once, as both words share the list.
      if (names.size() > SCRIPT_MAX_GLOBAL_NAMES) {
        ReportScriptCompileError("Too many globals in script %s, max is %d", mScript.mPath, SCRIPT_MAX_GLOBAL_NAMES);
      }
    }
  }
}

void CScriptCompiler::ReadFunctionHeaders() {
  mScript.mFunctions.reset(static_cast<uint32_t>(mFunctionLines));
  mPosition = mScript.mSource.c_str();
  mEnd = mPosition + mScript.mSource.size();
  mLineNumber = 1;
  TLine line;
  while (ReadLine(line)) {
    const char* cursor = line.text.c_str();
    TScriptToken token;
    if (ScriptNextToken(cursor, token) && ScriptTokenIs(token, "FUNCTION")) {
      // Zeroed, because the rest of the compiler reads meaning into zero: a body of 0 is a
      // FUNCTION not compiled yet, and a next of 0 ends a bucket chain.
      TScriptFunction record{};
      ReadFunctionHeader(line, cursor, &record);
    }
  }
}

// Runs twice for each FUNCTION. The first pass hands in a record, which is filled and registered;
// CompileFunction hands in null, and then the call only moves the reading place past the header,
// so that the next line read is the one with the opening bracket of the body.
void CScriptCompiler::ReadFunctionHeader(TLine& line, const char* cursor, TScriptFunction* record) {
  TScriptToken name;
  if (!ScriptNextToken(cursor, name)) ReportScriptCompileError("Missing FUNCTION name.\n%s", line.text.c_str());
  if (name.length > SCRIPT_FUNCTION_NAME_MAX) {
    ReportScriptCompileError("FUNCTION name is too long (max is %d chars).\n%s", SCRIPT_FUNCTION_NAME_MAX,
                             line.text.c_str());
  }
  // Calls to these names always reach the globals, so such a FUNCTION could never be called.
  if (KernelStricmp(name.text, "GetGlobal") == 0 || KernelStricmp(name.text, "SetGlobal") == 0) {
    ReportScriptCompileError("FUNCTION %s has the name of a script globals function.\n%s", name.text,
                             line.text.c_str());
  }

  // The header may run on over the following lines.
  TLine more;
  // Reads into its own TLine, so line.text stays whole for the caller and for messages. A further
  // line is read only when the cursor has used up the last one, so the cursor is never left
  // pointing into replaced text.
  auto next = [&](TScriptToken& token) {
    while (!ScriptNextToken(cursor, token)) {
      if (!ReadLine(more)) ReportScriptCompileError("Failed to find the end of FUNCTION definition: %s", name.text);
      cursor = more.text.c_str();
    }
  };

  TScriptToken token;
  next(token);
  if (!Is(token, '(')) ReportScriptCompileError("Failed to find opening ( for FUNCTION %s", name.text);
  int32_t count = 0;
  next(token);
  if (!Is(token, ')')) {
    // Each round starts at a parameter name. For "(a, b)" the first round takes a and the comma,
    // the second takes b and leaves at the bracket. A trailing comma, as in "(a,)", brings the
    // bracket to the start of a round, where it is reported.
    for (;;) {
      if (Is(token, ',')) ReportScriptCompileError("Unexpected , in FUNCTION %s", name.text);
      if (Is(token, ')')) ReportScriptCompileError("Unexpected ) in FUNCTION %s", name.text);
      if (count == SCRIPT_MAX_PARAMS) {
        ReportScriptCompileError("Too many params in FUNCTION %s (max is %d)", name.text, SCRIPT_MAX_PARAMS);
      }
      if (token.length > SCRIPT_PARAM_NAME_MAX) {
        ReportScriptCompileError("Param %s is too long (max %d chars) in FUNCTION %s", token.text,
                                 SCRIPT_PARAM_NAME_MAX, name.text);
      }
      if (record) {
        // A repeated name only gets a warning; it still takes a place of its own in the parameter
        // list.
        for (int32_t i = 0; i < count; ++i) {
          if (KernelStricmp(record->paramNames[i], token.text) == 0) {
            KernelWarning("Parameter %s is declared twice in FUNCTION %s (File: %s)", token.text, name.text,
                          mScript.mPath);
          }
        }
        std::memcpy(record->paramNames[count], token.text, token.length + 1);
      }
      ++count;
      next(token);
      if (Is(token, ')')) break;
      if (!Is(token, ',')) ReportScriptCompileError("Failed to find , in FUNCTION %s", name.text);
      next(token);
    }
  }
  if (!record) return;

  char upper[SCRIPT_FUNCTION_NAME_MAX + 1];
  std::memcpy(upper, name.text, name.length + 1);
  KernelStrUpr(upper);
  // The hash is made from the upper-case name and cut to 16 bits. Its low bits choose the bucket,
  // which needs SCRIPT_FUNCTION_BUCKETS to be a power of two.
  record->hash = static_cast<uint16_t>(KernelStringHash(upper));
  // Names equal without regard to case share a bucket: only its chain can hold a duplicate.
  uint16_t& head = mScript.mFunctionHeads[record->hash & (SCRIPT_FUNCTION_BUCKETS - 1)];
  uint16_t last = SCRIPT_FUNCTION_NONE;
  // In a record a next of 0 ends the chain, while an empty bucket head is SCRIPT_FUNCTION_NONE.
  // Index 0 is free for this because records are linked behind older ones, so a next always names
  // a higher index. With FUNCTIONs 0, 3 and 5 in a bucket the walk leaves last at 5, and a new
  // FUNCTION 7 becomes the next of 5.
  for (uint16_t i = head; i != SCRIPT_FUNCTION_NONE; i = mScript.mFunctions[i].next ? mScript.mFunctions[i].next : SCRIPT_FUNCTION_NONE) {
    if (KernelStricmp(mScript.mFunctions[i].name, name.text) == 0) {
      ReportScriptCompileError("Duplicate function body for FUNCTION %s", name.text);
    }
    last = i;
  }
  KASSERT(mScript.mFunctions.mArrayCount < SCRIPT_FUNCTION_NONE && "too many FUNCTIONs");
  std::memcpy(record->name, name.text, name.length + 1);
  record->paramCount = count;
  // The link to change is looked up after the record is added, so no reference into mFunctions is
  // held while the array grows.
  uint16_t index = static_cast<uint16_t>(ScriptAddRecord(mScript.mFunctions, *record));
  // Behind the last FUNCTION of its bucket.
  (last == SCRIPT_FUNCTION_NONE ? head : mScript.mFunctions[last].next) = index;
}

// Appends a statement to a block and returns its index there. The code says what the statement is:
// a plain expression index, SCRIPT_STATEMENT_RETURN plus an expression index,
// SCRIPT_STATEMENT_BLOCK plus a block index, or SCRIPT_STATEMENT_BREAK.
int32_t CScriptCompiler::AddStatement(int32_t block, int32_t code, const TLine& line, uint32_t flags) {
  TScriptBlock& b = mScript.mBlocks[static_cast<uint32_t>(block)];
  TScriptStatement s{};
  s.code = code;
  s.line = line.number;
  s.flags = flags;
  s.lineText = line.start;
  b.statementCount = static_cast<int32_t>(ScriptAddRecord(b.statements, s)) + 1;
  return b.statementCount - 1;
}

// The bracket must be alone on the next line that has text; empty lines before it are skipped by
// ReadLine.
void CScriptCompiler::OpenBlock() {
  TLine line;
  if (!ReadLine(line)) ReportScriptCompileError("Missing opening { on block:");
  SetContext(line);
  const char* cursor = line.text.c_str();
  TScriptToken token;
  ScriptNextToken(cursor, token);
  if (!Is(token, '{')) ReportScriptCompileError("Missing opening { on block");
  if (ScriptNextToken(cursor, token)) {
    ReportScriptCompileError("Characters found after { opening block.  Must be on its own line");
  }
}

// Compiles lines up to the closing bracket, or up to the end of the source at depth 0, and returns
// the block's index. The condition tells what kind of block it is: a condition index for an IF,
// SCRIPT_BLOCK_FOR plus a loop index for a FOR, and SCRIPT_BLOCK_NONE for the top level, a
// FUNCTION body and an ELSE.
int32_t CScriptCompiler::CompileBlock(int depth, int32_t function, uint32_t condition) {
  TScriptBlock fresh;
  fresh.condition = condition;
  // The block is added before its lines are read, so it has a lower index than the blocks inside
  // it. It is kept as an index, not a reference, because those inner blocks are added to the same
  // array.
  int32_t index = static_cast<int32_t>(ScriptAddRecord(mScript.mBlocks, std::move(fresh)));

  // Noted before the first line is read, so that a block without statements reports its weight
  // too.
  mHelper.NoteWeight(mBlockWeight);

  TLine line;
  while (ReadLine(line)) {
    SetContext(line);
    mHelper.StartLine(line.number, mBlockWeight);
    const char* cursor = line.text.c_str();
    TScriptToken token;
    ScriptNextToken(cursor, token);

    if (ScriptTokenIs(token, "INT")) {
      CompileLocal(depth, function, index, line, cursor);
    } else if (ScriptTokenIs(token, "META")) {
      CompileMeta(depth, line, cursor);
    } else if (ScriptTokenIs(token, "RETURN")) {
      int32_t e = mHelper.ParseExpression(cursor, line.text.c_str());
      AddStatement(index, SCRIPT_STATEMENT_RETURN + e, line);
    } else if (ScriptTokenIs(token, "FUNCTION")) {
      CompileFunction(depth, index, line, cursor);
    } else if (ScriptTokenIs(token, "IF")) {
      if (!ScriptNextToken(cursor, token) || !Is(token, '(')) {
        KernelFatalError("Missing start ( for IF", __FILE__, __LINE__);
      }
      // Called before the condition is parsed, so that the nesting limit is tested and the new
      // weight set first.
      int32_t weight = EnterBlock(depth, SCRIPT_STACK_IF, line);
      int32_t c = ParseCondition(cursor, line.text.c_str());
      int32_t b = CompileBlockAfter(depth, function, static_cast<uint32_t>(c), weight);
      // The cursor still stands behind the condition's closing bracket, as the inner block read
      // its lines into a TLine of its own. The context is set again because those inner lines
      // replaced it.
      if (ScriptNextToken(cursor, token)) {
        SetContext(line);
        ReportScriptCompileError("Unexpected tokens or missing brackets at end of IF statement\n%s",
                                 line.text.c_str());
      }
      // The statement holds just the block's index; the condition is kept in the block, where
      // CompileElse looks for it.
      AddStatement(index, static_cast<int32_t>(SCRIPT_STATEMENT_BLOCK + static_cast<uint32_t>(b)), line);
    } else if (ScriptTokenIs(token, "FOR")) {
      if (!ScriptNextToken(cursor, token) || !Is(token, '(')) {
        KernelFatalError("Missing start ( for FOR", __FILE__, __LINE__);
      }
      int32_t weight = EnterBlock(depth, SCRIPT_STACK_FOR, line);
      int32_t f = ParseForHeader(cursor, line.text.c_str());
      int32_t b = CompileBlockAfter(depth, function, SCRIPT_BLOCK_FOR + static_cast<uint32_t>(f), weight);
      AddStatement(index, static_cast<int32_t>(SCRIPT_STATEMENT_BLOCK + static_cast<uint32_t>(b)), line);
    } else if (ScriptTokenIs(token, "ELSE")) {
      CompileElse(depth, function, index, line);
    } else if (Is(token, '}')) {
      if (depth == 0) ReportScriptCompileError("Found unexpected } in nest 0\n%s", line.text.c_str());
      return index;
    } else if (ScriptTokenIs(token, "BREAK")) {
      AddStatement(index, SCRIPT_STATEMENT_BREAK, line, SCRIPT_STATEMENT_BREAKPOINT);
    } else {
      // Parsed from the start of the line, not from the cursor, since the first token is already
      // part of the expression.
      int32_t e = mHelper.AddExpression(mHelper.ParseAssignment(line.text.c_str()));
      AddStatement(index, e, line);
    }
  }
  if (depth > 0) KernelFatalError("Missing closing } on block", __FILE__, __LINE__);
  return index;
}

// Returns the weight of a block about to be opened without making it current; CompileBlockAfter
// does that once the header has been parsed. The depth is that of the enclosing block.
int32_t CScriptCompiler::EnterBlock(int depth, int32_t weight, const TLine& line) {
  if (depth > SCRIPT_MAX_BLOCK_DEPTH) {
    ReportScriptCompileError("Blocks nested too deeply on line %u (max is %d):\n%s", line.number,
                             SCRIPT_MAX_BLOCK_DEPTH, line.text.c_str());
  }
  // The block's header (its condition, a FOR's start and step) runs in the block's own frame.
  mHelper.StartLine(line.number, mBlockWeight + weight);
  return mBlockWeight + weight;
}

// Puts the outer weight back when the block ends, so blocks side by side do not add up. Inside a
// FUNCTION body, which has weight 0, an IF weighs SCRIPT_STACK_IF and an IF within it twice that.
int32_t CScriptCompiler::CompileBlockAfter(int depth, int32_t function, uint32_t condition, int32_t weight) {
  OpenBlock();
  int32_t outer = mBlockWeight;
  mBlockWeight = weight;
  int32_t index = CompileBlock(depth + 1, function, condition);
  mBlockWeight = outer;
  return index;
}

void CScriptCompiler::CompileLocal(int depth, int32_t function, int32_t block, const TLine& line,
                                   const char* cursor) {
  const char* text = line.text.c_str();
  if (depth == 0) ReportScriptCompileError("Trying to define a local variable without a function:\nLine %s", text);
  // A local declared late or in an inner block only gets a warning and is declared all the same.
  if (mScript.mBlocks[static_cast<uint32_t>(block)].statementCount > 0 || depth > 1) {
    KernelWarning("Must define all local variables at the top of the block, before any other statements:\nLine %s",
                  text);
  }
  TScriptToken name;
  if (!ScriptNextToken(cursor, name) || !ScriptIsIdentifier(name.text)) {
    ReportScriptCompileError("Invalid variable name in definition:\nLine %s", text);
  }
  int32_t variable = mHelper.DeclareVariable(name);
  TScriptToken extra;
  if (ScriptNextToken(cursor, extra)) {
    // Debug mode turns leftover tokens into a compile error; otherwise they are ignored with a
    // warning.
    if (DebugMode()) {
      ReportScriptCompileError("Unexpected tokens after a variable definition:\n%s (File: %s)", text, mScript.mPath);
    }
    KernelWarning("Unexpected tokens after a variable defintion:\n%s (File: %s)", text, mScript.mPath);
  }
  // Depth 1 is the body of the FUNCTION itself. Its locals are listed so that CompileFunction can
  // hide them when the body ends.
  if (depth == 1) {
    TScriptFunction& f = mScript.mFunctions[static_cast<uint32_t>(function)];
    if (f.localCount == SCRIPT_MAX_LOCALS) {
      ReportScriptCompileError("Too many local vars defined in block:\nLine %d", static_cast<int>(line.number));
    }
    f.localVariables[f.localCount++] = variable;
  }
}

void CScriptCompiler::CompileMeta(int depth, const TLine& line, const char* cursor) {
  int number = static_cast<int>(line.number);
  if (depth != 0) ReportScriptCompileError("META tag found inside a block.  Only valid outside:\nLine: %d", number);
  TScriptToken tag;
  if (!ScriptNextToken(cursor, tag)) ReportScriptCompileError("Missing META tag:\nLine: %d", number);
  if (tag.length > SCRIPT_META_TEXT_MAX) ReportScriptCompileError("META tag too long: %s:\nLine: %d", tag.text, number);
  if (mScript.mMetaCount == SCRIPT_MAX_META) {
    ReportScriptCompileError("Too many META entries found.  Max is %d", SCRIPT_MAX_META);
  }
  TScriptToken value;
  // The value is optional: a tag on its own is stored with an empty value.
  if (!ScriptNextToken(cursor, value)) value.length = 0, value.text[0] = 0;
  if (value.length > SCRIPT_META_TEXT_MAX) {
    ReportScriptCompileError("META string too long: %s %s:\nLine: %d", tag.text, value.text, number);
  }
  // The entry is claimed after all checks have passed. The two length checks also keep the copies,
  // each with its terminating zero, within the fields.
  TScriptMeta& meta = mScript.mMeta[mScript.mMetaCount++];
  std::memcpy(meta.tag, tag.text, tag.length + 1);
  std::memcpy(meta.value, value.text, value.length + 1);
}

// Compiles the body of a FUNCTION that ReadFunctionHeaders has registered, and adds it to the
// enclosing block as a block statement. The name is read through a copy of the cursor, because
// ReadFunctionHeader has to start before the name.
void CScriptCompiler::CompileFunction(int depth, int32_t block, TLine& line, const char* cursor) {
  if (depth > 0) ReportScriptCompileError("Local function definitions are not allowed.\n%s", line.text.c_str());
  const char* nameCursor = cursor;
  TScriptToken name;
  ScriptNextToken(nameCursor, name);
  int32_t minParams = 0, maxParams = 0;
  int32_t index = mScript.FindFunction(name.text, minParams, maxParams);
  if (index < 0 || index >= mScript.GetFunctionCount()) {
    ReportScriptCompileError("Failed to find FUNCTION %s from 1st pass parse.", name.text);
  }
  if (mScript.mFunctions[static_cast<uint32_t>(index)].body) {
    ReportScriptCompileError("Attempting to apply a function body where one exists.  %s", name.text);
  }
  TLine header = line;
  ReadFunctionHeader(line, cursor, nullptr);

  // The FUNCTION sees its own parameters and locals, and nobody else's.
  CScriptVariables& variables = mHelper.Variables();
  variables.PushContext();
  variables.HideLocals();
  TScriptFunction* f = &mScript.mFunctions[static_cast<uint32_t>(index)];
  // Done after HideLocals, so that the parameters are visible when the body is compiled.
  for (int32_t i = 0; i < f->paramCount; ++i) {
    int32_t v = variables.Find(f->paramNames[i], true);
    f->paramVariables[i] = v;
    variables.Get(v).hidden = 0;
  }
  // The body runs in the frame of the call itself.
  mHelper.TakeDeepestWeight();
  int32_t body = CompileBlockAfter(depth, index, SCRIPT_BLOCK_NONE, 0);
  f = &mScript.mFunctions[static_cast<uint32_t>(index)];
  f->stackWeight = mHelper.TakeDeepestWeight();
  for (int32_t i = 0; i < f->paramCount; ++i) variables.Get(f->paramVariables[i]).hidden = 1;
  for (int32_t i = 0; i < f->localCount; ++i) variables.Get(f->localVariables[i]).hidden = 1;
  variables.PopContext();
  // Stored one higher than the block index, so that 0 can mean no body: block 4 is stored as 5,
  // while the statement below uses 4 itself.
  f->body = body + 1;
  AddStatement(block, static_cast<int32_t>(SCRIPT_STATEMENT_BLOCK + static_cast<uint32_t>(body)), header);
}

// Attaches a block to the IF just before it. No statement is added for the ELSE, so the IF stays
// the last statement of the block, and a second ELSE finds the same IF with its elseBlock already
// set.
void CScriptCompiler::CompileElse(int depth, int32_t function, int32_t block, const TLine& line) {
  const char* text = line.text.c_str();
  const TScriptBlock& b = mScript.mBlocks[static_cast<uint32_t>(block)];
  int32_t last = b.statementCount > 0 ? b.statements[static_cast<uint32_t>(b.statementCount - 1)].code : 0;
  if (!(static_cast<uint32_t>(last) & SCRIPT_STATEMENT_BLOCK)) {
    ReportScriptCompileError("ELSE found without corresponding IF statement:\n%s", text);
  }
  // Taking the flag out of the code leaves the index of the block. A FUNCTION body is a block
  // statement too, but its condition is SCRIPT_BLOCK_NONE, so an ELSE behind it is refused below.
  uint32_t target = static_cast<uint32_t>(last) & ~SCRIPT_STATEMENT_BLOCK;
  uint32_t condition = mScript.mBlocks[target].condition;
  if (condition != SCRIPT_BLOCK_NONE && condition >= SCRIPT_BLOCK_FOR) {
    ReportScriptCompileError("Found ELSE statement attached to FOR loop block:\n%s", text);
  }
  // Only an IF takes an ELSE, and only one.
  if (condition == SCRIPT_BLOCK_NONE || mScript.mBlocks[target].elseBlock != SCRIPT_BLOCK_NONE) {
    ReportScriptCompileError("ELSE found without corresponding IF statement:\n%s", text);
  }
  // Here mBlockWeight is the enclosing block's again, so the ELSE gets the same weight as its IF.
  // The target is looked up by index afterwards, because compiling the block adds to mBlocks.
  int32_t elseBlock = CompileBlockAfter(depth, function, SCRIPT_BLOCK_NONE, EnterBlock(depth, SCRIPT_STACK_IF, line));
  mScript.mBlocks[target].elseBlock = static_cast<uint32_t>(elseBlock);
}

// A chain of tests joined by && or ||, up to the ")" that closes it. The records are appended
// last first, each naming the one after it.
int32_t CScriptCompiler::ParseCondition(const char*& cursor, const char* line) {
  struct TPart {
    uint32_t test;
    int32_t join;
  };
  std::vector<TPart> parts;
  for (bool rightOfJoin = false;; rightOfJoin = true) {
    uint32_t test;
    int32_t join = SCRIPT_JOIN_NONE;
    TScriptToken token;
    // A bracket at the start of a test opens a condition of its own, never a group inside an
    // expression, so only a join or the closing bracket may follow it.
    if (ScriptPeekToken(cursor, token) && Is(token, '(')) {
      ScriptNextToken(cursor, token);
      {
        // The scope ends the nesting level before the join behind the bracket is read.
        CScriptHelper::CNesting level(mHelper, SCRIPT_STACK_CONDITION, line);
        test = SCRIPT_CONDITION_SUB + static_cast<uint32_t>(ParseCondition(cursor, line));
      }
      bool have = ScriptNextToken(cursor, token);
      if (have && (std::strcmp(token.text, "&&") == 0 || std::strcmp(token.text, "&") == 0)) {
        join = SCRIPT_JOIN_AND;
      } else if (have && (std::strcmp(token.text, "||") == 0 || std::strcmp(token.text, "|") == 0)) {
        join = SCRIPT_JOIN_OR;
      } else if (!have || !Is(token, ')')) {
        ReportScriptCompileError("Unexpected tokens or missing brackets in conditional line:\n%s", line);
      }
    } else {
      // Looks for the end of a plain test: the first closing bracket, & or | outside the test's
      // own brackets. In "Foo(1, 2) > 3 && x)" the count goes to 1 and back to 0, and the test is
      // cut before the first &.
      const char* end = cursor;
      for (int brackets = 0;; ++end) {
        char c = *end;
        if (!c) ReportScriptCompileError("Failed to find end of conditional line %s", line);
        if (c == '(') {
          ++brackets;
        } else if (c == ')') {
          if (brackets == 0) break;
          --brackets;
        } else if (c == '&' || c == '|') {
          if (brackets > 0) {
            ReportScriptCompileError(c == '&' ? "Misplaced & in test line:\n%s" : "Misplaced | in test line:\n%s",
                                     line);
          }
          break;
        }
      }
      std::string text(cursor, end);
      if (*end == ')') {
        cursor = end + 1;
      } else {
        join = *end == '&' ? SCRIPT_JOIN_AND : SCRIPT_JOIN_OR;
        // Steps over both characters of && or ||, or over a single & or |, which means the same.
        cursor = end + (end[1] == end[0] ? 2 : 1);
        // There is no precedence between the joins, so a plain test to the right of one may not be
        // followed by another: "a && b || c" is refused. A bracketed part may be, as in "a && (b)
        // || c".
        if (rightOfJoin) ReportScriptCompileError("Too many && or || on line.  Use brakets\n%s", line);
      }
      test = static_cast<uint32_t>(mHelper.AddExpression(mHelper.ParseTest(text.c_str())));
    }
    parts.push_back({test, join});
    if (join == SCRIPT_JOIN_NONE) break;
  }
  int32_t next = 0;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    // For "a && b" the record of b is added first, say as 6, and a becomes 7 with next 6; 7 is
    // returned. The last test gets next 0, which can also be a real index, so SCRIPT_JOIN_NONE is
    // what marks the end.
    next = static_cast<int32_t>(ScriptAddRecord(mScript.mConditions, TScriptCondition{part->test, part->join, part == parts.rbegin() ? 0 : next}));
  }
  return next;
}

// Splits the header at its semicolons into start, test and step. In "i = 0; i < 10; i = i + 1)"
// these are "i = 0", " i < 10" and " i = i + 1". Unlike a FUNCTION header, it must end on the line
// it starts on.
int32_t CScriptCompiler::ParseForHeader(const char* cursor, const char* line) {
  std::string parts[3];
  int part = 0;
  for (const char* p = cursor;; ++p) {
    char c = *p;
    if (!c) ReportScriptCompileError("Unexpected end of file in FOR loop [missing end ) ??]:\n%s", line);
    if (c == '\n' || c == '\r') ReportScriptCompileError("Unexpected newline in FOR loop [missing end ) ??]:\n%s", line);
    if (c == ';') {
      // Reported before the part number is used again, as parts has just three elements.
      if (++part == 3) ReportScriptCompileError("Found an unexpected 3rd ; in a for loop:\n%s", line);
      continue;
    }
    // The first closing bracket in the step ends the header, so a bracket opened there would cut
    // the step short. In the start and the test, brackets are kept as part of the text.
    if (part == 2 && c == '(') {
      ReportScriptCompileError("Not allowed bracketed statements in the increment segment of a loop:\n%s", line);
    }
    if (part == 2 && c == ')') break;
    parts[part] += c;
    if (parts[part].size() > 255) ReportScriptCompileError("FOR loop element too long:\n%s", line);
  }
  TScriptFor record;
  record.init = mHelper.AddExpression(mHelper.ParseAssignment(parts[0].c_str()));
  // ParseCondition reads up to a closing bracket, which the semicolon replaced here, so one is
  // added.
  parts[1] += ')';
  const char* test = parts[1].c_str();
  record.test = ParseCondition(test, line);
  record.increment = mHelper.AddExpression(mHelper.ParseAssignment(parts[2].c_str()));
  return static_cast<int32_t>(ScriptAddRecord(mScript.mFors, record));
}
