// Test helper: every word of a display list's display or load chain, read from its head.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/DrawList.h"

inline std::vector<uint32_t> chain_words(const DrawBlock* head) {
  std::vector<uint32_t> words;
  for (const DrawBlock* b = head; b; b = b->next)
    words.insert(words.end(), b->words, b->words + b->write_count);
  return words;
}

inline std::vector<uint32_t> display_words(const DrawList& list) {
  return chain_words(list.display_head());
}

inline std::vector<uint32_t> load_words(const DrawList& list) {
  return chain_words(list.load_head());
}
