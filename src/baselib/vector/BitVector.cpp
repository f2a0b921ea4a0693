// BitVector storage, bit access, word-wise combinations, counts and prints.
#include "vector/BitVector.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/TraceGuard.h"
#include "vector/VectorHeader.h"

namespace {

constexpr const char* resize_error = "Illegal BitVector Reference Resize";
constexpr const char* release_error = "Illegal BitVector Reference Release";

// Words for a bit limit: limit/32 + 1.
int words_for(int limit) { return limit / 32 + 1; }

int64_t bytes_of(int words) { return static_cast<int64_t>(words) * 4; }

}  // namespace

// Bits are numbered from 0 and the limit is inclusive. A limit below 1 allocates nothing, so a
// vector of length 0 can exist without storage even though bit 0 is within its length.
void BitVector::create(int length, int limit) {
  TRACE_ROUTINE_AT(owner, "BitVector::create");
  if (words) vector_header::refuse_held_storage(trace_name, this->length, this->limit(), words);
  limit = std::max(length, limit);
  if (limit >= 1) {
    const int n = words_for(limit);
    // The stored limit is rounded up to the last bit of the last word: a request for 40 takes 2
    // words and gives 63. The product is 64-bit because 32 * n reaches 2^31 for the largest int
    // limit. This comes before the allocation, so an exception here leaves the vector without new
    // storage.
    const int32_t word = vector_header::make_limit_word(
        static_cast<int32_t>(std::min<int64_t>(int64_t{32} * n - 1, INT32_MAX)), 0,
        vector_header::largest_limit, trace_name);
    words = new uint32_t[static_cast<size_t>(n)]();
    owner = trace_record->index;
    trace_record->bytes_in_use += bytes_of(n);
    limit_word = word;
  } else {
    words = nullptr;
    limit_word = 0;
  }
  this->length = length;
}

// Only a larger limit reallocates; otherwise just the length changes. Bits above a reduced length
// are not cleared, so they reappear if the length grows again.
void BitVector::resize(int length, int limit) {
  TRACE_ROUTINE_AT(owner, "BitVector::resize");
  if (is_view())
    vector_header::refuse_view_resize(this, name, length, limit, this->length, this->limit(), words,
                                      vector_header::signed_mark(limit_word), resize_error);
  limit = std::max(length, limit);
  if (!words) {
    create(length, limit);
    return;
  }
  if (limit > this->limit()) {
    const int old_words = word_count();
    const int n = words_for(limit);
    // The low four bits of limit_word are marks separate from the limit, and are carried over to
    // the new word.
    const int32_t word = vector_header::make_limit_word(
        static_cast<int32_t>(std::min<int64_t>(int64_t{32} * n - 1, INT32_MAX)), limit_word & 15,
        vector_header::largest_limit, trace_name);
    uint32_t* grown = new uint32_t[static_cast<size_t>(n)]();
    std::copy_n(words, old_words, grown);
    delete[] words;
    words = grown;
    owner = trace_record->index;
    // Only the difference is charged, since the old words were counted when they were allocated.
    trace_record->bytes_in_use += bytes_of(n) - bytes_of(old_words);
    limit_word = word;
  }
  this->length = length;
}

void BitVector::release() {
  if (!words && limit_word == 0) {
    length = 0;
    return;
  }
  TRACE_ROUTINE_AT(owner, "BitVector::release");
  if (is_view()) vector_header::refuse_view_release(release_error);
  if (words) {
    // The word count has to be taken while the header still describes the storage, before the
    // limit is cleared below.
    trace_record->bytes_in_use -= bytes_of(word_count());
    delete[] words;
  }
  words = nullptr;
  length = 0;
  limit_word &= 15;
}

// Exchanges whole headers, names and owners included; no bits are copied.
void BitVector::swap_header(BitVector& other) noexcept {
  std::swap(words, other.words);
  std::swap(length, other.length);
  std::swap(limit_word, other.limit_word);
  std::swap(name, other.name);
  std::swap(owner, other.owner);
}

// Unlike set and clear, a test outside the vector does not grow it but answers false.
bool BitVector::test(int i) const {
  if (i < 0 || i > length || i > limit() || !words) return false;
  return bit_test(words, i);
}

// Makes bit i addressable. Bit 0 of a vector without storage is the special case: 0 is not beyond
// length 0, and create allocates nothing for limit 0, so a limit of at least 1 is requested,
// giving one word.
void BitVector::reach(int i) {
  if (i > length)
    resize(i, i);
  else if (!words || i > limit())
    resize(length, std::max(i, 1));
}

void BitVector::set(int i) {
  if (i < 0) return;
  reach(i);
  bit_set(words, i);
}

// Clearing a bit beyond the length also extends the vector to that bit, just as set does.
void BitVector::clear(int i) {
  if (i < 0) return;
  reach(i);
  bit_clear(words, i);
}

void BitVector::set_list(std::initializer_list<int> bits) {
  for (int i : bits) set(i);
}

void BitVector::clear_list(std::initializer_list<int> bits) {
  for (int i : bits) clear(i);
}

void BitVector::set_range(int i, int j) {
  // The range is clipped instead of growing the vector: with length 20, set_range(-3, 50) sets
  // bits 0 to 20.
  const int end = std::min({j, length, limit()});
  for (int t = std::max(i, 0); t <= end && words; ++t) bit_set(words, t);
}

void BitVector::clear() {
  if (words) std::fill_n(words, word_count(), 0u);
}

void BitVector::fill(uint32_t pattern) {
  if (words) std::fill_n(words, word_count(), pattern);
}

// Words holding bits 0 to length: length 31 gives 1 and length 32 gives 2. Callers work on whole
// words, so bits past the length in the last word take part too.
int BitVector::used_words() const {
  if (!words || length < 0) return 0;
  return std::min(length / 32 + 1, word_count());
}

// Words the other vector lacks read as zero, so operands of different lengths can be combined
// without reading past the shorter one.
uint32_t BitVector::word_or_zero(const BitVector& other, int k) {
  return k < other.used_words() ? other.words[k] : 0u;
}

void BitVector::copy(const BitVector& other) {
  if (&other == this) return;
  if (length != other.length) resize(other.length, other.limit());
  const int n = used_words();
  for (int k = 0; k < n; ++k) words[k] = word_or_zero(other, k);
  // Clears the storage behind the copied part, so that a later increase of the length does not
  // bring back old bits.
  if (words) std::fill(words + n, words + word_count(), 0u);
}

// Takes over the storage without copying bits. Each side keeps its own four mark bits, and other
// is left empty.
void BitVector::move(BitVector& other) {
  if (&other == this) return;
  release();
  words = other.words;
  length = other.length;
  limit_word = (other.limit_word & ~15) | (limit_word & 15);
  other.words = nullptr;
  other.length = 0;
  other.limit_word &= 15;
}

template <class Op>
void BitVector::combine(const BitVector& other, Op op) {
  // An operand of length 0 changes nothing, not even for AND. A shorter, non-empty one does count
  // as zero-extended: AND of length 63 with length 31 clears the whole second word. The length of
  // this vector stays as it is.
  if (other.length <= 0) return;
  const int n = used_words();
  for (int k = 0; k < n; ++k) words[k] = op(words[k], word_or_zero(other, k));
}

void BitVector::merge(const BitVector& other) {
  combine(other, [](uint32_t a, uint32_t b) { return a | b; });
}

void BitVector::and_with(const BitVector& other) {
  combine(other, [](uint32_t a, uint32_t b) { return a & b; });
}

// Not a pure test: this vector is replaced by the intersection before it is searched for a set
// bit.
bool BitVector::and_any(const BitVector& other) {
  and_with(other);
  const int n = used_words();
  for (int k = 0; k < n; ++k)
    if (words[k]) return true;
  return false;
}

void BitVector::xor_with(const BitVector& other) {
  combine(other, [](uint32_t a, uint32_t b) { return a ^ b; });
}

void BitVector::and_not(const BitVector& other) {
  combine(other, [](uint32_t a, uint32_t b) { return a & ~b; });
}

// Keeps the bits of other that are not set here: 0011 with 0110 gives 0100, whereas and_not gives
// 0001.
void BitVector::not_and(const BitVector& other) {
  combine(other, [](uint32_t a, uint32_t b) { return ~a & b; });
}

int BitVector::count() const {
  if (length <= 0) return 0;
  int total = 0;
  for (int k = 0, n = used_words(); k < n; ++k) total += std::popcount(words[k]);
  return total;
}

int BitVector::next(int i, int fallback) const {
  if (!words) return fallback;
  // Any start below -1 is treated as -1, which begins the search at bit 0. print_bits passes each
  // bit found back in to get the following one.
  const int r = bits_next(words, std::max(i, -1), std::min(length, limit()));
  return r < 0 ? fallback : r;
}

void BitVector::print(FILE* file, const char* title) const {
  fprintf(file, "    %d %s\n", count(), vector_header::text_or_empty(title));
  const int n = used_words();
  for (int k = 0; k < n; k += 10) {
    // Rows hold ten words and are labelled with the number of their first bit: 0, 320, 640.
    vector_header::print_row_index(file, 32 * k);
    for (int j = k; j < std::min(k + 10, n); ++j) fprintf(file, " %08x", words[j]);
    fputc('\n', file);
  }
}

void BitVector::print_bits(FILE* file, const char* title) const {
  fprintf(file, " %s ", vector_header::text_or_empty(title));
  int listed = 0;
  for (int t = next(-1, -1); t >= 0; t = next(t, -1)) {
    fprintf(file, " %7d", t);
    if (++listed % 10 == 0) fputc('\n', file);
  }
  // After a multiple of ten the line has already been ended in the loop; an empty list still needs
  // its newline.
  if (listed % 10 != 0 || listed == 0) fputc('\n', file);
}

void BitVector::length_error(int a, int b) {
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "Incompatible Length %d::%d in BitVector", a, b);
  trap(text);
}
