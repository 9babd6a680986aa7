#pragma once
// Tests run with a fatal hook that throws, so fatal paths are tested by their exact text
// without death tests. Code that may report a fatal error must not be noexcept.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

struct KernelFatalException : std::runtime_error {
  KernelFatalException(const std::string& message, std::string file, int line)
      : std::runtime_error(message), sourceFile(std::move(file)), sourceLine(line) {}
  std::string sourceFile;
  int sourceLine;
};

// Fails unless the statement raises a fatal report whose message is exactly `expected`.
#define EXPECT_FATAL(statement, expected)                                                   \
  do {                                                                                      \
    bool fatal_seen_ = false;                                                               \
    try {                                                                                   \
      statement;                                                                            \
    } catch (const KernelFatalException& e) {                                               \
      fatal_seen_ = true;                                                                   \
      EXPECT_EQ(std::string(e.what()), std::string(expected));                              \
    }                                                                                       \
    EXPECT_TRUE(fatal_seen_) << "no fatal report from: " #statement;                        \
  } while (0)

// The same, for a message that must contain `fragment`.
#define EXPECT_FATAL_CONTAINS(statement, fragment)                                          \
  do {                                                                                      \
    bool fatal_seen_ = false;                                                               \
    try {                                                                                   \
      statement;                                                                            \
    } catch (const KernelFatalException& e) {                                               \
      fatal_seen_ = true;                                                                   \
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();       \
    }                                                                                       \
    EXPECT_TRUE(fatal_seen_) << "no fatal report from: " #statement;                        \
  } while (0)
