// Word-level bit helpers on arrays of unsigned 32-bit words, in the one bit order of the
// system: bit t lives in word t/32 under the mask 0x80000000 >> (t mod 32), most significant first.
// The parser's lookahead sets and the bit-vector family both rely on this order.
#pragma once

#include <cstdint>

// single_bit_mask[k] = 0x80000000 >> k, the mask of bit k within its word.
inline constexpr uint32_t single_bit_mask[32] = {
    0x80000000u, 0x40000000u, 0x20000000u, 0x10000000u, 0x08000000u, 0x04000000u, 0x02000000u,
    0x01000000u, 0x00800000u, 0x00400000u, 0x00200000u, 0x00100000u, 0x00080000u, 0x00040000u,
    0x00020000u, 0x00010000u, 0x00008000u, 0x00004000u, 0x00002000u, 0x00001000u, 0x00000800u,
    0x00000400u, 0x00000200u, 0x00000100u, 0x00000080u, 0x00000040u, 0x00000020u, 0x00000010u,
    0x00000008u, 0x00000004u, 0x00000002u, 0x00000001u};

// ones_from_mask[k] = 0xFFFFFFFF >> k: bits k..31 of a word; ones_from_mask[32] = 0.
inline constexpr uint32_t ones_from_mask[33] = {
    0xFFFFFFFFu, 0x7FFFFFFFu, 0x3FFFFFFFu, 0x1FFFFFFFu, 0x0FFFFFFFu, 0x07FFFFFFu, 0x03FFFFFFu,
    0x01FFFFFFu, 0x00FFFFFFu, 0x007FFFFFu, 0x003FFFFFu, 0x001FFFFFu, 0x000FFFFFu, 0x0007FFFFu,
    0x0003FFFFu, 0x0001FFFFu, 0x0000FFFFu, 0x00007FFFu, 0x00003FFFu, 0x00001FFFu, 0x00000FFFu,
    0x000007FFu, 0x000003FFu, 0x000001FFu, 0x000000FFu, 0x0000007Fu, 0x0000003Fu, 0x0000001Fu,
    0x0000000Fu, 0x00000007u, 0x00000003u, 0x00000001u, 0x00000000u};

// Bit t (t >= 0) of words.
inline bool bit_test(const uint32_t* words, int t) {
  return (words[t >> 5] & single_bit_mask[t & 31]) != 0;
}
inline void bit_set(uint32_t* words, int t) { words[t >> 5] |= single_bit_mask[t & 31]; }
inline void bit_clear(uint32_t* words, int t) { words[t >> 5] &= ~single_bit_mask[t & 31]; }

// Mask of bits i..j of one word (0 <= i <= j <= 31, bit 0 the most significant).
inline uint32_t bits_mask(int i, int j) { return ones_from_mask[i] & ~ones_from_mask[j + 1]; }

// Bits i..j of word moved down to the low end (0 <= i <= j <= 31).
inline uint32_t bits_field(uint32_t word, int i, int j) {
  return (word & bits_mask(i, j)) >> (31 - j);
}

// Index of the first set bit after i (i >= -1) and not above n; -1 when there is none.
// (-1, not 0, because bit 0 is itself a valid answer when the search starts at -1.)
inline int bits_next(const uint32_t* words, int i, int n) {
  int t = i + 1;
  if (t > n) return -1;
  // Rest of t's word, bit by bit.
  while ((t & 31) != 0) {
    if (bit_test(words, t)) return t;
    if (++t > n) return -1;
  }
  // Whole words: a zero word skips 32 bits at once.
  for (;;) {
    uint32_t w = words[t >> 5];
    if (w == 0) {
      t += 32;
      if (t > n) return -1;
      continue;
    }
    for (int k = 0; k < 32; ++k, ++t) {
      if (t > n) return -1;
      if (w & single_bit_mask[k]) return t;
    }
    if (t > n) return -1;
  }
}
