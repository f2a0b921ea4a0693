// Test helper: the texts a display list prints (its DLprint operations, in order), and where
// a page places them.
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

struct PlacedText {
  std::string text;
  double x, y;  // in the page window (0, 0)-(L, L)
};

// The texts of a page's shown list with the positions they were moved to, scaled back from
// the unit square by the window size L.
inline std::vector<PlacedText> placed_texts(const DrawList& list, double L) {
  std::vector<PlacedText> texts;
  double x = 0, y = 0;
  for (const DrawOpWords& o : decode_ops(display_words(list))) {
    if (o.op == DLmove) {
      x = o.f(0) * L;
      y = o.f(1) * L;
    }
    if (o.op == DLprint) texts.push_back({print_text(o), x, y});
  }
  return texts;
}
