// Display lists: block chains, header encoding, operation packing, swap and merge, reading,
// the allocation tally and the debug dump.
#include "draw/DrawList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ThreadTable.h"
#include "support/DrawWords.h"
#include "support/PrintCapture.h"

namespace {

TEST(DrawList, WordsFillBlocksOf32768) {
  // Baseline of the tally; the inner scope destroys the list before the last check, which shows
  // that both blocks were given back.
  const int64_t before = find_thread_record(-1)->bytes_in_use;
  {
    DrawList list;
    // Exactly one block's worth: the block is full, but a second one is opened by the next word
    // and not in advance.
    for (int i = 0; i < 32768; ++i) list.put_word(uint32_t(i));
    EXPECT_EQ(list.load_block_count(), 1);
    EXPECT_TRUE(list.load_head()->full());
    list.put_word(7);
    EXPECT_EQ(list.load_block_count(), 2);
    EXPECT_EQ(list.load_head()->next->write_count, 1);
    EXPECT_EQ(list.load_head()->next->prior, list.load_head());
    // Whole blocks are charged, however few words they hold; the second holds one.
    EXPECT_EQ(find_thread_record(-1)->bytes_in_use - before, int64_t(2 * sizeof(DrawBlock)));
    // swap() hands the load chain over to the display side and leaves the load side empty. Reading
    // works on the display chain, from its start after rewind_display().
    list.swap();
    EXPECT_EQ(list.display_block_count(), 2);
    EXPECT_EQ(list.load_block_count(), 0);
    list.rewind_display();
    for (int i = 0; i < 32768; ++i) ASSERT_EQ(list.get_word(), uint32_t(i));
    EXPECT_EQ(list.get_word(), 7u);
    // Reading past the last word gives 0 and does not fail.
    EXPECT_EQ(list.get_word(), 0u);
  }
  EXPECT_EQ(find_thread_record(-1)->bytes_in_use, before);
}

TEST(DrawList, SmallPolygonsAndReusedBlocksGiveTheSameWords) {
  // Polygons of 1 to 5 points: the short ones go the inline way, the fifth the general one;
  // the words are the header and the points either way.
  std::vector<uint32_t> want;
  // Coordinates are stored as the raw bits of a float, so copying the bits lets the lists be
  // compared exactly as integers.
  auto bits = [](float v) {
    uint32_t w;
    memcpy(&w, &v, 4);
    return w;
  };
  // The second round also runs after the first round's list has been freed, so blocks with
  // ordinary contents can come back as well.
  for (int round = 0; round < 2; ++round) {
    {
      // A full list freed first: its blocks are reused and must come back empty.
      DrawList old;
      // Three full blocks of a striking pattern: a stale word or a leftover write count in a
      // reused block would show up in the comparison.
      for (int i = 0; i < 3 * 32768; ++i) old.put_word(0xDEADBEEF);
      old.swap();
    }
    DrawList list;
    want.clear();
    // Five words short of a block's end: the second polygon no longer fits and crosses over.
    for (int i = 0; i < 32768 - 5; ++i) list.put_word(uint32_t(i));
    for (int i = 0; i < 32768 - 5; ++i) want.push_back(uint32_t(i));
    for (int n = 1; n <= 5; ++n) {
      SPointVector points;
      for (int k = 1; k <= n; ++k) points.push(SPoint{float(k), float(-n)});
      list.put_poly(DLpolyfill, points);
      // A header holds the operation in its low 16 bits and the number of words that follow in its
      // high 16. Three points give 6 words, so 0x00060000 is added to the operation.
      want.push_back(uint32_t(DLpolyfill) | uint32_t(2 * n) << 16);
      for (int k = 1; k <= n; ++k) {
        want.push_back(bits(float(k)));
        want.push_back(bits(float(-n)));
      }
    }
    EXPECT_EQ(load_words(list), want) << round;
    // The polygons take 3 + 5 + 7 + 9 + 11 = 35 words; with the 32763 before them that makes
    // 32798, 30 more than one block holds.
    EXPECT_EQ(list.load_block_count(), 2);
  }
}

TEST(DrawList, HeadersUseTheEscapeFrom65535) {
  // A count of up to 65534 fits the header's high half. 0xFFFF there means that the count is in
  // the next word, so 65535 itself must take the long form.
  const struct { uint32_t count; std::vector<uint32_t> words; } cases[] = {
      {0, {0x0000000Bu}},
      {65534, {0xFFFE000Bu}},
      {65535, {0xFFFF000Bu, 65535}},
      {70000, {0xFFFF000Bu, 70000}},
  };
  for (const auto& c : cases) {
    DrawList list;
    list.put_header(DLdraw, c.count);
    EXPECT_EQ(load_words(list), c.words) << c.count;
    list.swap();
    list.rewind_display();
    // Preset to a value no case uses, so that a count of 0 must really be written by get_op.
    uint32_t count = 1;
    EXPECT_EQ(list.get_op(count), DLdraw);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(list.get_op(count), DLend);
  }
  // A list that was never written reads as ended without any swap or rewind, and is_empty accepts
  // a null pointer too.
  DrawList empty;
  uint32_t count = 5;
  EXPECT_EQ(empty.get_op(count), DLend);
  EXPECT_TRUE(DrawList::is_empty(&empty));
  EXPECT_TRUE(DrawList::is_empty(nullptr));
}

TEST(DrawList, LongPolylinesAreCut) {
  SPointVector points;
  for (int i = 1; i <= 40000; ++i) points.push(SPoint{float(i), float(-i)});
  DrawList list;
  list.put_poly(DLpoly, points);
  list.swap();
  list.rewind_display();
  int next = 1;
  // A piece of 16383 points takes 32766 words, or 32767 with its header, which stays within one
  // block and below the long header form. Two such pieces leave 40000 - 32766 = 7234 points.
  for (int expected : {16383, 16383, 7234}) {
    uint32_t count;
    ASSERT_EQ(list.get_op(count), DLpoly);
    ASSERT_EQ(count, uint32_t(2 * expected));
    SPointVector read;
    // get_points takes the number of words, two per point, unlike get_triples and get_quads, which
    // take the number of records.
    list.get_points(read, int(count));
    ASSERT_EQ(read.length, expected);
    EXPECT_EQ(read[1].x, float(next));  // the cut point is not repeated
    EXPECT_EQ(read[expected].y, float(-(next + expected - 1)));
    next += expected;
  }
  uint32_t count;
  EXPECT_EQ(list.get_op(count), DLend);
}

TEST(DrawList, PrintPacksTextWithItsTerminator) {
  // Four characters go in a word and the terminator is counted: "abc" fills one word, "abcd" needs
  // five bytes and so two. Longer text is cut to 255 characters, which with the terminator fill 64
  // words.
  const struct { std::string text; uint32_t words; std::string back; } cases[] = {
      {"abc", 1, "abc"},
      {"abcd", 2, "abcd"},
      {std::string(300, 'x'), 64, std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    DrawList list;
    list.put_print(c.text.c_str(), int(c.text.size()));
    list.swap();
    list.rewind_display();
    uint32_t count;
    ASSERT_EQ(list.get_op(count), DLprint);
    EXPECT_EQ(count, c.words) << c.text.size();
    BString text;
    list.get_text(text, int(count));
    EXPECT_EQ(std::string(text.c_str()), c.back);
    EXPECT_EQ(text.length(), int(c.back.size()));
  }
  DrawList list;
  // Empty and null texts write not even a header, so no block is allocated, although the null one
  // claims a length of 3.
  list.put_print("", 0);
  list.put_print(nullptr, 3);
  EXPECT_EQ(list.load_block_count(), 0);
}

TEST(DrawList, OperationWords) {
  DrawList list;
  list.put_colors(0x12, 0x34);
  // Only the low 16 bits of the width are kept: 0x12345 is stored as 0x2345.
  list.put_pen_width(0x12345);
  list.put_font(2, 3, 90, 12);
  list.put_font(1, 0, 0, 20);
  // The second argument goes above bit 16, where 1 gives 0x10005; 0x100 is out of its range and
  // leaves just the 5.
  list.put_text_color(5, 0x100);
  list.put_text_color(5, 1);
  list.put_setplotmap(1, 0, 0, 3e38f, -3e38f);
  list.put_flood(0x10007, 0.5f, 0.25f);
  const std::vector<uint32_t> words = load_words(list);
  const std::vector<uint32_t> head = {0x00010005u, 0x00120034u, 0x00010001u, 0x2345u,
                                      0x00010027u, 0x0260B000u | 90u, 0x00010027u,
                                      0x01140000u, 0x00010029u, 5u, 0x00010029u, 0x10005u,
                                      0x0005002Bu, 9u};
  // Must stop the test if the list is short, since the next line would otherwise step past the end
  // of the words.
  ASSERT_GE(words.size(), head.size());
  EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + head.size()), head);
  list.swap();
  list.rewind_display();
  // Skips the six operations already compared, using each count to land on the next header.
  for (int i = 0; i < 6; ++i) {
    uint32_t count;
    list.get_op(count);
    for (uint32_t k = 0; k < count; ++k) list.get_word();
  }
  uint32_t count;
  ASSERT_EQ(list.get_op(count), DLsetplotmap);
  list.get_word();
  list.get_word();
  list.get_word();
  // The three words before were the integers; the two limits follow, held to 1e37 in size, so 3e38
  // does not come back as given.
  EXPECT_EQ(list.get_float(), 1e37f);
  EXPECT_EQ(list.get_float(), -1e37f);
  ASSERT_EQ(list.get_op(count), DLflood);
  EXPECT_EQ(list.get_word(), 7u);
}

TEST(DrawList, RecordVectorsRoundTrip) {
  SPoint3Vector triples;
  triples.push(SPoint3{1.5f, -2, 3});
  triples.push(SPoint3{4, 5, 6.25f});
  LPoint3Vector ints;
  ints.push(LPoint3{1, -2, 3});
  SPoint4Vector quads;
  quads.push(SPoint4{1, 2, 3, 14});
  DrawList list;
  // These calls write bare words without a header, so the reader must know the order and the
  // number of records and ask for them in the same sequence.
  list.put_triples(triples);
  list.put_triples_int(ints);
  list.put_quads(quads);
  list.put_words4(7, 8, 9, -1);
  list.put_words3(-5, 6, 0);
  list.swap();
  list.rewind_display();
  SPoint3Vector t;
  list.get_triples(t, 2);
  ASSERT_EQ(t.length, 2);
  EXPECT_EQ(t[1].x, 1.5f);
  EXPECT_EQ(t[2].z, 6.25f);
  LPoint3Vector l;
  list.get_triples_int(l, 1);
  EXPECT_EQ(l[1].y, -2);
  SPoint4Vector q;
  list.get_quads(q, 1);
  EXPECT_EQ(q[1].w, 14.0f);
  const LPoint4 w = list.get_words4();
  EXPECT_EQ(w.x, 7);
  EXPECT_EQ(w.w, -1);
  // The last three words as index pairs: one whole pair, the third word left.
  LPointVector pairs;
  list.get_pairs_int(pairs, 1);
  ASSERT_EQ(pairs.length, 1);
  EXPECT_EQ(pairs[1].x, -5);
  EXPECT_EQ(pairs[1].y, 6);
  // The first 0 is the third stored word; the second comes from reading past the end.
  EXPECT_EQ(list.get_word(), 0u);
  EXPECT_EQ(list.get_word(), 0u);
}

TEST(DrawList, MergeCopiesEveryWord) {
  DrawList list;
  list.put_move(0.0f, 0.0f);
  list.swap();
  list.put_draw(0.0f, 1.0f);
  list.put_line(0, 0, 0, 0);
  // Both chains are recorded before the merge, because it empties the load side.
  const std::vector<uint32_t> loaded = load_words(list);
  std::vector<uint32_t> expected = display_words(list);
  expected.insert(expected.end(), loaded.begin(), loaded.end());
  list.rewind_display();
  // A move header: operation 9 with two words. Reading it leaves the read position inside the
  // display chain when the merge begins.
  EXPECT_EQ(list.get_word(), 0x00020009u);
  list.merge();
  EXPECT_EQ(display_words(list), expected);
  EXPECT_EQ(list.load_block_count(), 0);
  const std::vector<uint32_t> before = display_words(list);
  list.merge();  // no load chain: nothing changes
  EXPECT_EQ(display_words(list), before);
}

TEST(DrawList, MergeCrossesBlocks) {
  DrawList list;
  // Leaves 8 words free in the first block, so the 40000 merged words cannot line up with block
  // limits. The total of 72760 needs three blocks, and the first merged word must sit at index
  // 32760.
  for (int i = 0; i < 32760; ++i) list.put_word(1);
  list.swap();
  for (int i = 0; i < 40000; ++i) list.put_word(uint32_t(i));
  list.merge();
  EXPECT_EQ(list.display_block_count(), 3);
  const std::vector<uint32_t> words = display_words(list);
  ASSERT_EQ(words.size(), 72760u);
  EXPECT_EQ(words[32760], 0u);
  EXPECT_EQ(words.back(), 39999u);
}

TEST(DrawList, WriteDumpsTheOperations) {
  DrawList list;
  list.put_pen_color(3);
  // 60 is no known operation: the dump must report it and still reach the end of the list.
  list.put_header(60, 1);
  list.put_word(0);
  list.swap();
  const std::string text = captured([&](FILE* f) { list.write(f, "Data"); });
  const auto at = text.find("1 Buffers):\n");
  ASSERT_NE(at, std::string::npos) << text;
  // Comparison starts after the line with DBLOCK, so what that line says about the block is left
  // open.
  const std::string tail = text.substr(text.find('\n', text.find("DBLOCK")) + 1);
  EXPECT_EQ(tail, "3 DLpencolorop(1) 3 \n60 Illegal Drawlist OP 60\nDLend\nEnd Drawlist\n");
}

}  // namespace
