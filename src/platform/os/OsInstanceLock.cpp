#include "platform/os/OsInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool COsInstanceLock::TryAcquire(const std::string& path) {
  if (mFile >= 0) return true;
  // Close-on-exec: a program the game starts must not inherit the lock.
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return false;
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    close(file);
    return false;
  }
  mFile = file;
  return true;
}

void COsInstanceLock::Release() {
  if (mFile < 0) return;
  flock(mFile, LOCK_UN);
  close(mFile);
  mFile = -1;
}
