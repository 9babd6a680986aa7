#pragma once
// The compiler's record arrays (blocks, statements, conditions, expressions, calls, variables)
// grow to a size known only at the end of the compile. Each grows by as much as it already
// holds, so that moving the records to a larger block costs a fixed amount per record and a
// long script compiles in time proportional to its length.

#include "kernel/containers/KernelArray.h"

#include <cstdint>
#include <utility>

template <typename T, typename U>
std::uint32_t ScriptAddRecord(CKArray<T>& records, U&& record) {
  if (records.mArrayCount == records.mArrayCapacity && records.stepSize < records.mArrayCount) {
    records.stepSize = records.mArrayCount;
  }
  return records.add(std::forward<U>(record));
}
