/*
 * Checks the tagged text format from both sides: the parser that splits text into a default chunk
 * and named chunks of tag and data lines, and the writers whose output it must read back. A getter
 * takes the first unread line with its tag and marks it read, so the order of look-ups matters
 * within a test; clearing the flags or peeking gets round that. Errors either stop the program or,
 * in the returning mode, are kept on the file, the first one winning.
 */
#include "data/ParserFile.h"
#include "data/ParserLine.h"
#include "data/ParserNumber.h"
#include "data/ParserTokens.h"
#include "data/ParserWrite.h"

#include "kernel/diagnostics/KernelReport.h"
#include "DataTestSupport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using datatest::LogText;

// Callers pass temporary strings and read values afterwards, so the parser may not depend on the
// text once it is built. Text parsed this way is called <FromData> in messages.
std::unique_ptr<CParserFile> Parse(const std::string& text, const char* stopTag = nullptr,
                                   EParserErrors errors = PARSER_ERRORS_FATAL) {
  return std::make_unique<CParserFile>(text.data(), text.size(), true, stopTag, errors);
}

// Everything written to a temporary stream; closes it.
std::string WrittenText(std::FILE* f) {
  // A stream that was just written must be repositioned before it is read, and this also goes back
  // to its start.
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // Closing a temporary stream deletes its file, so the caller must not use f again.
  std::fclose(f);
  return text;
}

// An independent keyed CRC-32: most significant bit first, the key as polynomial.
uint32_t ReferenceCRC(const std::string& bytes) {
  // Starts at zero and has no final inversion, so empty text gives 0.
  uint32_t crc = 0;
  // Read as unsigned, since a signed byte from 0x80 up would spread ones over the upper bits.
  for (unsigned char b : bytes) {
    crc ^= uint32_t(b) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x71C3E08Bu : crc << 1;
  }
  return crc;
}

// Returns the fallback when the tag has no unread line, because the getter then leaves v alone.
// Each call consumes a line, so asking twice for one tag gives its next line.
int32_t Value(CParserChunk* chunk, const char* tag, int32_t fallback = -999) {
  int32_t v = fallback;
  chunk->GetValue(tag, v);
  return v;
}

std::string String(CParserChunk* chunk, const char* tag) {
  const char* s = nullptr;
  return chunk->GetString(tag, s) ? s : "<none>";
}

// The expected values are those of the WIN platform. A [[WIN]] line replaces the line before it,
// even a comment; a [[*WIN]] line stands by itself and exists only on that platform. The # before
// Url keeps the // inside the address, while the later // still starts a comment.
const char kSample[] =
    "// Sample data file\n"
    "VERSION 3   // trailing comment\n"
    "\n"
    "[ Terrain ]   anything after the bracket\n"
    "Name  Open ground\n"
    "Cost 2\n"
    "[[WIN]] Cost 4\n"
    "Speed 7\n"
    "[[LIN]] Speed 9\n"
    "[[*WIN]] Only 1\n"
    "[[*MAC]] Never 1\n"
    "// a comment line that WIN replaces\n"
    "[[WIN]] Extra 5\n"
    "#Url http://example.com/a // cut here\n"
    "Link http://example.com/b\n"
    "[Bin]\n"
    "Data 0102F?\n"
    "Pos 1.5 , -2 , 0.25\n"
    "Values 1 -2\t3 4\n";

TEST(ParserFile, SampleFileParsesToExactValues) {
  std::string text = kSample;
  auto file = Parse(text);
  // The checksum covers the raw text, with its comments and the lines of other platforms.
  EXPECT_EQ(file->GetCRC(), ReferenceCRC(text));
  EXPECT_TRUE(file->WasFound());
  EXPECT_STREQ(file->GetName(), "<FromData>");
  EXPECT_EQ(Value(file->GetDefaultChunk(), "version"), 3);
  // The default chunk, which holds VERSION, is not counted.
  ASSERT_EQ(file->GetChunkCount(), 2u);

  CParserChunk* terrain = file->FindChunk("TERRAIN");
  ASSERT_EQ(terrain, file->GetChunk(0));
  EXPECT_STREQ(terrain->GetName(), "Terrain");
  EXPECT_EQ(String(terrain, "NAME"), "Open ground");
  // The WIN line replaced 2 with 4, while the LIN line below left Speed at 7.
  EXPECT_EQ(Value(terrain, "Cost"), 4);
  EXPECT_EQ(Value(terrain, "Speed"), 7);
  EXPECT_EQ(Value(terrain, "Only"), 1);
  EXPECT_EQ(Value(terrain, "Never"), -999);
  EXPECT_EQ(Value(terrain, "Extra"), 5);
  EXPECT_EQ(String(terrain, "URL"), "http://example.com/a");
  // Without the # the data is cut at the first //.
  EXPECT_EQ(String(terrain, "LINK"), "http:");

  // Line numbers count a line with its overrides as one.
  const TParserLine* extra = terrain->FindLineByKey(4);
  ASSERT_NE(extra, nullptr);
  EXPECT_STREQ(extra->mTag, "EXTRA");
  EXPECT_EQ(extra->mLineNumber, 10u);

  CParserChunk* bin = file->FindChunk("bin");
  uint8_t bytes[4] = {};
  // Each character gives its low four bits, the low half of the byte first. "01" is therefore
  // 0x10, and "F?" has 6 from F and 15 from ?, which makes 0xF6.
  EXPECT_EQ(bin->GetBinary("DATA", bytes, 4), 3u);
  EXPECT_EQ(bytes[0], 0x10);
  EXPECT_EQ(bytes[1], 0x20);
  EXPECT_EQ(bytes[2], 0xF6);
  float pos[3] = {};
  ASSERT_TRUE(bin->GetVector("POS", pos));
  EXPECT_EQ(pos[0], 1.5f);
  EXPECT_EQ(pos[1], -2.0f);
  EXPECT_EQ(pos[2], 0.25f);
  int32_t values[8] = {};
  // The return value is the number of values found, not the room offered; blanks and tabs both
  // separate them.
  EXPECT_EQ(bin->GetValueArray("VALUES", values, 8), 4u);
  EXPECT_EQ(values[1], -2);
  EXPECT_EQ(values[2], 3);
}

TEST(ParserFile, CrLfLineEndsReadTheSameButChecksumTheStoredBytes) {
  std::string lf = kSample;
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto a = Parse(lf);
  auto b = Parse(crlf);
  EXPECT_EQ(b->GetCRC(), ReferenceCRC(crlf));
  EXPECT_NE(a->GetCRC(), b->GetCRC());
  CParserChunk* terrain = b->FindChunk("Terrain");
  EXPECT_EQ(String(terrain, "Name"), "Open ground");
  EXPECT_EQ(Value(terrain, "Cost"), 4);
  EXPECT_EQ(Value(terrain, "Extra"), 5);
  // A carriage return left on a blank line would show up here as an extra line.
  EXPECT_EQ(terrain->GetLineCount(), a->FindChunk("Terrain")->GetLineCount());
}

TEST(ParserFile, EmptyFileHasOnlyEmptyDefaultChunk) {
  // The default chunk exists even for empty text, so callers can use it without a null check.
  auto file = Parse("");
  EXPECT_EQ(file->GetChunkCount(), 0u);
  EXPECT_EQ(file->GetDefaultChunk()->GetLineCount(), 0u);
  EXPECT_EQ(file->FindChunk("X"), nullptr);
  EXPECT_FALSE(file->GetDefaultChunk()->HasTag("X"));
}

TEST(ParserFile, LookupsConsumeLinesUntilReadFlagsAreCleared) {
  auto file = Parse("X 1\nY 5\nx 2\n");
  CParserChunk* c = file->GetDefaultChunk();
  // Tags match in any case and in file order: 1 first, then 2 from the lower-case line, then
  // nothing is left and the fallback 77 returns.
  EXPECT_EQ(Value(c, "X"), 1);
  EXPECT_EQ(Value(c, "x"), 2);
  EXPECT_EQ(Value(c, "X", 77), 77);
  std::unique_ptr<char[]> unread;
  uint32_t count = 0;
  c->GetUnreadTags(unread, count);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(unread.get(), "Y");
  c->ClearReadFlags();
  EXPECT_EQ(Value(c, "X"), 1);

  // While this global is set, look-ups consume nothing, so both calls find the same second X line.
  // It must be reset, or later look-ups would not advance.
  gParserFilePeek = true;
  EXPECT_TRUE(c->HasTag("X"));
  EXPECT_TRUE(c->HasTag("X"));
  gParserFilePeek = false;
  EXPECT_EQ(Value(c, "X"), 2);
}

TEST(ParserFile, EmptyDataText) {
  auto file = Parse("TAG\n");
  CParserChunk* c = file->GetDefaultChunk();
  bool b = false;
  // A tag without data counts as true for a bool, but is an error for a number.
  EXPECT_TRUE(c->GetBool("TAG", b));
  EXPECT_TRUE(b);
  // GetBool consumed the only TAG line, so the next read would report it as missing instead of
  // empty.
  c->ClearReadFlags();
  EXPECT_FATAL(Value(c, "TAG"), "Empty string trying to find value: TAG in <FromData>");
  c->ClearReadFlags();
  EXPECT_TRUE(c->HasTag("tag"));
}

TEST(ParserFile, TypedGetters) {
  auto file = Parse(
      "U 4000000000\nB 300\nH ff\nH2 0x1A\nF -2.5e1\nT true\nT2 TRUE\nT3 yes\nT4 1\n"
      "V2 3 4\nV2C 1,2\nTOK  a  b\tc\nNEG -7\nJUNK abc\n");
  CParserChunk* c = file->GetDefaultChunk();
  uint32_t u = 0;
  EXPECT_TRUE(c->GetUnsigned("U", u));
  EXPECT_EQ(u, 4000000000u);
  uint8_t byte = 0;
  EXPECT_TRUE(c->GetByte("B", byte));
  // Only the low eight bits are kept, 300 becoming 44, and the log gets a warning that shows the
  // value in hex, 12C.
  EXPECT_EQ(byte, 300 & 255);
  EXPECT_NE(LogText().find("Reading value that is too large as byte B (12C) in <FromData>"), std::string::npos);
  EXPECT_TRUE(c->GetHex("H", u));
  EXPECT_EQ(u, 0xFFu);
  EXPECT_TRUE(c->GetHex("H2", u));
  EXPECT_EQ(u, 0x1Au);
  float f = 0;
  EXPECT_TRUE(c->GetFloat("F", f));
  EXPECT_EQ(f, -25.0f);
  for (auto [tag, expected] : {std::pair{"T", true}, {"T2", true}, {"T3", false}, {"T4", true}}) {
    // Starts as the opposite of the expected value, so a getter that stored nothing would fail.
    bool b = !expected;
    EXPECT_TRUE(c->GetBool(tag, b));
    EXPECT_EQ(b, expected) << tag;
  }
  float v2[2] = {};
  EXPECT_TRUE(c->GetVector2("V2", v2));
  EXPECT_EQ(v2[1], 4.0f);
  EXPECT_TRUE(c->GetVector2("V2C", v2));
  EXPECT_EQ(v2[0], 1.0f);
  EXPECT_EQ(v2[1], 2.0f);
  // A run of blanks or tabs is one separator, so there are three tokens and no empty ones.
  std::unique_ptr<CParserTokens> tokens = c->GetTokens("TOK");
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->mTokenCount, 3u);
  EXPECT_STREQ(tokens->GetToken(2), "c");
  EXPECT_FATAL(tokens->GetToken(3), "index < mTokenCount");
  EXPECT_EQ(c->GetTokens("NOPE"), nullptr);
  EXPECT_TRUE(c->GetUnsigned("NEG", u));
  // The minus sign wraps around: 4294967296 - 7.
  EXPECT_EQ(u, 4294967289u);
  // Text without a number reads as 0 for an integer, with no error. Floats are stricter and refuse
  // it.
  EXPECT_EQ(Value(c, "JUNK"), 0);

  // A missing tag leaves the caller's value alone.
  u = 12;
  EXPECT_FALSE(c->GetUnsigned("MISSING", u));
  EXPECT_EQ(u, 12u);
  float v3[3] = {9, 9, 9};
  EXPECT_FALSE(c->GetVector("MISSING", v3));
  EXPECT_EQ(v3[0], 9.0f);
}

TEST(ParserFile, ValueErrorsAreFatalWithTagAndFile) {
  struct Case {
    const char* text;
    std::function<void(CParserChunk*)> get;
    const char* message;
  };
  // Each getter has its own wording, except that GetByte reports an unsigned value. The last case
  // asks for a tag of 32 characters, one more than a look-up accepts.
  std::vector<Case> cases = {
      {"S\n", [](CParserChunk* c) { const char* s; c->GetString("S", s); },
       "Empty string trying to find string value: S in <FromData>"},
      {"U\n", [](CParserChunk* c) { uint32_t u; c->GetUnsigned("U", u); },
       "Empty string trying to find unsigned value: U in <FromData>"},
      {"B\n", [](CParserChunk* c) { uint8_t b; c->GetByte("B", b); },
       "Empty string trying to find unsigned value: B in <FromData>"},
      {"H\n", [](CParserChunk* c) { uint32_t u; c->GetHex("H", u); },
       "Empty string trying to find hex value: H in <FromData>"},
      {"F\n", [](CParserChunk* c) { float f; c->GetFloat("F", f); },
       "Empty string trying to find float: F in <FromData>"},
      {"V\n", [](CParserChunk* c) { float v[3]; c->GetVector("V", v); },
       "Empty string trying to find vector value: V in <FromData>"},
      {"V 1 2\n", [](CParserChunk* c) { float v[3]; c->GetVector("V", v); },
       "Failed to read the vector from tag V in <FromData>"},
      {"V\n", [](CParserChunk* c) { float v[2]; c->GetVector2("V", v); },
       "Empty string trying to find vector2 value: V in <FromData>"},
      {"V x\n", [](CParserChunk* c) { float v[2]; c->GetVector2("V", v); },
       "Failed to read the vector 2 from tag V in <FromData>"},
      {"A\n", [](CParserChunk* c) { int32_t v[2]; c->GetValueArray("A", v, 2); },
       "Empty string trying to find Value Array value: A in <FromData>"},
      {"A 1\n", [](CParserChunk* c) { c->HasTag("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"); },
       "strlen(tag) <PARSER_FILE_MAX_NAME"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Parsing succeeds in all these cases; only the read of the value fails, so the file is built
    // outside the check.
    auto file = Parse(k.text);
    EXPECT_FATAL(k.get(file->GetDefaultChunk()), k.message);
  }
}

TEST(ParserFile, FormatErrorsAreFatalWithLineNumbers) {
  // Pairs at a limit and one past it: 31 and 32 for a tag, 255 and 256 for data, 32 and 33 for a
  // chunk name.
  std::string tag31(31, 'T'), tag32(32, 'T'), data255(255, 'd'), data256(256, 'd');
  std::string name32(32, 'N'), name33(33, 'N');
  struct Case {
    std::string text;
    std::string message;
  };
  std::vector<Case> cases = {
      {"[[WIN]] X 2\n", "Found an unexpected override tag?\n[[WIN]] X 2"},
      {"[[*WIN]] Y 3\n[[WIN]] X 2\n", "Found an unexpected override tag?\n[[WIN]] X 2"},
      {"X 1\n[[WI]] X 2\n", "Invalid override tag.  Must have form [[XXX]] where XXX is three char platform code.\n[[WI]] X 2"},
      {"X 1\n[[W N]] X 2\n", "Invalid override tag.  Must have form [[XXX]] where XXX is three char platform code.\n[[W N]] X 2"},
      {"[[*WINDOWS]] X\n", "Invalid override * tag.  Must have form [[XXX]] where XXX is three char platform code.\n[[*WINDOWS]] X"},
      {"A 1\n[[WIN]] A 2\n\n[NAME\n", "Invalid Chunk Header on line 3 in <FromData>"},
      {"\n[ ]\n", "Empty chunk header at line 2 in <FromData>"},
      {"[" + name33 + "]\n", "strlen(name) <= PARSER_FILE_MAX_NAME"},
      {"A 1\n\n" + tag32 + " 1\n", "Tag is too long on line 3 in <FromData>"},
      {"A 1\nB " + data256 + "\n", "Data element of line is too long on line 2 in <FromData>"},
      // A text that cannot be read at all is reported before a broken header or tag earlier on.
      {"[ ]\n" + tag32 + " 1\nB " + data256 + "\n", "Data element of line is too long on line 3 in <FromData>"},
      {"[NAME\nX 1\n[[WI]] X 2\n", "Invalid override tag.  Must have form [[XXX]] where XXX is three char platform code.\n[[WI]] X 2"},
      {"[ ]\n[NAME\n", "Empty chunk header at line 1 in <FromData>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_FATAL(Parse(k.text), k.message);
  }
  // The limits themselves are fine.
  auto ok = Parse("[" + name32 + "]\n" + tag31 + " " + data255 + "\n");
  ASSERT_EQ(ok->GetChunkCount(), 1u);
  EXPECT_EQ(String(ok->GetChunk(0), tag31.c_str()), data255);
}

TEST(ParserFile, TagLookupsFoldOnlyAtoZAndCompareWholeTags) {
  std::string longTag = "abcdefghijklmnopqrstuvwxyz_0123";  // 31 bytes, the longest
  // The literals are split after \xE9 because a hex escape would also swallow the C that follows.
  auto file = Parse("ab\xE9" "Cd 1\nABCDEFGHI 2\nABCDEFGHJ 3\nCOSTS 4\nCOST 5\n" + longTag + " 6\n");
  CParserChunk* c = file->GetDefaultChunk();
  EXPECT_EQ(Value(c, "AB\xC9" "CD"), -999);  // bytes from 0x80 up are never folded
  EXPECT_EQ(Value(c, "AB\xE9" "cD"), 1);
  // Differs from the tag before it only in the ninth byte, so a comparison that stopped after
  // eight would return 2.
  EXPECT_EQ(Value(c, "abcdefghj"), 3);
  EXPECT_EQ(Value(c, "abcdefghi"), 2);
  EXPECT_EQ(Value(c, "cost"), 5);
  EXPECT_EQ(Value(c, "Costs"), 4);
  // The start of a longer tag is not a match.
  EXPECT_EQ(Value(c, "COS"), -999);
  EXPECT_EQ(Value(c, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123"), 6);
  // Tags are stored in upper case, whatever the file holds.
  EXPECT_EQ(c->FindLineByKey(5)->mTag, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123"));
}

TEST(ParserFile, OverridesApplyInOrderAndLastMatchWins) {
  // X becomes 2, skips the LIN line and ends at 4, since platform codes match in any case. The
  // blank line before Y is replaced by it, and Z keeps 1 because MAC does not apply.
  auto file = Parse(
      "X 1\n[[WIN]] X 2\n[[LIN]] X 3\n[[win]] X 4\n"
      "\n[[WIN]] Y 1\n"
      "Z 1\n[[MAC]] Z 2\n");
  CParserChunk* c = file->GetDefaultChunk();
  EXPECT_EQ(Value(c, "X"), 4);
  EXPECT_EQ(Value(c, "Y"), 1);
  EXPECT_EQ(Value(c, "Z"), 1);
  EXPECT_EQ(c->GetLineCount(), 3u);
}

TEST(ParserFile, StopTagEndsParseAfterItsLine) {
  // The stop line itself is kept and can be read; B and the chunk C after it are not.
  auto file = Parse("A 1\nEND here\nB 2\n[C]\nD 1\n", "end");
  EXPECT_EQ(file->GetChunkCount(), 0u);
  CParserChunk* c = file->GetDefaultChunk();
  EXPECT_EQ(c->GetLineCount(), 2u);
  EXPECT_EQ(String(c, "END"), "here");
  // With a stop tag, the message quotes the text of the line where the line number would stand.
  EXPECT_FATAL(Parse("A 1\n" + std::string(40, 'Q') + " 2\n", "end"),
               "Tag is too long on line " + std::string(40, 'Q') + " 2 in <FromData>");
}

TEST(ParserFile, BinaryValuesSpanLinesAndConsumeThem) {
  std::vector<uint8_t> bytes(300);
  // The pattern repeats only after 256 bytes, so a lost or shifted piece shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
  std::FILE* f = std::tmpfile();
  WriteTagBinary(f, "BLOB", bytes.data(), 300);
  WriteTagBinary(f, "NONE", bytes.data(), 0);
  WriteTagInt(f, "AFTER", 1);
  std::string text = WrittenText(f);
  // A line holds at most 127 bytes, so 300 take three lines, each with 5 characters of "BLOB ",
  // two per byte and a line feed. "AFTER 1" with its line feed is 8, and the zero-length NONE
  // writes nothing.
  ASSERT_EQ(text.size(), 3 * 5 + (127 + 127 + 46) * 2 + 3 + 8);
  EXPECT_EQ(text.substr(0, 5), "BLOB ");

  auto file = Parse(text);
  CParserChunk* c = file->GetDefaultChunk();
  std::vector<uint8_t> back(400);
  // Returns the bytes read, not the size of the buffer, and consumes all three BLOB lines.
  EXPECT_EQ(c->GetBinary("BLOB", back.data(), 400), 300u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
  EXPECT_EQ(Value(c, "AFTER"), 1);

  c->ClearReadFlags();
  // The log's length at this point is where the search starts, so an older warning cannot satisfy
  // it.
  std::string before = LogText();
  // The first line fills 127 bytes and the second 73, so the second line's other 54 are wasted.
  // The third line is not touched.
  EXPECT_EQ(c->GetBinary("BLOB", back.data(), 200), 200u);
  EXPECT_NE(LogText().find("WARNING: Wasted binary data when reading...", before.size()), std::string::npos);
  std::unique_ptr<char[]> unread;
  uint32_t count = 0;
  c->GetUnreadTags(unread, count);
  EXPECT_EQ(count, 2u);  // the third BLOB line and AFTER
  EXPECT_STREQ(unread.get(), "BLOB");
}

TEST(ParserFile, WritersProduceTheLinesTheGettersRead) {
  std::FILE* f = std::tmpfile();
  WriteTagInt(f, "I", -5);
  // Too large for a signed 32-bit integer, so signed formatting would print it as negative.
  WriteTagUnsigned(f, "U", 4000000000u);
  WriteTagHex(f, "H", 0xBEEF);
  WriteTagFloat(f, "F", 1.5f);
  WriteTagString(f, "S", "some text");
  WriteTagBool(f, "T", true);
  WriteTagBool(f, "N", false);
  // The comma form has six fixed decimals and the plain form drops trailing zeros; GetVector reads
  // both.
  WriteTagVectorCommas(f, "VC", {1.5f, 2.0f, -0.25f});
  WriteTagVector(f, "POS", {1.5f, 2.0f, -0.25f});
  WriteTagVector(f, "BIG", {100.0f, 0.0f, -3.0f});
  std::string text = WrittenText(f);
  EXPECT_EQ(text,
            "I -5\nU 4000000000\nH BEEF\nF 1.500000\nS some text\nT TRUE\nN FALSE\n"
            "VC 1.500000 , 2.000000 , -0.250000\nPOS 1.5 2 -0.25\nBIG 100 0 -3\n");
  auto file = Parse(text);
  CParserChunk* c = file->GetDefaultChunk();
  uint32_t u = 0;
  EXPECT_TRUE(c->GetHex("H", u));
  EXPECT_EQ(u, 0xBEEFu);
  float v[3] = {};
  EXPECT_TRUE(c->GetVector("VC", v));
  EXPECT_EQ(v[2], -0.25f);
  EXPECT_TRUE(c->GetVector("POS", v));
  EXPECT_EQ(v[0], 1.5f);
  // Starts true, so the FALSE line must really be stored.
  bool b = true;
  EXPECT_TRUE(c->GetBool("N", b));
  EXPECT_FALSE(b);
}

TEST(ParserFile, UntrustedDataReportsFirstErrorWithoutStopping) {
  auto broken = Parse("A 1\n[C]\nB 2\n[\n", nullptr, PARSER_ERRORS_RETURN);
  EXPECT_TRUE(broken->HasError());
  EXPECT_STREQ(broken->GetError(), "Invalid Chunk Header on line 4 in <FromData>");
  EXPECT_EQ(broken->GetChunkCount(), 0u);
  EXPECT_EQ(broken->GetDefaultChunk()->GetLineCount(), 0u);

  // The text itself parses well; the error arises later, when the empty A is read as a number.
  auto file = Parse("A\nB 1\n", nullptr, PARSER_ERRORS_RETURN);
  EXPECT_FALSE(file->HasError());
  int32_t v = 5;
  EXPECT_FALSE(file->GetDefaultChunk()->GetValue("A", v));
  EXPECT_EQ(v, 5);
  EXPECT_STREQ(file->GetError(), "Empty string trying to find value: A in <FromData>");
  EXPECT_EQ(Value(file->GetDefaultChunk(), "B"), 1);
  // A later successful read does not clear the recorded error.
  EXPECT_STREQ(file->GetError(), "Empty string trying to find value: A in <FromData>");
}

TEST(ParserFile, FloatsThatAreNotFiniteAreRefusedInBothModes) {
  struct Case {
    const char* text;
    // Counts the characters taken, leading blanks included: "  +7" takes 4, and "2.5x" takes 3 and
    // stops at the x.
    size_t used;  // 0: refused
    float value;
  };
  // 1e39 is beyond the range of a float and is refused, while -1e-60 is too small for one and is
  // accepted as zero.
  const Case cases[] = {
      {"nan", 0, 0},       {"-NaN", 0, 0},      {"inf", 0, 0},      {" -infinity", 0, 0}, {"1e39", 0, 0},
      {"-1e300", 0, 0},    {"1e999", 0, 0},     {"2.5x", 3, 2.5f},  {"-1e-60", 6, -0.0f}, {"3.4e38", 6, 3.4e38f},
      {"  +7", 4, 7.0f},   {"abc", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    float value = 99;
    EXPECT_EQ(ParserScanFloat(k.text, value), k.used);
    EXPECT_EQ(value, k.used ? k.value : 99.0f) << "a refusal leaves the value alone";
  }
  // A tag holding one stops an installed file and is the error of an untrusted one.
  float unused = 0;
  EXPECT_FATAL(Parse("F nan\n")->GetDefaultChunk()->GetFloat("F", unused),
               "Not a finite float in tag F in <FromData>");
  // In V only the middle number is bad, yet the whole vector read fails.
  auto file = Parse("F inf\nV 1 nan 2\n", nullptr, PARSER_ERRORS_RETURN);
  float f = 4, v[3] = {5, 5, 5};
  EXPECT_FALSE(file->GetDefaultChunk()->GetFloat("F", f));
  EXPECT_EQ(f, 4.0f);
  EXPECT_STREQ(file->GetError(), "Not a finite float in tag F in <FromData>");
  EXPECT_FALSE(file->GetDefaultChunk()->GetVector("V", v));
  EXPECT_EQ(v[1], 5.0f);
}

// The tables of lines and chunks are sized from a count of line feeds and "[" taken eight bytes
// at a time; counts that reach the width of a byte or of 16 bits must neither wrap nor fall
// short of what the lines need.
TEST(ParserFile, ManyShortLinesFitTheTablesSizedForThem) {
  struct Shape {
    const char* line;
    uint32_t records, chunks;  // of one line
  };
  // Covers lines that make a record, a chunk, both or neither.
  const Shape shapes[] = {{"A\n", 1, 0}, {"[A]\n", 0, 1}, {"\n", 0, 0}, {"[A]\nB\n", 1, 1}, {"A 1\r\n", 1, 0}};
  // Values around 256 and 65536 test the two widths. 1020 and 2040 are four and eight times 255,
  // and 2040 line feeds are exactly 255 words of eight.
  const uint32_t counts[] = {255, 256, 257, 1020, 2040, 2041, 65535, 65536, 65537};
  for (const Shape& shape : shapes) {
    for (uint32_t count : counts) {
      SCOPED_TRACE(std::string(shape.line) + " x " + std::to_string(count));
      std::string text;
      for (uint32_t i = 0; i < count; ++i) text += shape.line;
      uint32_t feeds = 0, brackets = 0;
      ParserCountFeedsAndBrackets(text.data(), uint32_t(text.size()), feeds, brackets);
      EXPECT_EQ(feeds, uint32_t(std::count(text.begin(), text.end(), '\n')));
      EXPECT_EQ(brackets, uint32_t(std::count(text.begin(), text.end(), '[')));

      // Errors are returned here, so a failure shows the parser's message together with the shape
      // and count.
      auto file = Parse(text, nullptr, PARSER_ERRORS_RETURN);
      ASSERT_FALSE(file->HasError()) << file->GetError();
      EXPECT_EQ(file->GetChunkCount(), shape.chunks * count);
      // Records after a header belong to that chunk, so the total needs the default chunk and
      // every named one. Chunks that share a name stay separate.
      uint32_t records = file->GetDefaultChunk()->GetLineCount();
      for (uint32_t c = 0; c < file->GetChunkCount(); ++c) records += file->GetChunk(int32_t(c))->GetLineCount();
      EXPECT_EQ(records, shape.records * count);
    }
  }
  // The counts at every offset from a word's start, and a tail shorter than a word.
  for (size_t lead = 0; lead < 9; ++lead) {
    // The leading 0 to 8 characters move the runs across every position in a word. Each total is
    // 301: the run of 300 plus one at the end.
    std::string text = std::string(lead, 'x') + std::string(300, '\n') + std::string(300, '[') + "\n[";
    uint32_t feeds = 0, brackets = 0;
    ParserCountFeedsAndBrackets(text.data(), uint32_t(text.size()), feeds, brackets);
    EXPECT_EQ(feeds, 301u);
    EXPECT_EQ(brackets, 301u);
  }
}

// Long chunks find their lines through an index; whatever the chunk's length, a look-up must
// return what a scan from its first line returns: the first unread line of the tag, repeated
// tags in file order, peeks consuming nothing, sequential runs, cleared flags starting over.
TEST(ParserFile, LookUpsInLongChunksReturnWhatAScanWould) {
  // MISSING is last on purpose: the text is built from the first five tags, while look-ups draw
  // from all six.
  const char* const tags[] = {"A", "B", "C", "D", "E", "MISSING"};
  for (uint32_t lines : {5u, 16u, 17u, 400u}) {
    SCOPED_TRACE("lines " + std::to_string(lines));
    // The seed is fixed, so a failing step number can be reproduced.
    uint32_t state = 12345u + lines;
    auto next = [&state](uint32_t n) {
      state = state * 1664525u + 1013904223u;
      // The low bits of such a generator repeat quickly, so they are dropped.
      return (state >> 8) % n;
    };
    std::string text = "[C]\n";
    // The data is the line's own index, so comparing data later proves which of the repeated tags
    // was found.
    for (uint32_t i = 0; i < lines; ++i) text += std::string(tags[next(5)]) + " " + std::to_string(i) + "\n";
    auto file = Parse(text);
    CParserChunk* chunk = file->GetChunk(0);
    ASSERT_EQ(chunk->GetLineCount(), lines);

    // The scan as the format describes it, over a copy of the read flags.
    std::vector<bool> read(lines, false);
    bool sequential = false;
    int32_t cursor = -1;
    // Returns the index of the expected line or -1, and updates the model's flags and cursor as it
    // goes. It must therefore run exactly once for each real look-up.
    auto expected = [&](const char* tag, bool peek) -> int32_t {
      if (sequential && cursor >= 0 && uint32_t(cursor) < lines) {
        // In a sequential run only the line under the cursor may match; a different tag fails and
        // leaves the cursor where it is.
        if (std::string(chunk->FindLineByKey(uint32_t(cursor))->mTag) != tag) return -1;
        if (!peek) read[size_t(cursor)] = true;
        // The cursor moves on even for a peek, which only spares the read flag.
        return cursor++;
      }
      // Used outside sequential mode, for the first look-up of a run, and again once the cursor
      // has passed the last line.
      for (uint32_t i = 0; i < lines; ++i) {
        if (read[i] || std::string(chunk->FindLineByKey(i)->mTag) != tag) continue;
        if (!peek) read[i] = true;
        if (sequential) cursor = int32_t(i + 1);
        return int32_t(i);
      }
      return -1;
    };
    for (int step = 0; step < 4000; ++step) {
      uint32_t what = next(100);
      // Of 100 draws, one clears the flags, one switches sequential mode, eight peek and the other
      // ninety consume a line.
      if (what == 0) {
        chunk->ClearReadFlags();
        // Only the flags start over; a sequential run keeps its cursor.
        std::fill(read.begin(), read.end(), false);
      } else if (what == 1) {
        sequential = !sequential;
        // Switching the mode either way forgets the cursor, so the next run starts with a scan.
        cursor = -1;
        chunk->SetSequential(sequential);
      } else {
        const char* tag = tags[next(6)];
        bool peek = what < 10;
        int32_t want = expected(tag, peek);
        gParserFilePeek = peek;
        const char* data = nullptr;
        bool found = chunk->GetString(tag, data);
        // Reset before the assertions, because a failing ASSERT leaves the test at once and the
        // global would stay set.
        gParserFilePeek = false;
        ASSERT_EQ(found, want >= 0) << "step " << step << " tag " << tag;
        if (found) {
          // FindLineByKey reads a line without consuming it, so checking does not disturb the
          // flags.
          ASSERT_STREQ(data, chunk->FindLineByKey(uint32_t(want))->mData) << "step " << step;
        }
      }
    }
  }
}

TEST(ParserFile, ChunkIndexChecks) {
  // Chunks without lines still count, which makes 0 and 1 the valid indexes.
  auto file = Parse("[A]\n[B]\n");
  EXPECT_STREQ(file->GetChunk(1)->GetName(), "B");
  EXPECT_FATAL(file->GetChunk(-1), "index>=0");
  EXPECT_FATAL(file->GetChunk(2), "index < GetChunkCount()");
  EXPECT_EQ(file->FindChunk("b"), file->GetChunk(1));
}

TEST(ParserFile, ReadsFilesFromDisk) {
  std::string dir = testsupport::MakeTempDir("parserfile");
  std::string path = dir + "/TEST.TXT";
  testsupport::WriteFileBytes(path, kSample);
  CParserFile file(path.c_str(), true, true);
  EXPECT_TRUE(file.WasFound());
  EXPECT_EQ(file.GetCRC(), ReferenceCRC(kSample));
  EXPECT_EQ(ComputeFileCRC(path.c_str()), file.GetCRC());
  EXPECT_EQ(Value(file.FindChunk("Terrain"), "Cost"), 4);

  std::string missing = dir + "/NOPE.TXT";
  // With false as the second argument a missing file is not an error: the object reports that it
  // was not found and holds no chunks. With true, as below, it is fatal.
  CParserFile quiet(missing.c_str(), false, false);
  EXPECT_FALSE(quiet.WasFound());
  EXPECT_EQ(quiet.GetChunkCount(), 0u);
  // A missing file gives checksum 0 and no error, so a caller must find out separately whether the
  // file exists.
  EXPECT_EQ(ComputeFileCRC(missing.c_str()), 0u);
  EXPECT_FATAL(CParserFile(missing.c_str(), true, false), "Could not open file " + missing + " to parse");
  EXPECT_FATAL(StrToUpper(nullptr), "string");
}

}  // namespace
