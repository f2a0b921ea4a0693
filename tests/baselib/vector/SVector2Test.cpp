// SVector2 and SVector3: nested float tables: the nested linear combinations (b + x*a),
// threaded element operations on real teams, shapes and the nested prints.
#include "vector/SVector2.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/ArithmeticForms.h"
#include "vector/SVector3.h"
#include "support/VectorTestKit.h"

using namespace vector_test;

namespace {

using Rows = std::vector<std::vector<float>>;

// Pointers to the helper instances give the tests short names for building a table from nested
// lists and reading it back.
constexpr auto make = &nested_of<SVector2, float>;
constexpr auto rows = &rows_of<SVector2>;

using SVector2Teams = WorkerTeamTest;

}  // namespace

TEST(SVector2, TwosumIsBPlusXTimesA) {
  SVector2 r;
  // The second argument is b and the factor belongs to the first: 10 + 2*1 = 12.
  r.twosum(make({{1}}), make({{10}}), 2.0f);
  EXPECT_EQ(rows(r), (Rows{{12}}));
  // With two factors the second one scales b: 10*1 + 2*1 = 12 and 10*1 + 2*2 = 14.
  r.twosum(make({{1, 2}}), make({{1, 1}}), 2.0f, 10.0f);
  EXPECT_EQ(rows(r), (Rows{{12, 14}}));
  // The outer lengths agree, so the mismatch is found in the inner rows. The message gives the
  // length of b's row first.
  EXPECT_EQ(raised([&] {
              r.twosum(make({{1, 2}}), make({{1, 2, 3}}), 1.0f);
            }),
            "Length Error 3:2 in SVector::twosum");

  SVector3 a3, b3, r3;
  a3.push(make({{1, 2}}));
  b3.push(make({{1, 1}}));
  // The same rule one level deeper: 1 + 2*1 = 3 and 1 + 2*2 = 5.
  r3.twosum(a3, b3, 2.0f);
  EXPECT_EQ(rows(r3[1]), (Rows{{3, 5}}));
}

TEST_F(SVector2Teams, ThreadedElementOperationsEqualSerialOnes) {
  // Rows of different lengths with an empty one between them, so the threaded forms must cope with
  // a row that has no work.
  const SVector2 a = make({{1, -2, 3.5f, 4}, {}, {0.25f, 7}}),
                 b = make({{2, 2, 2, 2}, {}, {-1, 3}});
  for (int w : WorkerTeams::sizes) {
    ServiceThreadVector* team = WorkerTeams::of(w);
    SVector2 serial, threaded;
    serial.copy(a);
    threaded.copy(a, team);
    EXPECT_EQ(rows(threaded), rows(serial));
    // Both tables go through the same chain of operations, so one comparison at the end covers
    // them all.
    serial.add(b);
    threaded.add(b, team);
    serial.mulc(3.0f);
    threaded.mulc(3.0f, team);
    serial.negate();
    threaded.negate(team);
    serial.divc(0.5f);
    threaded.divc(0.5f, team);
    EXPECT_EQ(rows(threaded), rows(serial)) << w;
    SVector2 s, t;
    s.quot(a, b);
    t.quot(a, b, team);
    EXPECT_EQ(rows(t), rows(s)) << w;
  }
}

TEST(SVector2, ShapesAndPrints) {
  SVector2 v;
  v.Resize(2, 0);
  v.name = "t";  // after the array is made: Create leaves the name null
  v.resize_all(2, 3);
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v[2].length, 3);
  // The rows made by resize_all carry the name of the table.
  EXPECT_STREQ(v[1].name, "t");
  v.fill(1.5f);
  EXPECT_EQ(rows(v), (Rows{{1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}}));
  v.clear();
  EXPECT_EQ(v[1].length, 0);

  SVector3 cube;
  // The first size is the outer length and the second the length of each table inside.
  cube.resize_all(2, 4);
  EXPECT_EQ(cube.length, 2);
  EXPECT_EQ(cube[2].length, 4);

  const SVector2 p = make({{1, -1}, {}});
  // The empty second row still gets its heading, but no numbered line.
  EXPECT_EQ(captured([&](FILE* f) { p.print(f, "p", 4, 5); }),
            "p(2)\n        p[1]\n    1 |  1.00-1.00\n\n        p[2]\n");
  // In the compact form a single dot stands for the empty row.
  EXPECT_EQ(captured([&](FILE* f) { p.print_compact(f, "p", 4, 5); }), "p(2)\np[1] 1.00-1.00\n.\n");
  // Each float is written as its bit pattern; 1 and -1 differ only in the sign bit.
  EXPECT_EQ(captured([&](FILE* f) { p.print_hex(f, "h", 9, 5); }),
            "h(2)\nh[1] 3f800000h bf800000h\nh[2]\n");
  EXPECT_EQ(captured([&](FILE* f) { p.print_header(f, "x", ""); }),
            "x SVector2(2," + std::to_string(p.lim) + "," + pointer_text(p.elements) + ")");
  EXPECT_EQ(captured([&](FILE* f) { cube.print_header(f, "c", "\n"); }),
            "c SVector3(2," + std::to_string(cube.lim) + "," + pointer_text(cube.elements) + ")\n");
}
