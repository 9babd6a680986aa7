// What reading a text data file from elsewhere costs: a small multiple of the text's size,
// however the text is cut into lines and chunks, with its lookups' indexes built; and a text
// beyond the bounds its kind sets is refused before anything is made for its lines.
#include "support/CountingNew.h"
#include "support/RepeatedLines.h"

#include "data/ParserFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kTextBytes = 1u << 20;

TEST(ParserMemory, ATextCostsASmallMultipleOfItsSizeWhateverItsLines) {
  // Records, texts, chunks and the tag index together; the shortest lines cost the most.
  constexpr size_t kBytesPerByte = 24;
  const auto shapes = testsupport::CostlyLineShapes({
      {"a new chunk of one line each", "[C%u]\nV %u\n"},
      {"comments and blanks", "  // %u\n\n"},
      {"an override after each line", "A %u\n[[WIN]] B %u\n"},
      {"binary lines", "B%u 0123456789:;<=>?0123456789:;<=>?0123456789:;<=>?0123456789:;<=>?%u\n"},
  });
  for (const testsupport::TLineShape& row : shapes) {
    SCOPED_TRACE(row.name);
    const std::string text = testsupport::RepeatedLines(row.line, kTextBytes);
    testsupport::CHeapPeakWatch watch;
    {
      CParserFile file(text.data(), text.size(), true, nullptr, PARSER_ERRORS_RETURN);
      ASSERT_FALSE(file.HasError()) << file.GetError();
      // Lookups that build the indexes of the chunks they look into.
      int32_t value = 0;
      const char* data = nullptr;
      file.GetDefaultChunk()->GetValue("R100", value);
      file.GetDefaultChunk()->GetString("MISSING", data);
      for (const char* name : {"A", "C100", "MISSING"}) {
        if (CParserChunk* chunk = file.FindChunk(name)) chunk->GetValue("V", value);
      }
    }
    EXPECT_LE(watch.Peak(), kBytesPerByte * text.size()) << watch.Peak() << " bytes for " << text.size();
  }
}

TEST(ParserMemory, ATextBeyondItsBoundsIsRefusedBeforeItsLinesAreMade) {
  const std::string text = testsupport::RepeatedLines("A\n", kTextBytes) + "[ONE]\n[TWO]\n";
  struct Row {
    const char* name;
    TParserBounds bounds;
    bool refused;
  };
  const auto feeds = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
  const Row rows[] = {
      {"lines and chunks within", {feeds, 2}, false},
      {"a line more than allowed", {feeds - 1, 2}, true},
      {"a chunk more than allowed", {feeds, 1}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::CHeapPeakWatch watch;
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN, row.bounds);
    EXPECT_EQ(file.HasError(), row.refused) << file.GetError();
    if (!row.refused) continue;
    EXPECT_LT(watch.Peak(), 4096u) << "nothing is made for a refused text's lines";
    EXPECT_EQ(file.GetChunkCount(), 0u);
    EXPECT_EQ(file.GetDefaultChunk()->GetLineCount(), 0u);
  }
}

}  // namespace
