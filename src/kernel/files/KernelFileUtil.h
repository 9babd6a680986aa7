#pragma once
// File tests of the texture and model loaders.
#include "kernel/containers/KernelArray.h"
#include "kernel/files/KernelFileSystem.h"

#include <memory>

// True when the texture exists as ".TGA" or ".DDS": the name's last four characters (its
// extension) are replaced by each in turn. False for a name shorter than four characters;
// a null name is fatal.
bool DoesTextureFileExist(const char* baseName);

// The model files of a folder: every "*.s3f" file, then every "*.s4f" file whose ".s3f"
// form is not listed yet, listed under that ".s3f" name. Folders are skipped.
std::unique_ptr<CKArray<KernelFindData>> ScanS3FFiles(const char* folder);

// How a model file is looked for. The engine installs its model loader; until then, a model
// counts as found when its file exists.
using KernelModelFileCheck = bool (*)(const char* fileName);
void KernelSetModelFileCheck(KernelModelFileCheck check);  // null restores the default

// Whether the model file was found. A missing required file is the fatal report
// "Missing required S3F/S4F file: <name>".
bool CheckRequiredS3FFile(const char* fileName, bool required);
