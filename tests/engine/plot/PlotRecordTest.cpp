// The plot record of a frame: golden bytes in both byte orders and the read-back of its lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "plot/ContourPlot.h"
#include "problem/PDEData.h"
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
