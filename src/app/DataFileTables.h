#pragma once
// The tables compiled into the program from the data set: the model packs' directories and the
// digests of the checked data files. The data tool writes them as generated C++ that installs them
// when the program starts; a build without them has empty directories and no digests.
#include <cstddef>

#include "app/ModelDirectory.h"
#include "app/ServerCore.h"

constexpr size_t kCheckedDataFileCount = sizeof(kCheckedDataFileNames) / sizeof(kCheckedDataFileNames[0]);

void InstallDataFileDigests(const DataFileDigest* table, size_t count);
// The installed digests (in kCheckedDataFileNames order) and their count; null and 0 when none.
const DataFileDigest* GetDataFileDigests(size_t* count);
