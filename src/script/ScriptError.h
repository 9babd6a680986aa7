#pragma once
// The script error report: a compile or run-time error in a script is shown with the text
// around it in a Yes/No box titled "Error". While a script file is being loaded
// (CScriptLoadScope), Yes reads and compiles the file again from the start, so a file corrected
// before answering compiles in its corrected form; No, or any answer to an error raised outside
// a load (a running script), ends the program through the fatal report.

#include <cstddef>

// Errors of the compiler passes cut header and message at 1000 characters; errors of the
// tokenizer, the expression parser and the interpreter at 1024.
inline constexpr std::size_t SCRIPT_ERROR_COMPILE_CUT = 1000;
inline constexpr std::size_t SCRIPT_ERROR_CUT = 1024;
inline constexpr std::size_t SCRIPT_ERROR_CONTEXT_MAX = 255;

[[noreturn]] void ReportScriptCompileError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ReportScriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The path that reports name: the file being loaded. While a script runs, reports name the
// running script instead, whatever was loaded last.
void ScriptSetCurrentPath(const char* path);
// The text shown after "Context:" for compile errors: "<Preprocess>" or the source from the
// start of the line being compiled; cut at 255 characters. Run-time errors show the line of the
// statement being run.
void ScriptSetErrorContext(const char* text);

// Thrown by a report answered Yes inside a CScriptLoadScope; caught by the load, which reads
// and compiles the file again. Nothing else catches it.
struct CScriptRecompileRequest {};

// Marks a script load in progress: reports raised inside it may ask for a recompile.
class CScriptLoadScope {
 public:
  CScriptLoadScope();
  ~CScriptLoadScope();
  CScriptLoadScope(const CScriptLoadScope&) = delete;
  CScriptLoadScope& operator=(const CScriptLoadScope&) = delete;
};
