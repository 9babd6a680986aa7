// The message server's replies read from untrusted bytes: messages, the version check and the
// award list.
#include "game/downloads/ServerReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The caller owns seen, which is updated in place, so passing the same vector again acts like a
// later reply to the same player.
std::vector<TServerMessage> Read(const std::string& body, bool fromPrivateList, std::vector<int32_t>& seen) {
  std::vector<TServerMessage> messages;
  ReadServerMessages(body, fromPrivateList, seen, messages);
  return messages;
}

TEST(ServerRepliesTest, EachMessageLineIsTakenOrSkippedAlone) {
  struct TCase {
    const char* line;
    bool taken;
  };
  // Subject, Text and MessageID must all be present and be strings; an id written as the number 7
  // loses the line. The line must also be one complete JSON object with nothing after it.
  for (const TCase c : {
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7"})", true},
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7","Viewed":"0"})", true},
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7","Viewed":1})", true},  // only a string counts
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7","Viewed":"1"})", false},
           TCase{R"({"Subject":"S","MessageID":"7"})", false},
           TCase{R"({"Text":"T","MessageID":"7"})", false},
           TCase{R"({"Subject":"S","Text":5,"MessageID":"7"})", false},
           TCase{R"({"Subject":"S","Text":"T","MessageID":7})", false},
           TCase{R"({"Subject":"S","Text":"T"})", false},
           TCase{R"(["Subject","S"])", false},
           TCase{R"("text")", false},
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7"} trailing)", false},
           TCase{R"({"Subject":"S","Text":"T","MessageID":"7")", false},
           TCase{"", false},
       }) {
    EXPECT_EQ(ParseServerMessageLine(c.line, false).has_value(), c.taken) << c.line;
  }
}

TEST(ServerRepliesTest, AReplyNestedPastTheReadersLimitIsSkippedNotThrown) {
  // The JSON reader throws beyond its nesting limit; a hostile server must not end the game.
  const std::string deep = "{\"Subject\":" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_FALSE(ParseServerMessageLine(deep, false).has_value());
  std::vector<int32_t> seen;
  // The same limit met through the whole reply: status and count are good, so the 500 open
  // brackets reach the line reader as a message.
  EXPECT_TRUE(Read("0\n1\n" + std::string(500, '[') + "\n", false, seen).empty());
}

TEST(ServerRepliesTest, TextsAreShownLiterallyWithoutControlCharacters) {
  const auto message =
      ParseServerMessageLine(R"({"Subject":"%s%n\u0007Bell","Text":"a\r\nb\u001b[2J\u0085c","MessageID":"12"})", true);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->subject, u"%s%nBell");
  EXPECT_EQ(message->text, u"a\nb[2Jc");
  EXPECT_EQ(message->id, 12);
  EXPECT_TRUE(message->fromPrivateList);
  EXPECT_EQ(ServerTextForDisplay("caf\xC3\xA9"), u"caf\u00e9");
}

TEST(ServerRepliesTest, TheStatusLineDecidesWhetherTheReplyIsRead) {
  const std::string lines = R"({"Subject":"S","Text":"T","MessageID":"1"})"
                            "\n"
                            R"({"Subject":"S2","Text":"T2","MessageID":"2"})";
  struct TCase {
    const char* status;
    size_t count;
  };
  // One or two zeros count as success, with a minus sign or a trailing carriage return allowed.
  // Three zeros, a lone minus and a leading space do not, and then none of the lines is read.
  for (const TCase c : {TCase{"0", 2}, TCase{"00", 2}, TCase{"-0", 2}, TCase{"0\r", 2}, TCase{"1", 0}, TCase{"-1", 0},
                        TCase{"000", 0}, TCase{"", 0}, TCase{"-", 0}, TCase{"x", 0}, TCase{" 0", 0}}) {
    std::vector<int32_t> seen;
    EXPECT_EQ(Read(std::string(c.status) + "\n2\n" + lines, false, seen).size(), c.count) << c.status;
  }
}

TEST(ServerRepliesTest, AMainMessageIsTakenOnceAndAPrivateOneEveryTime) {
  // Seen starts with 6, so B is skipped. A is taken and its id 5 is added at once, which also
  // stops "A again" in the same reply. The line that is not JSON is passed over without ending the
  // reading.
  const std::string main = "0\n3\n"
                           R"({"Subject":"A","Text":"a","MessageID":"5"})"
                           "\nnot json\n"
                           R"({"Subject":"B","Text":"b","MessageID":"6"})"
                           "\n"
                           R"({"Subject":"A again","Text":"a","MessageID":"5"})"
                           "\n";
  std::vector<int32_t> seen{6};
  const std::vector<TServerMessage> first = Read(main, false, seen);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].subject, u"A");
  EXPECT_EQ(seen, (std::vector<int32_t>{6, 5}));
  EXPECT_TRUE(Read(main, false, seen).empty());

  // The private list has no count line, and its messages come back until the server drops them.
  const std::string mine = "0\n" R"({"Subject":"P","Text":"p","MessageID":"9"})" "\n";
  // Both rounds show message 9, and its id stays out of seen. Adding it there would mix private
  // ids with those of the main list.
  for (int i = 0; i < 2; ++i) {
    const std::vector<TServerMessage> shown = Read(mine, true, seen);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].fromPrivateList);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{6, 5}));
}

TEST(ServerRepliesTest, OnlyAGreaterClientVersionIsAnnounced) {
  struct TCase {
    const char* body;
    bool announced;
  };
  // The version string is hexadecimal: "10101" is 0x10101, above 0x10100, while "100ff" is below
  // it. ErrorCode must be there as a whole number but need not be 0, as the case with 3 shows, and
  // clientVersion must be a string.
  for (const TCase c : {
           TCase{"0\n{\"ErrorCode\":0,\"clientVersion\":\"10101\"}", true},
           TCase{"0\n{\"ErrorCode\":3,\"clientVersion\":\"20000\"}", true},
           TCase{"0\n{\"ErrorCode\":0,\"clientVersion\":\"10100\"}", false},
           TCase{"0\n{\"ErrorCode\":0,\"clientVersion\":\"100ff\"}", false},
           TCase{"0\n{\"clientVersion\":\"20000\"}", false},
           TCase{"0\n{\"ErrorCode\":\"0\",\"clientVersion\":\"20000\"}", false},
           TCase{"0\n{\"ErrorCode\":0.5,\"clientVersion\":\"20000\"}", false},
           TCase{"0\n{\"ErrorCode\":0,\"clientVersion\":20000}", false},
           TCase{"0\n{\"ErrorCode\":0,\"clientVersion\":\"zz\"}", false},
           TCase{"1\n{\"ErrorCode\":0,\"clientVersion\":\"20000\"}", false},
           TCase{"0\n[1]", false},
           TCase{"", false},
       }) {
    EXPECT_EQ(IsNewerVersionAnnounced(c.body, 0x10100), c.announced) << c.body;
  }
}

TEST(ServerRepliesTest, TheAwardMaskIsANumberOrADecimalString) {
  struct TCase {
    const char* body;
    bool read;
    uint32_t mask;
  };
  // The JSON may follow the status directly, without a newline. "4294967295" is the largest mask
  // that fits 32 bits; one more is refused, as are a negative number and a hexadecimal string.
  for (const TCase c : {
           TCase{"0\n{\"Awards\":6}", true, 6},
           TCase{"0{\"Awards\":\"4294967295\"}", true, 0xFFFFFFFFu},
           TCase{"00\n{\"Awards\":\"12\"}", true, 12},
           TCase{"1\n{\"Awards\":6}", false, 99},
           TCase{"{\"Awards\":6}", false, 99},
           TCase{"0\n{\"Awards\":-1}", false, 99},
           TCase{"0\n{\"Awards\":\"4294967296\"}", false, 99},
           TCase{"0\n{\"Awards\":\"0x10\"}", false, 99},
           TCase{"0\n{\"Awards\":[1]}", false, 99},
           TCase{"0\n{\"Other\":1}", false, 99},
           TCase{"0\n", false, 99},
       }) {
    // 99 stands for the caller's earlier value: a refused reply returns false and must leave the
    // mask as it was.
    uint32_t mask = 99;
    EXPECT_EQ(ReadAwardMask(c.body, mask), c.read) << c.body;
    EXPECT_EQ(mask, c.mask) << c.body;
  }
}

}  // namespace
