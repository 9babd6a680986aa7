// Text data files as they arrive from other players: parsed in the non-fatal mode, then every
// line looked up through every getter, as readers of turn files and saves do.
#include "FuzzSupport.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserTokens.h"

#include <cstring>
#include <memory>

namespace {

// Each line of a chunk is looked up through every getter; the first lines of it with the read
// flags cleared before each, so that every getter starts from the chunk's first line. Past
// them each look-up goes on from where the last one stopped, and a chunk of any length is read
// in time linear in its lines.
constexpr uint32_t kLinesReadFromTheStart = 64;

void ReadEveryLine(CParserChunk& chunk) {
  for (uint32_t i = 0; i < chunk.GetLineCount(); ++i) {
    const TParserLine* line = chunk.FindLineByKey(i);
    if (!line) fuzzsupport::Fault("a line within the count is missing");
    const char* tag = line->mTag;
    if (std::strlen(tag) >= PARSER_FILE_MAX_NAME) fuzzsupport::Fault("a tag is too long");
    const char* text = nullptr;
    if (!chunk.GetDataByKey(i, text) || !text) fuzzsupport::Fault("a line has no data");
    if (std::strlen(text) >= PARSER_FILE_MAX_DATA) fuzzsupport::Fault("a data text is too long");

    chunk.GetString(tag, text);
    int32_t value = 0;
    chunk.GetValue(tag, value);
    uint32_t unsignedValue = 0;
    chunk.GetUnsigned(tag, unsignedValue);
    chunk.GetHex(tag, unsignedValue);
    uint8_t byte = 0;
    chunk.GetByte(tag, byte);
    float number = 0;
    chunk.GetFloat(tag, number);
    bool flag = false;
    chunk.GetBool(tag, flag);
    float pair[2];
    chunk.GetVector2(tag, pair);
    float vector[3];
    chunk.GetVector(tag, vector);
    int32_t values[8];
    chunk.GetValueArray(tag, values, 8);
    if (std::unique_ptr<CParserTokens> tokens = chunk.GetTokens(tag)) {
      for (uint32_t t = 0; t < tokens->mTokenCount; ++t) {
        if (!*tokens->GetToken(t)) fuzzsupport::Fault("an empty token");
      }
    }
    if (i < kLinesReadFromTheStart) chunk.ClearReadFlags();
    uint8_t binary[600];
    chunk.GetBinary(tag, binary, sizeof binary);
    chunk.HasTag(tag);
  }
  std::unique_ptr<char[]> unread;
  uint32_t count = 0;
  chunk.GetUnreadTags(unread, count);
  chunk.ClearReadFlags();
}

void ReadFile(const uint8_t* data, std::size_t size, const char* stopTag) {
  CParserFile file(data, size, true, stopTag, PARSER_ERRORS_RETURN);
  if (file.HasError()) {
    if (file.GetChunkCount() != 0 || file.GetDefaultChunk()->GetLineCount() != 0)
      fuzzsupport::Fault("a file with an error still holds lines");
    return;
  }
  ReadEveryLine(*file.GetDefaultChunk());
  for (uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(c));
    if (file.FindChunk(chunk->GetName()) == nullptr) fuzzsupport::Fault("a chunk cannot be found by its name");
    ReadEveryLine(*chunk);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ReadFile(data, size, nullptr);
  ReadFile(data, size, "END");
  return 0;
}
