/*
 * Splits a data text in place: in the private copy each blank or tab becomes a terminator, and the
 * tokens are pointers into that copy.
 */
#include "data/ParserTokens.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

CParserTokens::CParserTokens(const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  // A null text gives an empty copy, so the token count is 0.
  mText = std::make_unique<char[]>(n + 1);
  if (n) std::memcpy(mText.get(), text, n);
  char* p = mText.get();
  for (;;) {
    while (*p == ' ' || *p == '\t') *p++ = 0;
    if (!*p) break;
    mTokens.push_back(p);
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  mTokenCount = static_cast<uint32_t>(mTokens.size());
}

const char* CParserTokens::GetToken(uint32_t index) const {
  if (!(index < mTokenCount)) KernelFatalError("index < mTokenCount", __FILE__, __LINE__);
  return mTokens[index];
}
