#pragma once
// What a writer puts on a text stream, as a string: save lines written the way the game
// writes them, to be parsed back.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace worldtest {

template <typename Writer>
std::string StreamText(Writer write) {
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* stream = open_memstream(&buffer, &length);
  write(stream);
  std::fclose(stream);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

}  // namespace worldtest
