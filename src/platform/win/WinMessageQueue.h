#pragma once
// The program's own message queue: records are posted at the back and taken from the front,
// one at a time, by the main loop. Two Windows habits are kept: a mouse move posted right
// after another replaces it (only the latest position waits), and a quit request is taken
// only once every record posted before or after it has been taken.
#include "platform/os/WinMessages.h"

#include <cstddef>
#include <deque>

class CWinMessageQueue {
 public:
  void Post(const TWinMessage& message);
  void Post(uint32_t message, uint32_t wParam, int32_t lParam) { Post(TWinMessage{message, wParam, lParam}); }
  // Asks for a WM_QUIT with the exit code in its wParam.
  void PostQuit(int32_t exitCode);

  // The next record without taking it; false when nothing waits.
  bool Peek(TWinMessage& out) const;
  // Takes the next record; false when nothing waits. WM_QUIT clears the quit request.
  bool Get(TWinMessage& out);

  std::size_t Size() const { return mRecords.size() + (mQuitPosted ? 1u : 0u); }
  void Clear();

 private:
  std::deque<TWinMessage> mRecords;
  bool mQuitPosted = false;
  int32_t mQuitCode = 0;
};

// The main thread's queue.
CWinMessageQueue& WinMessageQueue();
