/*
 * Tests for texture and model files and lists a folder's models, deriving the names it needs by
 * swapping a four-character extension. Model tests go through one shared function pointer that can
 * be replaced at run time, while textures are looked up on disk directly.
 */
#include "kernel/files/KernelFileUtil.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

bool ModelFileExists(const char* fileName) { return FileExists(fileName); }

// Atomic, so one thread may install a check while another is calling through it.
std::atomic<KernelModelFileCheck> gModelFileCheck{&ModelFileExists};

// The name with its last four characters replaced by `extension`.
std::string WithExtension(const char* name, const char* extension) {
  // The name must have at least four characters, or the subtraction wraps round. "Town.s4f" keeps
  // "Town".
  std::string result(name, std::strlen(name) - 4);
  return result + extension;
}

}  // namespace

bool DoesTextureFileExist(const char* baseName) {
  KASSERT(baseName && "DoesTextureFileExist");
  if (std::strlen(baseName) < 4) return false;
  return FileExists(WithExtension(baseName, ".TGA").c_str()) || FileExists(WithExtension(baseName, ".DDS").c_str());
}

std::unique_ptr<CKArray<KernelFindData>> ScanS3FFiles(const char* folder) {
  const std::string base = folder ? folder : "";
  auto models = FindFilesInDir((base + "/*.s3f").c_str(), true);
  auto cached = FindFilesInDir((base + "/*.s4f").c_str(), true);
  for (const KernelFindData& entry : *cached) {
    const std::string name = WithExtension(entry.fileName, ".s3f");
    bool listed = false;
    // The search covers entries added by earlier passes too, so "TOWN.S4F" and "Town.s4f" yield
    // one model.
    for (uint32_t i = 0; i < models->mArrayCount && !listed; ++i) {
      listed = KernelStricmp((*models)[i].fileName, name.c_str()) == 0;
    }
    if (listed) continue;
    // Only the name changes: size, times and attributes remain those of the ".s4f" file.
    KernelFindData renamed = entry;
    // Both extensions have four characters, so the new name is as long as the old one and fits.
    std::memcpy(renamed.fileName, name.c_str(), name.size() + 1);
    models->add(renamed);
  }
  return models;
}

void KernelSetModelFileCheck(KernelModelFileCheck check) { gModelFileCheck = check ? check : &ModelFileExists; }

bool CheckRequiredS3FFile(const char* fileName, bool required) {
  // A null name counts as not found and never reaches the installed check.
  const bool found = fileName && gModelFileCheck.load()(fileName);
  if (!found && required) KernelFatalErrorF("Missing required S3F/S4F file: %s", fileName ? fileName : "");
  return found;
}
