#pragma once
// CSafeArray<T>: the growable array for records that own heap memory. Unlike CKArray, the
// block is raw memory and only the first mArrayCount elements are ever constructed, so no
// element outside the count needs a destructor.

#include "kernel/containers/KernelArray.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdint>
#include <new>
#include <utility>

template <typename T>
class CSafeArray : public CKArrayBase<T> {
 public:
  using CKArrayBase<T>::mArray;
  using CKArrayBase<T>::mArrayCapacity;
  using CKArrayBase<T>::mArrayCount;
  using CKArrayBase<T>::stepSize;

  explicit CSafeArray(std::uint32_t initialCapacity = 0, std::uint32_t step = 32) : CKArrayBase<T>(step) {
    if (step == 0) KernelFatalError("stepSize>0", "SafeArray", 44);
    Allocate(initialCapacity);
  }

  CSafeArray(const CSafeArray& other) : CKArrayBase<T>(other.stepSize) {
    Allocate(other.mArrayCount);
    for (; mArrayCount < other.mArrayCount; ++mArrayCount) new (mArray + mArrayCount) T(other.mArray[mArrayCount]);
  }

  CSafeArray& operator=(const CSafeArray& other) {
    if (this == &other) return *this;
    if (other.mArrayCount > mArrayCapacity) reserve(other.mArrayCount);
    std::uint32_t common = mArrayCount < other.mArrayCount ? mArrayCount : other.mArrayCount;
    for (std::uint32_t i = 0; i < common; ++i) mArray[i] = other.mArray[i];
    for (std::uint32_t i = mArrayCount; i < other.mArrayCount; ++i) new (mArray + i) T(other.mArray[i]);
    for (std::uint32_t i = other.mArrayCount; i < mArrayCount; ++i) mArray[i].~T();
    mArrayCount = other.mArrayCount;
    return *this;
  }

  ~CSafeArray() {
    clear();
    Free();
  }

  // Copy-constructs the element at the end and returns its index. The element may live in
  // this array: it is copied before the block moves.
  std::uint32_t add(const T& element) {
    if (mArrayCount == mArrayCapacity) {
      T copy(element);
      Grow();
      new (mArray + mArrayCount) T(std::move(copy));
    } else {
      new (mArray + mArrayCount) T(element);
    }
    return mArrayCount++;
  }

  // Default-constructs a new last element and returns its index.
  std::uint32_t addNew() {
    if (mArrayCount == mArrayCapacity) Grow();
    new (mArray + mArrayCount) T();
    return mArrayCount++;
  }

  // Destroys every element; the block is kept.
  void clear() {
    for (std::uint32_t i = 0; i < mArrayCount; ++i) mArray[i].~T();
    mArrayCount = 0;
  }

  // Empties the array and gives it a block of exactly n elements.
  void reserve(std::uint32_t n) {
    clear();
    if (n != mArrayCapacity) {
      Free();
      Allocate(n);
    }
  }

 private:
  static T* RawBlock(std::uint32_t n) {
    if (std::uint64_t{n} * sizeof(T) > UINT32_MAX) kernel_array_detail::TooLarge();
    return static_cast<T*>(::operator new(std::size_t{n} * sizeof(T), std::align_val_t{alignof(T)}));
  }

  void Allocate(std::uint32_t n) {
    if (n > 0) mArray = RawBlock(n);
    mArrayCapacity = n;
  }

  void Free() {
    if (mArray) ::operator delete(mArray, std::align_val_t{alignof(T)});
    mArray = nullptr;
    mArrayCapacity = 0;
  }

  void Grow() {
    std::uint32_t capacity = kernel_array_detail::GrownCapacity(mArrayCapacity, stepSize, sizeof(T));
    T* block = RawBlock(capacity);
    for (std::uint32_t i = 0; i < mArrayCount; ++i) {
      new (block + i) T(std::move(mArray[i]));
      mArray[i].~T();
    }
    std::uint32_t count = mArrayCount;
    Free();
    mArray = block;
    mArrayCapacity = capacity;
    mArrayCount = count;
  }
};
