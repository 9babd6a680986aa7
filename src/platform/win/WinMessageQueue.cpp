/*
 * Keeps the records in a deque and the quit request beside it as a flag and a code, so quitting
 * cannot overtake a record. Get lets Peek choose and copy, then removes whichever of the two Peek
 * gave.
 */
#include "platform/win/WinMessageQueue.h"

void CWinMessageQueue::Post(const TWinMessage& message) {
  if (message.message == WM_MOUSEMOVE && !mRecords.empty() && mRecords.back().message == WM_MOUSEMOVE) {
    mRecords.back() = message;
    return;
  }
  mRecords.push_back(message);
}

void CWinMessageQueue::PostQuit(int32_t exitCode) {
  mQuitPosted = true;
  mQuitCode = exitCode;
}

bool CWinMessageQueue::Peek(TWinMessage& out) const {
  if (!mRecords.empty()) {
    out = mRecords.front();
    return true;
  }
  if (mQuitPosted) {
    out = TWinMessage{WM_QUIT, static_cast<uint32_t>(mQuitCode), 0};
    return true;
  }
  return false;
}

bool CWinMessageQueue::Get(TWinMessage& out) {
  if (!Peek(out)) return false;
  // Peek succeeded with no record there, so what it gave was the quit request.
  if (mRecords.empty()) {
    mQuitPosted = false;
  } else {
    mRecords.pop_front();
  }
  return true;
}

void CWinMessageQueue::Clear() {
  mRecords.clear();
  mQuitPosted = false;
  mQuitCode = 0;
}

CWinMessageQueue& WinMessageQueue() {
  static CWinMessageQueue queue;
  return queue;
}
