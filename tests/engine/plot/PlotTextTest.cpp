// The header block of text exports and FORMAT-laid lines and headings.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "plot/ContourPlot.h"
#include "problem/PDEData.h"
#include "support/Raised.h"

namespace {

// What body writes to a temporary file.
std::string written(const std::function<void(FILE*)>& body) {
  // tmpfile opens in binary update mode, so line ends come back as written, and the file
  // disappears when closed.
  FILE* f = std::tmpfile();
  body(f);
  std::string out;
  // A stream open for update must be repositioned between writing and reading.
  std::rewind(f);
  // An int, so that EOF stays distinct from every byte value.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

struct TextFixture : ::testing::Test {
  PDEData problem;
  // Declared after problem because members are built in order and the plot's constructor reads the
  // problem.
  ContourPlot plot{6, &problem};
  TextLoc where{nullptr, 12, 5, 12, 9};
  void SetUp() override {
    problem.banner.assign_text("Varnoke 8.0");
    problem.script_file.assign_text("heat.pde");
    problem.title.assign_text("Heat flow");
    plot.expr_names.push_text("u");
    plot.expr_names.push_text("dx(u)");
  }
  std::string point(const char* format, std::initializer_list<double> values,
                    uint8_t exterior = 0) {
    DVector v(static_cast<int>(values.size()));
    int i = 0;
    // DVector counts from 1, hence the increment before the store.
    for (double x : values) v[++i] = x;
    BString fmt(format);
    return written([&](FILE* f) {
      // The fixed arguments are all different, so each number in a line shows its source: #p and
      // #Q give 7 and 8, #x and #y give 1 and 2, #d gives 0.5 and #t gives 2.25.
      plot.print_point(f, DPoint2{7, 8}, DPoint3{1, 2, 0}, v, fmt, 0.5, 2.25, where, exterior);
    });
  }
  std::string prototype(const char* format, uint8_t pairs = 0) {
    BString fmt(format);
    return written([&](FILE* f) { plot.print_prototype(f, fmt, where, pairs); });
  }
};

TEST_F(TextFixture, HeaderBlockByteForByte) {
  problem.time_dependent = 1;
  problem.current_time = 0.25;
  EXPECT_EQ(written([&](FILE* f) { plot.print_header(f, 0); }),
            "{\nVarnoke 8.0\nFile: heat.pde\nTitle: Heat flow\nOutput: u, \"dx(u)\"\n"
            " Time 0.25\n}\n");
  // The steps build on each other. time_dependent is still 1 here, yet the stage line takes the
  // place of the time line.
  problem.stage_count = 3;
  problem.stage = 2;
  plot.has_format = 1;
  plot.format.assign_text("#x#1");
  EXPECT_EQ(written([&](FILE* f) { plot.print_header(f, 0); }),
            "{\nVarnoke 8.0\nFile: heat.pde\nTitle: Heat flow\nOutput: u, \"dx(u)\"\n"
            " Stage 2\n<X> <u> \n}\n");
  // The stage settings also remain, and the mode line replaces them in turn.
  problem.current_mode = 4;
  plot.has_format = 0;
  EXPECT_EQ(written([&](FILE* f) { plot.print_header(f, 0); }),
            "{\nVarnoke 8.0\nFile: heat.pde\nTitle: Heat flow\nOutput: u, \"dx(u)\"\n"
            " Mode 4\n}\n");
  plot.noheader = 1;
  EXPECT_EQ(written([&](FILE* f) { plot.print_header(f, 0); }), "");
}

struct LineCase {
  const char* format;
  uint8_t exterior;
  const char* want;
};

TEST_F(TextFixture, DataLinesTable) {
  const LineCase cases[] = {
      {"#x#b#y#b#1", 0, "   1.0000000000\t   2.0000000000\t 3\n"},
      {"#p,#Q #d #t", 0, "   7.0000000000,   8.0000000000    0.5000000000    2.2500000000\n"},
      {"#R#I;", 0, " 3; 4.5; -1;\n"},
      {"#R[#I]#E|", 0, "[ 3][ 4.5][ -1]|\n"},
      {"a#,b#Nc", 0, "a,b\nc\n"},
      {"#?", 0, " 3?\n"},
      {"", 1, "{ exterior:  }\n"},
      {"#1#3", 1, "{ exterior:  3 -1 }\n"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(point(c.format, {3, 4.5, -1}, c.exterior), c.want) << c.format;
  }
}

TEST_F(TextFixture, ValueNumbersBeyondTheValuesAreRefused) {
  for (const char* format : {"#5", "#12", "#I"})
    EXPECT_EQ(raised([&] { point(format, {3, 4}); }), "category 100: Line 12 Col 5: Illegal Argument Index")
        << format;
}

TEST_F(TextFixture, PrototypeHeadingsWithAtPoints) {
  EXPECT_EQ(prototype("#x#b#y#b#1#2"), "<X> \t<Y> \t<u> <dx(u)> \n");
  EXPECT_EQ(prototype("#R#I"), "<u> <dx(u)> \n");
  plot.at_coords.push(DPoint3{1, 2, 0});
  plot.at_coords.push(DPoint3{0.5, 3, 0});
  // The names run fastest: both for the first point, then both for the second, four headings in
  // all.
  EXPECT_EQ(prototype("#t#R#I"), "<Time> <u(1,2)> <dx(u)(1,2)> <u(0.5,3)> <dx(u)(0.5,3)> \n");
  // Pairs: values 1 and 2 belong to the first name at the first point.
  EXPECT_EQ(prototype("#1#2#3", 1), "<u(1,2)> <u(1,2)> <dx(u)(1,2)> \n");
  // Two names at two points make four values, so 5 is the first number refused.
  EXPECT_EQ(raised([&] { prototype("#5"); }), "category 100: Line 12 Col 5: Illegal Argument Index");
}

}  // namespace
