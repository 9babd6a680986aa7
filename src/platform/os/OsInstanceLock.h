#pragma once
// One running copy per user folder: the first process takes an exclusive lock on a file in
// the folder and keeps it open for its whole life. The system drops the lock when the process
// ends in any way (a crash or a kill included), so a stale lock never stops the next start.
#include <string>

class COsInstanceLock {
 public:
  COsInstanceLock() = default;
  ~COsInstanceLock() { Release(); }
  COsInstanceLock(const COsInstanceLock&) = delete;
  COsInstanceLock& operator=(const COsInstanceLock&) = delete;

  // Creates the file when missing and takes the lock without waiting. False when another
  // process holds it, or when the file cannot be opened.
  bool TryAcquire(const std::string& path);
  void Release();
  bool IsHeld() const { return mFile >= 0; }

 private:
  int mFile = -1;
};
