// Test helper: every word of a display list's display or load chain, read from its head.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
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

// One operation of a word stream: its code and argument words.
struct DrawOpWords {
  int op = 0;
  std::vector<uint32_t> args;
  float f(size_t i) const {
    float v;
    memcpy(&v, &args.at(i), 4);
    return v;
  }
  int32_t i(size_t k) const { return static_cast<int32_t>(args.at(k)); }
};

// The operations of a word stream (header op | count << 16, or the escape 0xFFFF and the
// count in the next word).
inline std::vector<DrawOpWords> decode_ops(const std::vector<uint32_t>& words) {
  std::vector<DrawOpWords> ops;
  size_t k = 0;
  while (k < words.size()) {
    DrawOpWords o;
    o.op = static_cast<int>(words[k] & 0xFFFF);
    uint32_t count = words[k++] >> 16;
    if (count == 0xFFFF && k < words.size()) count = words[k++];
    for (uint32_t j = 0; j < count && k < words.size(); ++j) o.args.push_back(words[k++]);
    ops.push_back(std::move(o));
  }
  return ops;
}

// The op codes alone, in order.
inline std::vector<int> op_codes(const std::vector<DrawOpWords>& ops) {
  std::vector<int> codes;
  for (const DrawOpWords& o : ops) codes.push_back(o.op);
  return codes;
}

// The operations appended so far to a list's load chain.
inline std::vector<DrawOpWords> load_ops(const DrawList& list) { return decode_ops(load_words(list)); }
