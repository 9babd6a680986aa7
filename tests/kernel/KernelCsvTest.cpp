/*
 * Checks how one line of comma-separated text is split into a reusable field list, including
 * quoting, trimming and malformed quotes. The helper parses a line and copies the fields out, so
 * that each case can be compared as a vector of strings.
 */
#include "kernel/files/KernelCsv.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The reader takes a writable buffer, so callers pass a string of their own and not a literal.
std::vector<std::string> Fields(KernelCSVFieldList& list, std::string& line) {
  KernelReadCSVField(list, line.data());
  return std::vector<std::string>(list.fields, list.fields + list.count);
}

TEST(KernelCsvTest, SplitsAtCommasOutsideQuotes) {
  struct Case { std::string line; std::vector<std::string> fields; };
  const std::vector<Case> cases = {
      {"a,\"b,c\",d", {"a", "b,c", "d"}},
      {"", {""}},
      {",,", {"", "", ""}},
      {" a , b ", {" a ", " b "}},               // unquoted fields keep their white space
      {"\"  padded\t\",x", {"padded", "x"}},     // quoted ones are trimmed inside the quotes
      {"\"say \"\"hi\"\"\",2", {"say \"\"hi\"\"", "2"}},  // doubled quotes stay as they are
      {"\"\",\"a\"\",b\"", {"", "a\"\",b"}},
  };
  for (const Case& c : cases) {
    KernelCSVFieldList list;
    // A copy is parsed, which leaves the table entry intact for the failure message.
    std::string line = c.line;
    EXPECT_EQ(Fields(list, line), c.fields) << c.line;
  }
}

TEST(KernelCsvTest, FieldListGrowsOnlyWhenALineNeedsMore) {
  KernelCSVFieldList list;
  std::string line = "1,2,3";
  Fields(list, line);
  EXPECT_EQ(list.count, 3u);
  // The capacity becomes the number of fields needed plus 32: three fields give 35, and the 40
  // fields made by 39 commas give 72. A shorter line lowers the count but keeps the room.
  EXPECT_EQ(list.capacity, 35u);
  std::string longLine(39, ',');
  EXPECT_EQ(Fields(list, longLine).size(), 40u);
  EXPECT_EQ(list.capacity, 72u);
  std::string shortLine = "x";
  Fields(list, shortLine);
  EXPECT_EQ(list.count, 1u);
  EXPECT_EQ(list.capacity, 72u);
}

TEST(KernelCsvTest, BadQuotesAreFatal) {
  KernelCSVFieldList list;
  // An unclosed quote reports the whole line, while text after a closing quote, even a single
  // space, reports just that field up to its comma.
  std::string open = "a,\"b";
  EXPECT_FATAL(KernelReadCSVField(list, open.data()), "Failed to close a string - or something.  It's a bad line:\na,\"b");
  std::string trailing = "\"a\" ,b";
  EXPECT_FATAL(KernelReadCSVField(list, trailing.data()), "Found \" in string \"a\"  but not at the end...");
  std::string glued = "\"a\"b,c";
  EXPECT_FATAL(KernelReadCSVField(list, glued.data()), "Found \" in string \"a\"b but not at the end...");
}

}  // namespace
