// Tests of the selector loads of the master matrix: one table of (selector, inputs) against
// the entries they touch and the boundary coupling mark, loads from many threads against the
// serial sum, the right-side loads and combinations, and the refused selectors.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "support/FnThread.h"
#include "support/DebugCapture.h"
#include "support/MasterSystems.h"
#include "support/Raised.h"

namespace {

using Entries = std::map<std::pair<int, int>, double>;

// Rows 1..7: variable 1 interior at coefficients 1 and 2, variable 2 interior at coefficient
// 1 (unmapped elsewhere), variable 1 boundary at coefficients 3 and 4, the global (variable
// 3) and the constraint (variable 4).
void layout(MasterMatrix& m) {
  // The order of this list fixes the row numbers that the expected tables spell out, so an entry
  // may only be added or moved together with those tables. Variable 2 has a row at coefficient 1
  // alone, which gives the tests a target for loads that must be dropped.
  master_systems::map_rows(m, 2, 4, 1, 1,
                           {{'I', 1, 1}, {'I', 1, 2}, {'I', 2, 1}, {'B', 1, 3}, {'B', 1, 4},
                            {'G', 3, 1}, {'K', 4, 1}});
}

// The stored non-zero entries of Tmx.
Entries entries(const MasterMatrix& m) {
  Entries out;
  for (int r = 1; r <= m.nT; ++r) {
    const LDVector& row = m.Tmx.row(r);
    // Rows and their entries count from 1. A stored zero is skipped, so it compares equal to an
    // entry that was not stored.
    for (int p = 1; p <= row.length; ++p)
      if (row.values[p] != 0) out[{r, row.keys[p]}] = row.values[p];
  }
  return out;
}

LVector list(std::initializer_list<int> values) {
  LVector L;
  for (int v : values) L.push(v);
  return L;
}

DVector vector_of(std::initializer_list<double> values) {
  DVector x;
  for (double v : values) x.push(v);
  return x;
}

// The 4 x 4 element matrix E(i, j) = 10 i + j over coefficients 1..4.
DMatrix element() {
  // The digits of a value name its local row and column, so a misplaced entry shows its origin: 32
  // is local row 3, column 2, which for variable 1 belongs in master row 4, column 2.
  DMatrix E(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) E(i, j) = 10 * i + j;
  return E;
}

// One load and its whole effect: expected holds all non-zero entries afterwards, so a stray write
// fails as surely as a missing one.
struct LoadCase {
  const char* name;
  std::function<void(MasterMatrix&)> load;
  Entries expected;
  bool bi_coupled;
};

// The first letter of a matrix selector picks the rows that take part. With II the boundary
// coefficients 3 and 4 load no row, yet they do fill columns 4 and 5: E(1, 3) = 13 lands at (1,
// 4).
TEST(MasterMatrixLoads, SelectorTable) {
  const LVector all = list({1, 2, 3, 4});
  const DMatrix E = element();
  const LoadCase cases[] = {
      {"II reaches boundary columns",
       [&](MasterMatrix& m) { m.load_submatrix("II", all, E, 1, 1); },
       {{{1, 1}, 11}, {{1, 2}, 12}, {{1, 4}, 13}, {{1, 5}, 14},
        {{2, 1}, 21}, {{2, 2}, 22}, {{2, 4}, 23}, {{2, 5}, 24}},
       false},
      {"BM- subtracts the boundary rows and marks their interior columns",
       [&](MasterMatrix& m) { m.load_submatrix("BM-", all, E, 1, 1); },
       {{{4, 1}, -31}, {{4, 2}, -32}, {{4, 4}, -33}, {{4, 5}, -34},
        {{5, 1}, -41}, {{5, 2}, -42}, {{5, 4}, -43}, {{5, 5}, -44}},
       true},
      {"a boundary row into an unmapped column marks the coupling",
       [&](MasterMatrix& m) { m.load_submatrix("B", all, E, 1, 2); },
       {{{4, 3}, 31}, {{5, 3}, 41}},
       true},
      {"IM into the columns of another variable",
       [&](MasterMatrix& m) { m.load_submatrix("IM", all, E, 2, 1); },
       {{{3, 1}, 11}, {{3, 2}, 12}, {{3, 4}, 13}, {{3, 5}, 14}},
       false},
      {"mixed rows and columns, sign from the third character",
       [&](MasterMatrix& m) {
         // Rows and columns have separate coefficient lists here, so F is 2 x 1. Coefficients 2
         // and 3 are master rows 2 and 4; the second is a boundary row written into interior
         // column 1, which raises the mark.
         DMatrix F(2, 1);
         F(1, 1) = 5;
         F(2, 1) = 7;
         m.mixed_load_submatrix("M-+", list({2, 3}), list({1}), F, 1, 1);
       },
       {{{2, 1}, 5}, {{4, 1}, 7}},
       true},
      {"IG couples interior rows to the global",
       [&](MasterMatrix& m) { m.load_subvector("IG", all, vector_of({1, 2, 3, 4}), 1, 1); },
       {{{1, 6}, 1}, {{2, 6}, 2}},
       false},
      {"MK- couples every mapped row to the constraint",
       [&](MasterMatrix& m) { m.load_subvector("MK-", all, vector_of({1, 2, 3, 4}), 1, 1); },
       {{{1, 7}, -1}, {{2, 7}, -2}, {{4, 7}, -3}, {{5, 7}, -4}},
       false},
      {"GM is a global row",
       [&](MasterMatrix& m) { m.load_subvector("GM", all, vector_of({1, 0, 3, 4}), 1, 1); },
       {{{6, 1}, 1}, {{6, 4}, 3}, {{6, 5}, 4}},
       false},
      {"KM is a constraint row with its transpose in interior rows",
       [&](MasterMatrix& m) { m.load_subvector("KM", all, vector_of({1, 2, 3, 0}), 1, 1); },
       {{{7, 1}, 1}, {{7, 2}, 2}, {{7, 4}, 3}, {{1, 7}, 1}, {{2, 7}, 2}},
       false},
      {"row form IB keeps boundary columns only",
       [&](MasterMatrix& m) { m.load_subvector("IB", 1, all, vector_of({1, 2, 3, 4}), 1, 1); },
       {{{1, 4}, 3}, {{1, 5}, 4}},
       false},
      {"row form BM marks its interior columns",
       [&](MasterMatrix& m) { m.load_subvector("BM", 3, all, vector_of({1, 2, 3, 4}), 1, 1); },
       {{{4, 1}, 1}, {{4, 2}, 2}, {{4, 4}, 3}, {{4, 5}, 4}},
       true},
      {"element GG, GM, MG and II",
       [&](MasterMatrix& m) {
         m.load_element("GG", 1, 1, 1, 2.5);
         // In GM the coefficient names the column, so coefficient 4 gives (6, 5); in MG it names
         // the row, so coefficient 2 gives (2, 6).
         m.load_element("GM", 4, 1, 1, 3.0);
         m.load_element("MG", 2, 1, 1, 4.0);
         // Coefficient 1 is row 1 for variable 1 and column 3 for variable 2, hence -6 at (1, 3).
         // The zero load that follows must leave it unchanged.
         m.load_element("II-", 1, 1, 2, 6.0);
         m.load_element("II", 1, 1, 2, 0.0);
       },
       {{{6, 6}, 2.5}, {{6, 5}, 3}, {{2, 6}, 4}, {{1, 3}, -6}},
       false},
      {"element BI marks the coupling",
       [&](MasterMatrix& m) { m.load_element("BI", 3, 1, 1, 1.0); },
       {{{4, 4}, 1}},
       false},
  };
  for (const LoadCase& c : cases) {
    // Loads add to what is stored, so each case needs a fresh matrix.
    MasterMatrix m;
    layout(m);
    c.load(m);
    Entries got = entries(m);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(m.bi_coupled != 0, c.bi_coupled) << c.name;
  }
}

TEST(MasterMatrixLoads, LoadsFromEightThreadsEqualTheSerialSum) {
  // A chain of 2000 coefficients, variable 1 interior on the first 1500, boundary on the rest,
  // and one constraint; every thread loads the 2 x 2 element of each link it owns, in its
  // own order, through the locked load or through add_submatrix with only the row stripes
  // (the group flush), beside locked constraint loads that also write interior rows (their
  // transposed column). The integer values sum exactly, so any lost update shows.
  constexpr int n = 2000, threads = 8;
  auto build = [&](MasterMatrix& m) {
    std::vector<master_systems::Row> rows;
    for (int c = 1; c <= 1500; ++c) rows.push_back({'I', 1, c});
    for (int c = 1501; c <= n; ++c) rows.push_back({'B', 1, c});
    rows.push_back({'K', 2, 1});
    master_systems::map_rows(m, 1, n, 0, 1, rows);
  };
  auto link = [](MasterMatrix& m, int c, bool stripes_only) {
    // Neighbouring links overlap in one coefficient, and their sum is what a lost update would
    // spoil: the diagonal of row 2 takes 2 from link 1 and 3 from link 2, giving 5.
    DMatrix E(2, 2);
    E(1, 1) = E(2, 2) = c % 7 + 1;
    E(1, 2) = E(2, 1) = -(c % 5) - 1;
    LVector L;
    L.push(c);
    L.push(c + 1);
    if (stripes_only)
      m.add_submatrix("MM", L, E, 1, 1);
    else
      m.load_submatrix("MM", L, E, 1, 1);
    DVector x(2);
    x[1] = c % 3;
    x[2] = 1;
    m.load_rhs("M+", L, x, 1);
    // On these links x is (0, 1), so only coefficient c + 1 couples to the constraint.
    if (c % 3 == 0) m.load_subvector("KM", L, x, 1, 1);
  };
  for (const bool stripes_only : {false, true}) {
    MasterMatrix serial, parallel;
    build(serial);
    build(parallel);
    for (int c = 1; c < n; ++c) link(serial, c, stripes_only);
    std::vector<std::unique_ptr<FnThread>> team;
    // The threads start after this loop has ended, so each one keeps its own copy of t.
    for (int t = 0; t < threads; ++t)
      team.push_back(std::make_unique<FnThread>([&, t] {
        // The strides split links 1 to 1999 without overlap: thread 0 takes 1999, 1991 down to 7,
        // thread 7 takes 1992 down to 8. Links c and c + 1 thus belong to different threads that
        // write the same row, and the descending order differs from the serial one.
        for (int c = n - 1 - t; c >= 1; c -= threads) link(parallel, c, stripes_only);
      }));
    for (auto& th : team) ASSERT_EQ(th->start(), 0);
    // The comparisons below read the matrix without a lock, so every thread must have ended first.
    for (auto& th : team) th->wait();
    EXPECT_EQ(entries(parallel), entries(serial)) << stripes_only;
    for (int r = 1; r <= n; ++r) EXPECT_EQ(parallel.RHS[r], serial.RHS[r]) << r;
    // Link 1500 joins the last interior coefficient to the first boundary one; its entry at row
    // 1501, column 1500 raises the mark.
    EXPECT_EQ(parallel.bi_coupled, 1);
  }
}

TEST(MasterMatrixLoads, RightSideForms) {
  MasterMatrix m;
  layout(m);
  const LVector all = list({1, 2, 3, 4});
  m.load_rhs("I+", all, vector_of({1, 2, 3, 4}), 1);
  m.load_rhs("B-", all, vector_of({1, 2, 3, 4}), 1);
  m.load_rhs("G-", 1, 0, 5.0);
  m.load_rhs("K-", 1, 0, 2.0);
  m.load_rhs("K+", 1, 0, 3.0);
  m.load_rhs("I+", 2, 1, 1.5);
  m.load_rhs("I+", 2, 2, 9.0);  // unmapped: dropped
  // Each load touches only its selector's rows: I+ fills rows 1 and 2, B- rows 4 and 5. Row 3 is
  // variable 2 at coefficient 1, and the constraint row sums to -2 + 3 = 1.
  const double expected[] = {1, 2, 1.5, -3, -4, -5, 1};
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(m.RHS[r], expected[r - 1]) << r;
  EXPECT_EQ(m.rhs_value(1, 3), -3.0);
  EXPECT_EQ(m.rhs_value(2, 2), 0.0);
  // Without a value the call sets the row to zero instead of adding to it.
  m.load_rhs("B", 1, 4);
  m.load_rhs("K", 1, 0);
  EXPECT_EQ(m.RHS[5], 0.0);
  EXPECT_EQ(m.RHS[7], 0.0);
  // Row 2 is folded into row 1 with weight 0.5, giving 1 + 0.5 * 2 = 2, and its own right side is
  // then replaced by 7.
  m.combine_rhs(1, 2, 1, 0.5, 7.0);
  EXPECT_EQ(m.RHS[1], 2.0);
  EXPECT_EQ(m.RHS[2], 7.0);
  m.combine_rhs(1, 3, 1, 0.5, 7.0);  // a boundary row: nothing
  EXPECT_EQ(m.RHS[1], 2.0);
}

TEST(MasterMatrixLoads, CombineAndClearRows) {
  MasterMatrix m;
  layout(m);
  m.load_submatrix("MM", list({1, 2, 3, 4}), element(), 1, 1);
  EXPECT_EQ(m.combine_rows(1, 3, 1, 0.5), 0.0);  // a boundary row changes nothing
  EXPECT_EQ(m.Tmx.get_element(4, 4), 33.0);
  // The result is the diagonal row 2 had before the call. Row 1 gains half of row 2 plus that
  // diagonal, 11 + 22 + 10.5 = 43.5 in column 1, while row 2 loses its other couplings and ties
  // coefficient 2 to coefficient 1 with -11.
  EXPECT_EQ(m.combine_rows(1, 2, 1, 0.5), 22.0);
  EXPECT_EQ(m.Tmx.get_element(1, 1), 11.0 + 22.0 + 0.5 * 21.0);
  EXPECT_EQ(m.Tmx.get_element(1, 4), 13.0 + 0.5 * 23.0);
  EXPECT_EQ(m.Tmx.get_element(2, 4), 0.0);
  EXPECT_EQ(m.Tmx.get_element(2, 1), -0.5 * 22.0);
  m.clear_row("BM", 4, 1, 2.0);
  // The stored length is tested because entries that were merely set to zero would still count in
  // it.
  EXPECT_EQ(m.Tmx.row(5).length, 1);
  EXPECT_EQ(m.Tmx.get_element(5, 5), 2.0);
}

TEST(MasterMatrixLoads, RefusedSelectorsAndLengths) {
  MasterMatrix m;
  layout(m);
  const LVector all = list({1, 2, 3, 4});
  const DVector x = vector_of({1, 2, 3, 4});
  // Only the form that loads a column refuses IB; the row form in the selector table accepts it.
  EXPECT_EQ(raised([&] { m.load_subvector("IB", all, x, 1, 1); }),
            "category 100: ILLEGAL LOAD_SUBVECTOR(I,B)\n");
  EXPECT_EQ(raised([&] { m.clear_row("BI", 3, 1, 1.0); }), "Error: Illegal clear_row(BI)\n");
  EXPECT_EQ(raised([&] { m.load_rhs("X+", 1, 1, 1.0); }), "Error: Illegal Load_Rhs(X+)\n");
  EXPECT_EQ(raised([&] { m.load_rhs("X", 1, 1); }), "Error: Illegal clear_Rhs(X)\n");
  DebugCapture debug;
  EXPECT_EQ(raised([&] { m.load_subvector("IM", 1, all, vector_of({1, 2}), 1, 1); }),
            "Length Error 2:4 in MasterMatrix::load_subvector");
  // The debug line gives the two lengths in the opposite order to the raised text. It is compared
  // before the next refused loads can add output.
  EXPECT_EQ(debug.text(), "Load_Subvector length mismatch 4::2\n");
  DMatrix ones(2, 2);
  ones.Fill(1.0);
  // The 2 x 2 matrix fits the list, so the length test passes and coefficient 9 reaches the row
  // map. Beyond the map's 4 coefficients is an error, whereas an unmapped coefficient within it is
  // dropped.
  EXPECT_EQ(raised([&] { m.load_submatrix("IM", list({1, 9}), ones, 1, 1); }),
            "Index Error [9] of 4 in MasterMatrix (VCRowmap)");
  EXPECT_EQ(raised([&] { m.load_submatrix("IM", all, ones, 1, 1); }),
            "Length Error 2:4 in MasterMatrix::add_submatrix");
  // A load that raises must still give up the lock, or later loads from other threads would wait
  // on it.
  EXPECT_EQ(m.lock.count(), 0);
}

}  // namespace
