#pragma once
// The blank-separated tokens of one data text, over a private copy of it.
#include <cstdint>
#include <memory>
#include <vector>

class CParserTokens {
 public:
  explicit CParserTokens(const char* text);

  // The token at the index; an index not below mTokenCount is fatal.
  const char* GetToken(uint32_t index) const;

  uint32_t mTokenCount = 0;

 private:
  std::unique_ptr<char[]> mText;
  std::vector<const char*> mTokens;
};
