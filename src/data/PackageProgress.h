#pragma once
// How far the unpacking of a content package has come, written by the thread that unpacks and
// read by the one that shows it. The unpack gives the package's inflated size once its entries
// are checked, then the bytes of each window it writes; Stop asks it to give up at its next
// window, with everything it wrote removed again.
#include <atomic>
#include <cstdint>

class CPackageProgress {
 public:
  virtual ~CPackageProgress() = default;

  void SetTotal(uint64_t bytes) { mTotal.store(bytes, std::memory_order_relaxed); }
  virtual void Advance(uint64_t bytes) { mDone.fetch_add(bytes, std::memory_order_relaxed); }
  uint64_t Total() const { return mTotal.load(std::memory_order_relaxed); }
  uint64_t Done() const { return mDone.load(std::memory_order_relaxed); }
  // Per thousand of the total; 0 while the total is unknown.
  uint32_t PerMille() const {
    const uint64_t total = Total();
    const uint64_t done = Done();
    return total == 0 ? 0 : static_cast<uint32_t>((done >= total ? total : done) * 1000 / total);
  }

  void Stop() { mStopped.store(true, std::memory_order_relaxed); }
  bool Stopped() const { return mStopped.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> mTotal{0};
  std::atomic<uint64_t> mDone{0};
  std::atomic<bool> mStopped{false};
};
