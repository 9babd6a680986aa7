// Controller files: order lines and the chat lines that go with a half-turn's file.
#include "battle/orders/ControllerLine.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Write(const std::string& text) {
  const std::string path = testsupport::MakeTempDir("controller_lines") + "/side.txt";
  testsupport::WriteFileBytes(path, text);
  return path;
}

// A chat line keeps its text as written after one blank (braces, percent signs, inner blanks),
// without the line end; orders around it are read as before, and a reader that takes no chat
// passes it over.
TEST(ControllerLines, ChatLinesAreKeptApartFromTheOrders) {
  const std::string path = Write(
      "# side 0\n"
      "0 0 TILE_MOVE 20 21\n"
      "0 CHAT Good luck {name} 100%  \r\n"
      "2 CHAT\n"
      "3 CHAT  two  blanks\n"
      "2 0 UNIT_FIRE 24 21\n");
  std::vector<TControllerLine> lines;
  std::vector<TControllerChat> chat;
  std::string error;
  ASSERT_TRUE(ReadControllerLines(path, lines, error, &chat)) << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].function, "UNIT_FIRE");
  ASSERT_EQ(chat.size(), 3u);
  EXPECT_EQ(chat[0].halfTurn, 0);
  EXPECT_EQ(chat[0].text, "Good luck {name} 100%  ");
  EXPECT_EQ(chat[1].halfTurn, 2);
  EXPECT_EQ(chat[1].text, "");
  EXPECT_EQ(chat[2].text, " two  blanks");

  std::vector<TControllerLine> ordersOnly;
  ASSERT_TRUE(ReadControllerLines(path, ordersOnly, error)) << error;
  EXPECT_EQ(ordersOnly.size(), 2u);
}

TEST(ControllerLines, AChatLineOfANegativeHalfTurnIsRefusedWithItsLine) {
  std::vector<TControllerLine> lines;
  std::vector<TControllerChat> chat;
  std::string error;
  EXPECT_FALSE(ReadControllerLines(Write("0 CHAT fine\n-1 CHAT early\n"), lines, error, &chat));
  EXPECT_NE(error.find("side.txt:2:"), std::string::npos) << error;
}

}  // namespace
