#pragma once
// Where the errors of loading UI data go. The game's core UI files are developer data: an
// error in them stops the program. UI files that come with a campaign, a scenario, a plug-in
// or downloaded content must never stop it: their first error is kept, the load that met it
// is abandoned and everything it made is removed.
#include <string>

class CUILoadErrors {
 public:
  explicit CUILoadErrors(bool fatal) : mFatal(fatal) {}

  bool IsFatal() const { return mFatal; }
  // Fatal: a fatal report. Otherwise the first message is kept (later ones are dropped).
  // Always false, so a check can end with `return errors.Fail(...)`.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool HasFailed() const { return mFailed; }
  const std::string& GetMessage() const { return mMessage; }

 private:
  bool mFatal;
  bool mFailed = false;
  std::string mMessage;
};
