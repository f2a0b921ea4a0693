// BitVector: word storage and its tally, the MSB-first bit order, reads and writes around the
// length, word-wise combinations with shorter operands, counts, next and the prints.
#include "vector/BitVector.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

// The length is the highest usable bit number, not a count: bits run from 0 to length inclusive,
// so length 40 means 41 bits.
BitVector bits(int length, std::initializer_list<int> set) {
  BitVector v(length);
  v.set_list(set);
  return v;
}

std::vector<int> set_bits(const BitVector& v) {
  std::vector<int> out;
  // The search looks above its first argument, so starting at -1 includes bit 0. The second
  // argument is what comes back when no bit is left; -1 works as the end mark because it is no bit
  // number.
  for (int t = v.next(-1, -1); t >= 0; t = v.next(t, -1)) out.push_back(t);
  return out;
}

}  // namespace

TEST(BitVector, WordsAndTally) {
  const int64_t before = bytes_now();
  {
    BitVector v;
    // Bits 0 to 10 fit one 32-bit word. The limit is the last bit that word can hold, 31, and the
    // tally counts 4 bytes.
    v.create(10, 10);
    EXPECT_EQ(v.word_count(), 1);
    EXPECT_EQ(v.limit(), 31);
    EXPECT_EQ(bytes_now() - before, 4);
    // Bit 40 lies in the second word, since 40 / 32 = 1, so this write grows the storage to two
    // words and raises the length to 40.
    v.set(40);
    EXPECT_EQ(v.word_count(), 2);
    EXPECT_EQ(v.limit(), 63);
    EXPECT_EQ(v.length, 40);
    EXPECT_EQ(bytes_now() - before, 8);
    EXPECT_TRUE(v.test(40));
    BitVector none;
    none.create(0, 0);
    EXPECT_EQ(none.words, nullptr);
  }
  EXPECT_EQ(bytes_now(), before);
}

TEST(BitVector, MostSignificantBitFirst) {
  // Bit 0 is the top bit of the first word and bit 31 its lowest, together 0x80000001. Bit 33 is
  // the second bit from the top of the next word, 0x40000000.
  BitVector v(63);
  v.set(0);
  v.set(33);
  v.set(31);
  EXPECT_EQ(v.words[0], 0x80000001u);
  EXPECT_EQ(v.words[1], 0x40000000u);
  v.clear(0);
  EXPECT_EQ(v.words[0], 0x00000001u);
  // Both helpers take inclusive positions counted from the top bit; the extracted field is shifted
  // down to the low end, while the mask stays in place.
  EXPECT_EQ(bits_field(0xF0000000u, 0, 3), 0xFu);
  EXPECT_EQ(bits_mask(4, 7), 0x0F000000u);
}

TEST(BitVector, ReadsAndWritesAroundTheLength) {
  BitVector v(10, 40);
  // Sets the bit directly in the word, past the vector's own length handling, to plant a bit above
  // the length of 10.
  bit_set(v.words, 35);
  EXPECT_FALSE(v.test(35));  // above the length, though the word holds it
  EXPECT_FALSE(v.test(-1));
  // The search ends at the length, so the planted bit 35 is not found and the given fallback -7 is
  // returned.
  EXPECT_EQ(v.next(10, -7), -7);
  v.clear(50);  // a write above the length grows it
  EXPECT_EQ(v.length, 50);
  // Raising the length does not zero what the words already held, so the planted bit becomes
  // visible.
  EXPECT_TRUE(v.test(35));
  v.set(-3);  // ignored
  BitVector empty;
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.next(0, 9), 9);
  EXPECT_FALSE(empty.test(0));
  // Length 0 covers two states: no words at all, where bit 0 reads as false, and one word in which
  // bit 0 exists. This write moves the vector from the first to the second without changing the
  // length.
  empty.set(0);
  EXPECT_TRUE(empty.test(0));
  EXPECT_EQ(empty.length, 0);
}

TEST(BitVector, SetRangeStopsAtTheLength) {
  BitVector v(40);
  // Unlike a single set, a range is cut at the length and does not grow the vector: 5 to 100
  // becomes 5 to 40, which is 36 bits.
  v.set_range(5, 100);
  std::vector<int> expected;
  for (int t = 5; t <= 40; ++t) expected.push_back(t);
  EXPECT_EQ(set_bits(v), expected);
  EXPECT_EQ(v.count(), 36);
  BitVector w(40);
  // A range that starts above the length sets nothing.
  w.set_range(41, 50);
  EXPECT_EQ(w.count(), 0);
}

TEST(BitVector, CombinationsReadTheShorterOperandOnlyAsFarAsItReaches) {
  // Four words of ones against a one-word operand: the operand's missing words count as 0.
  const struct {
    const char* what;
    void (*op)(BitVector&, const BitVector&);
    std::vector<uint32_t> words;
  } cases[] = {
      {"merge", [](BitVector& a, const BitVector& b) { a.merge(b); }, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"and_with", [](BitVector& a, const BitVector& b) { a.and_with(b); }, {0x50000000, 0, 0, 0}},
      {"xor_with", [](BitVector& a, const BitVector& b) { a.xor_with(b); }, {0xAFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"and_not", [](BitVector& a, const BitVector& b) { a.and_not(b); }, {0xAFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"not_and", [](BitVector& a, const BitVector& b) { a.not_and(b); }, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    BitVector a(100);
    // The fill covers whole words, including the bits above 100 in the fourth word, so the
    // expected last words are full ones.
    a.fill(0xFFFFFFFF);
    // Bits 1 and 3 make the word 0x50000000, and its complement 0xAFFFFFFF is what xor_with and
    // and_not leave in the first word.
    const BitVector b = bits(10, {1, 3});
    ASSERT_EQ(b.word_count(), 1);
    c.op(a, b);
    EXPECT_EQ(std::vector<uint32_t>(a.words, a.words + 4), c.words) << c.what;
  }
  BitVector a = bits(100, {2, 90});
  const BitVector b = bits(10, {1, 3});
  EXPECT_TRUE(bits(100, {3, 90}).and_any(b));
  // Bit 2 is not in b, and bit 90 lies beyond b's single word, so nothing is shared.
  EXPECT_FALSE(a.and_any(b));
  BitVector c = bits(100, {2});
  // The result is the operand without the target's own bits: {2, 70} less {2} leaves {70}.
  c.not_and(bits(100, {2, 70}));
  EXPECT_EQ(set_bits(c), (std::vector<int>{70}));
  BitVector d = bits(40, {4});
  d.and_with(BitVector());  // an operand of length 0 changes nothing
  EXPECT_EQ(set_bits(d), (std::vector<int>{4}));
}

TEST(BitVector, CopyAndMove) {
  BitVector a = bits(70, {0, 69});
  BitVector b = bits(10, {5});
  b.copy(a);
  EXPECT_EQ(b.length, 70);
  EXPECT_EQ(set_bits(b), (std::vector<int>{0, 69}));
  BitVector wide = bits(100, {99, 3});
  // Bits 99 and 3 must vanish: a copy replaces the content and does not merge into it.
  wide.copy(bits(100, {7}));
  EXPECT_EQ(set_bits(wide), (std::vector<int>{7}));
  BitVector c;
  // The words change owner, and the source is left without storage and with length 0, so the two
  // vectors never share them.
  c.move(a);
  EXPECT_EQ(a.words, nullptr);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(set_bits(c), (std::vector<int>{0, 69}));
  c.clear();
  EXPECT_EQ(c.count(), 0);
  c.clear_all();
}

TEST(BitVector, Prints) {
  BitVector v = bits(40, {0, 1, 33});
  // The heading holds the number of set bits. Bits 0 and 1 print as c0000000 and bit 33 as
  // 40000000 in the second word.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "marks"); }),
            "    3 marks\n    0 |  c0000000 40000000\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_bits(f, "on"); }), " on        0       1      33\n");
  BitVector only0 = bits(5, {0});
  EXPECT_EQ(captured([&](FILE* f) { only0.print_bits(f, "z"); }), " z        0\n");
  BitVector many(400);
  // Bits 0 to 11 and 350 are 13 in all: enough to break the list after ten numbers, and far enough
  // apart to fill a second row of words.
  many.set_range(0, 11);
  many.set(350);
  EXPECT_EQ(captured([&](FILE* f) { many.print_bits(f, "m"); }),
            " m        0       1       2       3       4       5       6       7       8       9\n"
            "      10      11     350\n");
  const std::string rows = captured([&](FILE* f) { many.print(f, "m"); });
  std::string zero_words;
  for (int k = 0; k < 9; ++k) zero_words += " 00000000";
  // Bits 0 to 400 take 13 words, printed ten to a row, and the row label is the number of its
  // first bit. Bit 350 is position 30 of the word that starts at 320, hence 00000002.
  EXPECT_EQ(rows, "    13 m\n    0 |  fff00000" + zero_words + "\n  320 |  00000002 00000000 00000000\n");
  BitVector empty;
  EXPECT_EQ(captured([&](FILE* f) { empty.print_bits(f, "e"); }), " e \n");
}

TEST(BitVector, LengthError) {
  EXPECT_EQ(raised([] { BitVector::length_error(3, 4); }), "Incompatible Length 3::4 in BitVector");
}
