// List sections of plot record files: layout, the count escape, round trips in both byte
// orders, and refusal of broken sections.
#include "draw/DrawList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/DrawWords.h"
#include "support/Raised.h"

namespace {

// The words are copied as they lie in memory, with no byte swapping, so a stream written swapped
// shows its bytes reversed here.
std::vector<uint32_t> stream_words(const BFile& out) {
  std::vector<uint32_t> words(size_t(out.memory_length()) / 4);
  memcpy(words.data(), out.memory_bytes(), words.size() * 4);
  return words;
}

// The length is passed in bytes, four for each word.
void open_words(BFile& in, const std::vector<uint32_t>& words) {
  in.open_memory(words.data(), int(words.size() * 4));
}

TEST(PlotRecordStream, EmptyListsAreThreeWords) {
  BFile out;
  out.create_memory(1024);
  DrawList empty;
  // A null list and an empty one give the same section: the start header 0x0001002A (op 42, one
  // operand), the id, and a 0 for DLend.
  DrawList::write_list(nullptr, out, 9);
  DrawList::write_list(&empty, out, 10);
  EXPECT_EQ(stream_words(out), (std::vector<uint32_t>{0x0001002A, 9, 0, 0x0001002A, 10, 0}));
}

TEST(PlotRecordStream, SectionLayoutAndTheCountEscape) {
  DrawList list;
  list.put_pen_color(5);
  // 70000 does not fit in the header's 16-bit count, which forces the escape form.
  list.put_header(DLdot, 70000);
  for (int i = 0; i < 70000; ++i) list.put_word(uint32_t(i));
  list.swap();
  BFile out;
  out.create_memory(400000);
  DrawList::write_list(&list, out, 4 * 2 + 1);
  const std::vector<uint32_t> w = stream_words(out);
  // Start header and id, pen colour with its operand, escaped header with its count, the 70000
  // operands, and DLend.
  ASSERT_EQ(w.size(), 2u + 2u + 2u + 70000u + 1u);
  EXPECT_EQ(w[0], 0x0001002Au);
  EXPECT_EQ(w[1], 9u);
  EXPECT_EQ(w[2], 0x00010003u);
  // The high half 0xFFFF marks the escape, the low half still names op 7, and the real count
  // follows in w[5].
  EXPECT_EQ(w[4], 0xFFFF0007u);
  EXPECT_EQ(w[5], 70000u);
  EXPECT_EQ(w[6 + 69999], 69999u);
  EXPECT_EQ(w.back(), 0u);
  BFile in;
  open_words(in, w);
  DrawList back;
  DrawList::read_list(&back, in, 9);
  back.swap();
  std::vector<uint32_t> expected = display_words(list);
  expected.push_back(0);  // the reader keeps the DLend word
  EXPECT_EQ(display_words(back), expected);
}

TEST(PlotRecordStream, RoundTripsInBothByteOrders) {
  for (bool swapped : {false, true}) {
    DrawList list;
    list.put_colors(3, 4);
    list.put_move(0.25f, 0.0f);
    list.put_print("label", 5);
    // Eight floats are two vertices of four values. They must come before the line list, whose
    // indices 1 and 2 the reader checks against them.
    list.put_header(DLglColorIndexedVerts, 8);
    for (int i = 0; i < 8; ++i) list.put_float(float(i));
    list.put_header(DLglVertIndexedLines, 2);
    list.put_words4(1, 2, 0, 0);  // padding words after the op read as DLend
    list.swap();
    BFile out;
    out.create_memory(4096);
    out.set_swap(swapped);
    DrawList::write_list(&list, out, 4);
    std::vector<uint32_t> w = stream_words(out);
    if (swapped) {
      // The bytes 00 01 00 2A are stored in reverse, so they read back as 0x2A000100.
      EXPECT_EQ(w[0], 0x2A000100u);
    }
    BFile in;
    open_words(in, w);
    in.set_swap(swapped);
    DrawList back;
    DrawList::read_list(&back, in, 4);
    // The reader fills the load list, while write_list and display_words work on the display list,
    // hence the swap.
    back.swap();
    BFile again;
    again.create_memory(4096);
    // Both lists are written again without swapping, so the streams can be compared word for word
    // whichever order was used above.
    DrawList::write_list(&back, again, 4);
    BFile plain;
    plain.create_memory(4096);
    DrawList::write_list(&list, plain, 4);
    EXPECT_EQ(stream_words(again), stream_words(plain)) << swapped;
    std::vector<uint32_t> expected = display_words(list);
    expected.resize(expected.size() - 1);  // the second padding word follows DLend
    EXPECT_EQ(display_words(back), expected) << swapped;
  }
}

TEST(PlotRecordStream, HeaderCheckTestsTheLowHalfOnly) {
  BFile in;
  // The start header claims two operands, but the count in its high half is ignored: one id word
  // is read, and the next op begins right after it.
  const std::vector<uint32_t> w = {0x0002002A, 3, 0x00010003, 7, 0};
  open_words(in, w);
  DrawList list;
  DrawList::read_list(&list, in, 3);
  list.swap();
  EXPECT_EQ(display_words(list), (std::vector<uint32_t>{0x00010003, 7, 0}));
}

TEST(PlotRecordStream, BrokenSectionsAreRefused) {
  // Start header and id are checked first, each with its own message. Everything after that gives
  // the same one: unknown ops, wrong counts, indices past the last vertex list (index 2 when four
  // words make one vertex), and data that runs out.
  const struct { std::vector<uint32_t> words; int id; bool list; const char* message; } cases[] = {
      {{0x0001002B, 8, 0}, 8, true, "Bad View Header : Op not DLstartplot"},
      {{0x0001002A, 9, 0}, 8, true, "Bad View Header : u != xid"},
      {{0x0001002A, 8, 0}, 8, false, "Bad Drawlist"},
      {{0x0001002A, 8, 0x00010035, 1, 0}, 8, true, "Bad Drawlist"},        // op 53
      {{0x0001002A, 8, 0x00030003, 1, 2, 3, 0}, 8, true, "Bad Drawlist"},  // pen colour, 3 words
      {{0x0001002A, 8, 0x00030030, 1, 2, 0}, 8, true, "Bad Drawlist"},     // line list of 2 words
      {{0x0001002A, 8, 0x00020034, 1, 1, 0}, 8, true, "Bad Drawlist"},     // no vertex list yet
      {{0x0001002A, 8, 0x00040032, 0, 0, 0, 1, 0x00020034, 1, 2, 0}, 8, true, "Bad Drawlist"},
      {{0x0001002A, 8, 0x00010003}, 8, true, "Bad Drawlist"},              // ends inside an op
      {{0x0001002A, 8, 0xFFFF0007, 0x7FFFFFFF, 1}, 8, true, "Bad Drawlist"},
      {{0x0001002A, 8, 0x00010003, 7}, 8, true, "Bad Drawlist"},           // no DLend
      {{0x0001002A}, 8, true, "Bad Drawlist"},
  };
  for (const auto& c : cases) {
    BFile in;
    open_words(in, c.words);
    DrawList list;
    // Something is already loaded, so the checks can tell whether a refused read takes back only
    // what it added.
    list.put_pen_color(2);
    EXPECT_EQ(raised([&] { DrawList::read_list(c.list ? &list : nullptr, in, c.id); }),
              c.message)
        << c.words.size();
    // A refused section leaves the load list as it was.
    EXPECT_EQ(load_words(list), (std::vector<uint32_t>{0x00010003, 2})) << c.words.size();
  }
  {
    // The same when the refused section had opened a new block.
    DrawList list;
    // This nearly fills the first block, so the six words of the next op go to a second block
    // before op 53 is refused.
    for (int i = 0; i < 32766; ++i) list.put_word(1);
    BFile in;
    open_words(in, {0x0001002A, 8, 0x00050007, 1, 2, 3, 4, 5, 0x00010035, 0});
    EXPECT_EQ(raised([&] { DrawList::read_list(&list, in, 8); }), "Bad Drawlist");
    EXPECT_EQ(list.load_block_count(), 1);
    EXPECT_EQ(load_words(list), std::vector<uint32_t>(32766, 1));
    // The write position must be restored as well: the next word follows directly after the old
    // contents.
    list.put_word(9);
    EXPECT_EQ(load_words(list).back(), 9u);
  }
  {
    DrawList list;
    BFile in;
    open_words(in, {0x0001002A, 8, 0x00010003, 1, 0x00010035, 0});
    // A list that had no blocks must return to having none, not keep an empty one.
    EXPECT_EQ(raised([&] { DrawList::read_list(&list, in, 8); }), "Bad Drawlist");
    EXPECT_EQ(list.load_block_count(), 0);
    EXPECT_EQ(list.load_head(), nullptr);
  }
  // Indices within the last vertex list pass.
  BFile in;
  open_words(in, {0x0001002A, 8, 0x00080032, 0, 0, 0, 1, 0, 0, 0, 1, 0x00020034, 1, 2, 0});
  DrawList list;
  // An empty string means that nothing was raised.
  EXPECT_EQ(raised([&] { DrawList::read_list(&list, in, 8); }), "");
}

TEST(PlotRecordStream, WritingAnUnknownOpIsAnInternalError) {
  DrawList list;
  // Op 53 is also refused by the reader. The writer checks ops itself, so such a list never
  // becomes a complete section.
  list.put_header(53, 0);
  list.swap();
  BFile out;
  out.create_memory(64);
  EXPECT_EQ(raised([&] { DrawList::write_list(&list, out, 0); }),
            "Error: Illegal Drawlist OP\n");
}

}  // namespace
