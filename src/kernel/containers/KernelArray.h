#pragma once
// CKArray<T>: the growable array every subsystem keeps its collections in.
//
// The block grows linearly by stepSize, never geometrically: owners that expect many
// elements choose a larger step. Every slot of the block holds a constructed element
// (value-initialised when the block is made), so slots beyond mArrayCount are valid but
// meaningless. The fields are public because owners read mArray and mArrayCount directly.
//
// Element access checks the index in checked (debug and sanitizer) builds only; the one
// check of every build is the one in remove().

#include "kernel/diagnostics/KernelReport.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace kernel_array_detail {
// A block whose byte size does not fit in 32 bits is refused with a clear report: counts and
// sizes are 32-bit throughout, and a larger block could only come from a runaway count.
[[noreturn]] inline void TooLarge() { KernelFatalError("Array too large", "kernelarray", __LINE__); }

inline std::uint32_t GrownCapacity(std::uint32_t capacity, std::uint32_t step, std::size_t elementSize) {
  std::uint64_t grown = std::uint64_t{capacity} + step;
  if (grown * elementSize > UINT32_MAX) TooLarge();
  return static_cast<std::uint32_t>(grown);
}
}  // namespace kernel_array_detail

// The fields and element access that CKArray and CSafeArray share.
template <typename T>
class CKArrayBase {
 public:
  T& operator[](std::uint32_t index) {
    CheckIndex(index);
    return mArray[index];
  }
  const T& operator[](std::uint32_t index) const {
    CheckIndex(index);
    return mArray[index];
  }

  T* begin() { return mArray; }
  T* end() { return mArray + mArrayCount; }
  const T* begin() const { return mArray; }
  const T* end() const { return mArray + mArrayCount; }

  T* mArray = nullptr;
  std::uint32_t mArrayCapacity = 0;
  std::uint32_t mArrayCount = 0;
  std::uint32_t stepSize;

 protected:
  explicit CKArrayBase(std::uint32_t step) : stepSize(step) {}

  void CheckIndex([[maybe_unused]] std::uint32_t index) const {
#if defined(SALIENT_CHECKED)
    KASSERT(index < mArrayCount);
#endif
  }
};

template <typename T>
class CKArray : public CKArrayBase<T> {
 public:
  using CKArrayBase<T>::mArray;
  using CKArrayBase<T>::mArrayCapacity;
  using CKArrayBase<T>::mArrayCount;
  using CKArrayBase<T>::stepSize;

  explicit CKArray(std::uint32_t initialCapacity = 0, std::uint32_t step = 32) : CKArrayBase<T>(step) {
    if (step == 0) KernelFatalError("stepSize>0", "kernelarray", 86);
    if (initialCapacity > 0) {
      if (std::uint64_t{initialCapacity} * sizeof(T) > UINT32_MAX) kernel_array_detail::TooLarge();
      mArray = new T[initialCapacity]();
      mArrayCapacity = initialCapacity;
    }
  }

  // Copies are deep: the copy gets its own block of the other's capacity.
  CKArray(const CKArray& other) : CKArrayBase<T>(other.stepSize) {
    mArrayCount = other.mArrayCount;
    if (other.mArray) {
      mArray = new T[other.mArrayCapacity]();
      mArrayCapacity = other.mArrayCapacity;
      for (std::uint32_t i = 0; i < mArrayCount; ++i) mArray[i] = other.mArray[i];
    }
  }
  CKArray& operator=(const CKArray& other) {
    if (this != &other) {
      CKArray copy(other);
      Swap(copy);
    }
    return *this;
  }
  CKArray(CKArray&& other) noexcept : CKArrayBase<T>(other.stepSize) { Swap(other); }
  CKArray& operator=(CKArray&& other) noexcept {
    if (this != &other) {
      CKArray moved(std::move(other));
      Swap(moved);
    }
    return *this;
  }
  ~CKArray() { delete[] mArray; }

  // Stores a copy of the element at the end and returns its index. The element may live in
  // this array: when the block must move it is copied first.
  std::uint32_t add(const T& element) {
    if (mArrayCount == mArrayCapacity) {
      T copy(element);
      Grow();
      return Store(std::move(copy));
    }
    return Store(element);
  }
  std::uint32_t add(T&& element) {
    if (mArrayCount == mArrayCapacity) {
      T moved(std::move(element));
      Grow();
      return Store(std::move(moved));
    }
    return Store(std::move(element));
  }

  // Makes room for one more element and returns its index; the slot keeps whatever it held.
  std::uint32_t addEmpty() {
    if (mArrayCount == mArrayCapacity) Grow();
    return mArrayCount++;
  }

  // Removes the element at the index; later elements move down one place, in order.
  void remove(std::uint32_t index) {
    if (!mArray) KernelFatalError("mArray", "kernelarray", 214);
    if (!(index < mArrayCount)) KernelFatalError("index < mArrayCount", "kernelarray", 215);
    --mArrayCount;
    for (std::uint32_t i = index; i < mArrayCount; ++i) mArray[i] = std::move(mArray[i + 1]);
  }

  // Removes the first element equal to the value; nothing when there is none.
  void removeValue(const T& value) {
    for (std::uint32_t i = 0; i < mArrayCount; ++i) {
      if (mArray[i] == value) {
        remove(i);
        return;
      }
    }
  }

  // Empties the array and replaces the block by a fresh one of n elements.
  void reset(std::uint32_t n) {
    if (std::uint64_t{n} * sizeof(T) > UINT32_MAX) kernel_array_detail::TooLarge();
    delete[] mArray;
    mArray = nullptr;
    mArrayCapacity = 0;
    mArrayCount = 0;
    if (n > 0) {
      mArray = new T[n]();
      mArrayCapacity = n;
    }
  }

 private:
  void Grow() {
    std::uint32_t capacity = kernel_array_detail::GrownCapacity(mArrayCapacity, stepSize, sizeof(T));
    T* block = new T[capacity]();
    for (std::uint32_t i = 0; i < mArrayCount; ++i) block[i] = std::move(mArray[i]);
    delete[] mArray;
    mArray = block;
    mArrayCapacity = capacity;
  }

  template <typename U>
  std::uint32_t Store(U&& element) {
    mArray[mArrayCount] = std::forward<U>(element);
    return mArrayCount++;
  }

  void Swap(CKArray& other) noexcept {
    std::swap(mArray, other.mArray);
    std::swap(mArrayCapacity, other.mArrayCapacity);
    std::swap(mArrayCount, other.mArrayCount);
    std::swap(stepSize, other.stepSize);
  }
};
