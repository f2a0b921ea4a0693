// Test helper: everything a print routine writes to a temporary file, as one text.
#pragma once

#include <cstdio>
#include <string>

template <class Write>
std::string captured(Write write) {
  FILE* file = tmpfile();
  write(file);
  std::string text;
  rewind(file);
  for (int c; (c = fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  fclose(file);
  return text;
}
