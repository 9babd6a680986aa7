#pragma once
// The record cursors of the battle state; they live in the kernel, where the data files'
// records use them too.
#include "kernel/files/KernelRecord.h"
