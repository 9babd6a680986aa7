#pragma once
// The comma-separated line reader of the CSV data files. A line is split in place: the
// fields point into it.
#include <cstdint>

struct KernelCSVFieldList {
  KernelCSVFieldList() = default;
  ~KernelCSVFieldList() { delete[] fields; }
  KernelCSVFieldList(const KernelCSVFieldList&) = delete;
  KernelCSVFieldList& operator=(const KernelCSVFieldList&) = delete;

  uint32_t capacity = 0;    // entries allocated
  uint32_t count = 0;       // fields of the last line
  char** fields = nullptr;  // into the split line
};

// Splits the line into fields at commas outside double quotes. A field that begins with a
// quote is cut at its closing quote (a doubled quote inside stays as two characters) and
// trimmed of white space inside the quotes; other fields keep their white space. Unbalanced
// or misplaced quotes are fatal reports.
void KernelReadCSVField(KernelCSVFieldList& list, char* line);
