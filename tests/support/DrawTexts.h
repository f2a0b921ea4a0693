// Test helper: the texts a display list prints (its DLprint operations, in order).
#pragma once

#include <string>
#include <vector>

#include "support/DrawWords.h"

inline std::string print_text(const DrawOpWords& o) {
  std::string s;
  for (uint32_t w : o.args)
    for (int b = 0; b < 4; ++b) {
      const char c = static_cast<char>((w >> (8 * b)) & 0xFF);
      if (c == 0) return s;
      s += c;
    }
  return s;
}

inline std::vector<std::string> printed_texts(const DrawList& list) {
  std::vector<std::string> texts;
  for (const DrawOpWords& o : load_ops(list))
    if (o.op == DLprint) texts.push_back(print_text(o));
  return texts;
}

// The same for the picture handed to the window (the display list, after a swap or merge).
inline std::vector<std::string> shown_texts(const DrawList& list) {
  std::vector<std::string> texts;
  for (const DrawOpWords& o : decode_ops(display_words(list)))
    if (o.op == DLprint) texts.push_back(print_text(o));
  return texts;
}
