/*
 * Keeps one atomic provider pointer; each query loads it once, so the null test and the call see
 * the same value.
 */
#include "kernel/text/KernelLanguage.h"

#include <atomic>

namespace {

std::atomic<KernelLanguageCodeProvider> gProvider{nullptr};

}  // namespace

void KernelSetLanguageCodeProvider(KernelLanguageCodeProvider provider) { gProvider = provider; }

const char* GetLanguageCode() {
  KernelLanguageCodeProvider provider = gProvider.load();
  const char* code = provider ? provider() : nullptr;
  return code ? code : "";
}
