// The plot record of a frame: golden bytes in both byte orders and the read-back of its lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "plot/ContourPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "text/BFile.h"

namespace {

// The bytes of 16- and 32-bit words in the stream's order.
void put16(std::vector<uint8_t>& b, uint16_t v, bool swap) {
  uint8_t lo = v & 0xFF, hi = v >> 8;
  if (swap) std::swap(lo, hi);
  b.push_back(lo);
  b.push_back(hi);
}
void put32(std::vector<uint8_t>& b, uint32_t v, bool swap) {
  uint8_t w[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  if (swap) {
    std::swap(w[0], w[3]);
    std::swap(w[1], w[2]);
  }
  b.insert(b.end(), w, w + 4);
}

struct RecordCase {
  bool swap;
  uint8_t eigen;
  const char* title;  // as recorded
};

TEST(PlotRecord, GoldenBytesPlainAndSwappedWithEigenTitle) {
  const RecordCase cases[] = {{false, 0, "Temp"}, {true, 0, "Temp"}, {false, 1, "Temp #2"}};
  for (const RecordCase& c : cases) {
    PDEData problem;
    problem.eigenvalue_problem = c.eigen;
    BFile out;
    out.create_memory(4096);
    out.set_swap(c.swap);
    problem.plot_stream = &out;
    ContourPlot plot(6, &problem);
    plot.titles.push_text("Temp");
    plot.record_id = 0x10002;  // only the low 16 bits are recorded
    plot.plot_index = 5;
    plot.mode = c.eigen ? 2 : 0;
    plot.sequence = 3;
    plot.write_pgx();

    std::vector<uint8_t> want;
    put16(want, 2, c.swap);
    put16(want, 5, c.swap);
    put16(want, plot.mode, c.swap);
    put16(want, 3, c.swap);
    put16(want, static_cast<uint16_t>(strlen(c.title)), c.swap);
    want.insert(want.end(), c.title, c.title + strlen(c.title));
    put16(want, 1, c.swap);
    put16(want, 6, c.swap);
    // The four empty lists: start word, id 4n+k with n the record number, end word.
    for (uint32_t k = 0; k < 4; ++k) {
      put32(want, DrawList::start_plot_word, c.swap);
      put32(want, 4 * 0x10002 + k, c.swap);
      put32(want, 0, c.swap);
    }
    ASSERT_EQ(out.memory_length(), static_cast<int>(want.size())) << c.title << c.swap;
    EXPECT_EQ(std::vector<uint8_t>(out.memory_bytes(), out.memory_bytes() + want.size()), want)
        << c.title << c.swap;

    // The drawing reader takes the lists back after the identity words.
    BFile in;
    in.open_memory(out.memory_bytes(), out.memory_length());
    in.set_swap(c.swap);
    EXPECT_EQ(in.read_ushort(), 2);
    EXPECT_EQ(in.read_ushort(), 5);
    EXPECT_EQ(in.read_ushort(), plot.mode);
    EXPECT_EQ(in.read_ushort(), 3);
    BString title;
    in.read_string(title);
    EXPECT_STREQ(title.c_str(), c.title);
    EXPECT_EQ(in.read_ushort(), 1);
    EXPECT_EQ(in.read_ushort(), 6);
    for (int k = 0; k < 4; ++k) {
      DrawList list;
      DrawList::read_list(&list, in, 4 * 0x10002 + k);
    }
  }
}

}  // namespace

namespace {

// A problem with two contour plots whose data lists hold n1 and n2 pen-colour operations
// (two words each), a plot record stream in memory of `room` bytes.
struct GroupFixture {
  PDEData problem;
  BFile out;
  ContourPlot* plots[3] = {nullptr, nullptr, nullptr};
  GroupFixture(int n1, int n2, int room) {
    make_plot_lists(&problem);
    out.create_memory(room);
    problem.plot_stream = &out;
    const int counts[3] = {0, n1, n2};
    for (int k = 1; k <= 2; ++k) {
      plots[k] = new ContourPlot(6, &problem);
      plots[k]->plot_index = static_cast<int16_t>(Plot::push(*problem.plot_list, plots[k]));
      plots[k]->record_id = k;
      DrawList& list = *plots[k]->drawing.page->data_list;
      for (int i = 0; i < counts[k]; ++i) list.put_pen_color(i & 0xFF);
      list.swap();
    }
  }
  static LVector both() {
    LVector list;
    list.push(1);
    list.push(2);
    return list;
  }
};

}  // namespace

TEST(PlotRecord, AGroupIsItsHeaderItsRecordsAndTheEndWordInOnePiece) {
  // The second plot's list spans several blocks, so the group exceeds any small guess.
  GroupFixture g(3, 70000, 1 << 21);
  Plot::write_group(g.problem, GroupFixture::both(), 2);
  // The same bytes written piece by piece.
  PDEData& p = g.problem;
  BFile want;
  want.create_memory(1 << 21);
  p.plot_stream = &want;
  p.put_group(2);
  g.plots[1]->write_pgx();
  g.plots[2]->write_pgx();
  want.write_ushort(0);
  p.plot_stream = &g.out;
  ASSERT_EQ(g.out.memory_length(), want.memory_length());
  EXPECT_GT(want.memory_length(), 70000 * 8);
  EXPECT_EQ(std::memcmp(g.out.memory_bytes(), want.memory_bytes(), want.memory_length()), 0);
}

TEST(PlotRecord, AGroupThatFailsLeavesTheFileAsItWas) {
  GroupFixture g(3, 3, 1 << 16);
  g.out.write_ushort(77);  // what the file held before
  // An operation the stream refuses, in the second plot's list.
  DrawList& list = *g.plots[2]->drawing.page->data_list;
  list.put_header(60, 0);
  list.swap();
  EXPECT_EQ(raised([&] { Plot::write_group(g.problem, GroupFixture::both(), 2); }),
            "Error: Illegal Drawlist OP\n");
  EXPECT_EQ(g.out.memory_length(), 2);
  EXPECT_EQ(g.problem.plot_stream, &g.out);
}
