// BitVector: a packed set of bits addressed by index (bulk marks on nodes, cells, sides), in
// the one bit order of the system (BitHelpers.h): bit t is in word t/32, most significant first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "math/BitHelpers.h"
#include "base/ThreadTable.h"

// Bits are numbered 0..limit, and the limit is always 32 * words - 1: a request for limit L
// holds L/32 + 1 words. The length is the highest bit index in use: reads above it answer
// false (or the caller's default), writes above it first grow the vector. Storage is counted
// against the calling thread (4 bytes a word); create, resize and release are traced.
//
// Word-wise combinations with another vector run over this vector's words 0..length/32 and
// read the other one only as far as its own words reach; its missing words count as 0.
class BitVector {
public:
  uint32_t* words = nullptr;
  int32_t length = 0;
  int32_t limit_word = 0;
  const char* name = nullptr;
  ThreadIndex owner = -1;

  BitVector() = default;
  explicit BitVector(int length) { create(length, length); }
  BitVector(int length, int limit) { create(length, limit); }
  // Takes other's words, length, limit, name and owner, leaving it empty.
  BitVector(BitVector&& other) noexcept { swap_header(other); }
  BitVector(const BitVector&) = delete;
  BitVector& operator=(const BitVector&) = delete;
  ~BitVector() {
    if (!is_view()) release();
  }

  int32_t limit() const { return limit_word >> 4; }
  int word_count() const { return words ? (limit() + 1) / 32 : 0; }
  bool holds_storage() const { return words != nullptr; }
  bool is_view() const { return (limit_word & 15) != 0; }

  // limit = max(length, limit); below 1 no words, else limit/32 + 1 zeroed words. Raises
  // when the vector already holds words (they would be lost uncounted).
  void create(int length, int limit);
  // Without words: create. A larger limit moves the bits into more words (the new ones
  // zero); the length is set in every case. Never shrinks.
  void resize(int length, int limit);
  // Frees the words and uncounts them; length and limit 0, the mark kept.
  void release();
  void set_owner(ThreadIndex index) { owner = index; }
  // Exchanges every field with other (how nested vectors move their element headers).
  void swap_header(BitVector& other) noexcept;

  // False when i is negative or above the length, else bit i.
  bool test(int i) const;
  // Grow to length i when i is above the length (or the vector holds no word for i), then
  // set or clear bit i. Negative indices are ignored.
  void set(int i);
  void clear(int i);
  void assign(int i, bool flag) { flag ? set(i) : clear(i); }
  void set_list(std::initializer_list<int> bits);
  void clear_list(std::initializer_list<int> bits);
  // Sets bits i..min(j, length); nothing when i is above that.
  void set_range(int i, int j);
  // Zeroes every word (also under the name the mesh code uses).
  void clear();
  void clear_all() { clear(); }
  // Stores pattern in every word.
  void fill(uint32_t pattern);
  // Resized to other's length and limit when the lengths differ; words 0..length/32 copied
  // (as far as other holds them), the remaining words zeroed.
  void copy(const BitVector& other);
  // Releases this vector's words and takes other's words, length and limit (this mark kept);
  // other is left empty.
  void move(BitVector& other);

  // Combinations (nothing when other's length is not positive).
  void merge(const BitVector& other);     // this |= other
  void and_with(const BitVector& other);  // this &= other
  bool and_any(const BitVector& other);   // this &= other; true when any bit remains
  void xor_with(const BitVector& other);  // this ^= other
  void and_not(const BitVector& other);   // this &= ~other
  void not_and(const BitVector& other);   // this = ~this & other

  // Set bits in words 0..length/32; 0 when the length is not positive.
  int count() const;
  // The first set bit after i and not above the length, else fallback. next(-1, d) finds bit 0.
  int next(int i, int fallback) const;

  // "    %d %s\n" (count, title), then rows of up to 10 words: "%5u | " with the row's first
  // bit index, " %08x" per word.
  void print(FILE* file, const char* title) const;
  // " %s " and " %7d" for every set bit, bit 0 included, a newline after every 10 and at
  // the end of a partial row.
  void print_bits(FILE* file, const char* title) const;

  // Raises "Incompatible Length %d::%d in BitVector".
  [[noreturn]] static void length_error(int a, int b);

private:
  // Words of this vector that a combination covers: 0..length/32, as far as they exist.
  int used_words() const;
  // Word k of other, 0 beyond its storage or past its length's word.
  static uint32_t word_or_zero(const BitVector& other, int k);
  template <class Op>
  void combine(const BitVector& other, Op op);
  // Room for bit i: grows to length i above the length, or when no word holds bit i.
  void reach(int i);
};
