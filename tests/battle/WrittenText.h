#pragma once
// What a writer puts on a stream, as text: for the battle's writers of saves and turn files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace battletest {

inline std::string Written(const std::function<void(std::FILE*)>& write) {
  std::FILE* file = std::tmpfile();
  write(file);
  std::fflush(file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  return text;
}

}  // namespace battletest
