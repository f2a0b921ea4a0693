// Tests of the sparse matrix transformations: copies and sums (also on a team), row and
// column scaling through the cross index, norms and bandwidth, transposes and symmetric
// splits, dense and compressed conversions, blocks, dropping and column access.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/NVector.h"
#include "base/ServiceThreadVector.h"
#include "support/SparseTestSupport.h"

namespace {

using namespace sparse_test;

// ---- Copies and sums.

TEST(SparseTransforms, CopiesAndScaledCopies) {
  SparseMatrix B, A;
  random_matrix(B, 50, 40, 0.1, 11);
  A.copy_rows(B, 0, 0);
  EXPECT_EQ(matrix_text(A), matrix_text(B));
  EXPECT_EQ(A.ncols(), 40);
  SparseMatrix W;
  W.copyw_rows(B, 0, 0, -2.0);
  for (int i = 1; i <= 50; ++i)
    for (int j = 1; j <= 40; ++j) ASSERT_EQ(W.get_element(i, j), -2.0 * B.get_element(i, j));

  ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  SparseMatrix C, D;
  C.copythread(B, &team);
  EXPECT_EQ(matrix_text(C), matrix_text(B));
  D.copywthread(B, &team, -2.0);
  EXPECT_EQ(matrix_text(D), matrix_text(W));
}

TEST(SparseTransforms, SumsInsertInOrderAndCheckRowCounts) {
  SparseMatrix A, B;
  load(A, {{1, 0, 2}, {0, 0, 0}, {3, 4, 0}});
  load(B, {{1, 5, 0}, {0, 6, 0}, {0, 1, 1}});
  A.add_rows(B, 0, 0);
  EXPECT_EQ(matrix_text(A), "(1,2) (2,5) (3,2)\n(2,6)\n(1,3) (2,5) (3,1)\n");
  A.sub_rows(B, 0, 0);
  EXPECT_EQ(matrix_text(A), "(1,1) (2,0) (3,2)\n(2,0)\n(1,3) (2,4) (3,0)\n");
  A.addw_rows(B, 0, 0, 2.0);
  EXPECT_EQ(matrix_text(A), "(1,3) (2,10) (3,2)\n(2,12)\n(1,3) (2,6) (3,2)\n");
  A.rsub_rows(B, 0, 0);
  EXPECT_EQ(matrix_text(A), "(1,-2) (2,-5) (3,-2)\n(2,-6)\n(1,-3) (2,-5) (3,-1)\n");
  // The same pattern: only values change.
  const int* keys = A.row(1).keys;
  A.add_rows(B, 1, 1);
  EXPECT_EQ(row_text(A, 1), "(1,-1) (2,0) (3,-2)");
  EXPECT_EQ(A.row(1).keys, keys);

  SparseMatrix C(2, 3);
  struct Case {
    const char* tag;
    std::function<void()> sum;
  };
  ServiceThreadVector team(2, stdout, stdout);
  const Case cases[] = {
      {"ADD", [&] { C.add_rows(B, 0, 0); }},   {"ADDW", [&] { C.addw_rows(B, 0, 0, 2); }},
      {"SUB", [&] { C.sub_rows(B, 0, 0); }},   {"SUB", [&] { C.rsub_rows(B, 0, 0); }},
      {"ADD", [&] { C.addthread(B, &team); }}, {"ADDW", [&] { C.addwthread(B, &team, 2); }},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(raised(c.sum, &log), "MATRIX SIZE MISMATCH") << c.tag;
    EXPECT_NE(log.find(std::string(c.tag) + " SparseMatrix DEST.LENGTH=2 SRC.LENGTH=3\n"),
              std::string::npos)
        << log;
  }
  // An explicit range is not checked against the row counts, only against the rows.
  C.add_rows(B, 1, 2);
  EXPECT_EQ(matrix_text(C), "(1,1) (2,5)\n(2,6)\n");
  EXPECT_EQ(raised([&] { C.add_rows(B, 1, 3); }), "MATRIX SIZE MISMATCH");
}

TEST(SparseTransforms, SumsAreLinear) {
  SparseMatrix A, B, S;
  random_matrix(A, 60, 60, 0.08, 31);
  random_matrix(B, 60, 60, 0.08, 32);
  S.copy_rows(A, 0, 0);
  ParallelRows all(0);
  ServiceThreadVector team(3, stdout, stdout);
  S.addthread(B, &team);
  const DVector x = random_vector(60, 33);
  DVector sx, ax, bx;
  S.mv(sx, x);
  A.mv(ax, x);
  B.mv(bx, x);
  for (int i = 1; i <= 60; ++i) ASSERT_NEAR(sx[i], ax[i] + bx[i], 1e-14);
}

// ---- Scaling.

TEST(SparseTransforms, FullRowScalingLeavesStoredZeros) {
  SparseMatrix A;
  load(A, {{1, 0, 2}, {0, 0, 0}, {0, 3, 0}}, true);
  A.set_element(2, 2, 0, 4.0);
  const double inf = std::numeric_limits<double>::infinity();
  A.rowscale(vec({2, 0.5, inf}), 0, 0, 0, 0);
  EXPECT_EQ(A.entries(), 9);
  EXPECT_EQ(A.zeros(), 5);
  EXPECT_EQ(A.get_element(1, 3), 4.0);
  EXPECT_EQ(A.get_element(2, 2), 2.0);
  EXPECT_EQ(A.get_element(3, 1), 0.0);  // 0 * inf would be NaN: left alone
  EXPECT_EQ(A.get_element(3, 2), inf);
}

TEST(SparseTransforms, RangeScalingAndInverse) {
  SparseMatrix A;
  load(A, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  A.rowscale(vec({2, 3, 4}), 2, 0, 2, 3);
  EXPECT_EQ(matrix_text(A),
            "(1,1) (2,1) (3,1) (4,1)\n(1,1) (2,3) (3,3) (4,1)\n(1,1) (2,4) (3,4) (4,1)\n");
  A.rowscale_inverse(vec({2, 3, 4}), 2, 2, 0, 0);
  EXPECT_EQ(row_text(A, 2), "(1,0.333333) (2,1) (3,1) (4,1)");
  A.scale_row_range(1, 3, 0, 10.0);
  A.divide_row_range(3, 0, 1, 4.0);
  EXPECT_EQ(row_text(A, 1), "(1,1) (2,1) (3,10) (4,1)");
  EXPECT_EQ(row_text(A, 3), "(1,0.25) (2,4) (3,4) (4,1)");
}

TEST(SparseTransforms, ColumnScalingDirectAndThroughTheCrossIndex) {
  SparseMatrix A, B;
  random_matrix(A, 30, 30, 0.2, 41);
  B.copy_rows(A, 0, 0);
  const Dense original = dense(A);
  const DVector v = random_vector(30, 42);
  A.columnscale(v, 0, 0, 0, 0);
  B.columnscale(v, 1, 0, 0, 0);
  EXPECT_TRUE(B.cross_valid());
  EXPECT_EQ(matrix_text(A), matrix_text(B));
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 30; ++j) ASSERT_EQ(A.get_element(i, j), original[i - 1][j - 1] * v[j]);

  // Scaling rows D_r and columns D_c gives D_r A D_c x.
  SparseMatrix C;
  random_matrix(C, 20, 20, 0.25, 43);
  const Dense c = dense(C);
  const DVector r = random_vector(20, 44), s = random_vector(20, 45);
  ParallelRows all(0);
  ServiceThreadVector team(3, stdout, stdout);
  C.rowscalethread(r, &team);
  C.columnscalethread(s, &team);
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j) ASSERT_EQ(C.get_element(i, j), c[i - 1][j - 1] * r[i] * s[j]);

  // Right after the table grows, the range form rebuilds the index before scaling.
  SparseMatrix G;
  load(G, {{1, 2}, {3, 4}});
  G.cross_index();
  G.resize1(2, 2, 100);
  EXPECT_FALSE(G.cross_valid());
  G.columnscale(vec({10, 100}), 1, 0, 0, 0);
  EXPECT_TRUE(G.cross_valid());
  EXPECT_EQ(matrix_text(G), "(1,10) (2,200)\n(1,30) (2,400)\n");
  G.columnscale_inverse(vec({10, 100}), 2, 2, 2, 2);
  G.scale_column_range(1, 2, 0, 0.5);
  G.divide_column_range(1, 0, 1, 5.0);
  EXPECT_EQ(matrix_text(G), "(1,2) (2,200)\n(1,15) (2,4)\n");
}

TEST(SparseTransforms, BothScalesOnATeamEqualTheTwoSerialPasses) {
  // Stored zeros, negative and infinite factors: the fused pass on the team must give the
  // values of rowscale then columnscale bit for bit (a zero keeps out of the row factor, takes
  // the column factor, so -0.0 and NaN appear alike) and the same counts.
  const double inf = std::numeric_limits<double>::infinity();
  SparseMatrix A, B;
  random_matrix(A, 60, 60, 0.3, 47);
  for (int i = 1; i <= 60; i += 7) A.set_element(i, (i * 5) % 60 + 1, 0, 0.0);
  B.copy_rows(A, 0, 0);
  DVector l = random_vector(60, 48), r = random_vector(60, 49);
  l[3] = -2;
  l[10] = inf;
  r[4] = -0.5;
  r[11] = inf;
  A.rowscale(l, 0, 0, 0, 0);
  A.columnscale(r, 0, 0, 0, 0);
  ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  B.scalethread(l, r, &team);
  EXPECT_EQ(B.entries(), A.entries());
  EXPECT_EQ(B.zeros(), A.zeros());
  EXPECT_GT(B.zeros(), 0);
  for (int i = 1; i <= 60; ++i) {
    const LDVector &a = A.row(i), &b = B.row(i);
    ASSERT_EQ(a.length, b.length);
    for (int p = 1; p <= a.length; ++p) {
      ASSERT_EQ(a.keys[p], b.keys[p]);
      ASSERT_EQ(std::memcmp(&a.values[p], &b.values[p], sizeof(double)), 0) << i << " " << a.keys[p];
    }
  }
  // A right factor shorter than the stored columns is refused as the serial form refuses it.
  EXPECT_THROW(B.scalethread(l, random_vector(30, 50), &team), RTException);
}

TEST(SparseTransforms, FillOnATeamEqualsTheSerialFill) {
  // Columns beyond ncols (the matrix narrowed after loading) are cut by both forms.
  SparseMatrix A, B;
  random_matrix(A, 60, 60, 0.3, 51);
  B.copy_rows(A, 0, 0);
  A.resize1(60, 45);
  B.resize1(60, 45);
  A.cross_index();
  B.cross_index();
  A.fill(2.5);
  sparse_test::ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  B.fillthread(2.5, &team);
  EXPECT_EQ(matrix_text(B), matrix_text(A));
  EXPECT_FALSE(B.cross_valid());  // rows were cut: the pattern changed
  EXPECT_EQ(B.get_element(1, 46), 0.0);
  // Nothing to cut: the cross index stays.
  B.cross_index();
  B.fillthread(0.0, &team);
  EXPECT_TRUE(B.cross_valid());
}

TEST(SparseTransforms, NormsAndBandwidth) {
  SparseMatrix A;
  load(A, {{1, -2, 0, 0}, {0, 3, -4, 0}, {0, 0, 5, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(A.norm_inf(), 7.0);
  EXPECT_EQ(A.row_max_abs(2, 0, 0, 0), 4.0);
  EXPECT_EQ(A.row_max_abs(2, 0, 1, 2), 3.0);
  EXPECT_EQ(A.col_max_abs(2, 0, 0, 0), 3.0);
  EXPECT_EQ(A.col_max_abs(2, 0, 1, 1), 2.0);
  EXPECT_EQ(raised([&] { A.row_max_abs(1, 1, 0, 0); }), "BAD NORM SELECTOR");
  EXPECT_EQ(raised([&] { A.col_max_abs(1, 2, 0, 0); }), "BAD NORM SELECTOR");
  EXPECT_EQ(SparseMatrix().norm_inf(), 0.0);

  SparseMatrix D, T, L;
  D.identity(5);
  EXPECT_EQ(D.bandwidth().upper, 0);
  EXPECT_EQ(D.bandwidth().lower, 0);
  load(T, {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}});
  EXPECT_EQ(T.bandwidth().upper, 1);
  EXPECT_EQ(T.bandwidth().lower, 1);
  load(L, {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  EXPECT_EQ(L.bandwidth().upper, 0);
  EXPECT_EQ(L.bandwidth().lower, 2);
}

// ---- Transposes and symmetry.

TEST(SparseTransforms, TransposeForms) {
  SparseMatrix A, T, S, TT;
  random_matrix(A, 25, 25, 0.15, 51);
  T.transpose(A);
  S.transpose_scan(A);
  EXPECT_EQ(matrix_text(T), matrix_text(S));
  TT.transpose(T);
  EXPECT_EQ(matrix_text(TT), matrix_text(A));

  // A rectangular matrix: the transpose has a row per column.
  SparseMatrix R, RT;
  load(R, {{1, 0, 0, 2}, {0, 3, 0, 4}});
  RT.transpose(R);
  EXPECT_EQ(RT.nrows(), 4);
  EXPECT_EQ(RT.ncols(), 2);
  EXPECT_EQ(matrix_text(RT), "(1,1)\n(2,3)\n\n(1,2) (2,4)\n");
  S.transpose_scan(R);
  EXPECT_EQ(matrix_text(S), matrix_text(RT));
}

TEST(SparseTransforms, MirrorAndSymmetrize) {
  SparseMatrix A;
  load(A, {{1, 0, 0}, {2, 3, 0}, {0, 4, 5}});
  A.mirror_lower();
  EXPECT_EQ(matrix_text(A), "(1,1) (2,2)\n(1,2) (2,3) (3,4)\n(2,4) (3,5)\n");
  SparseMatrix U;
  load(U, {{1, 2}, {0, 3}});
  EXPECT_EQ(raised([&] { U.mirror_lower(); }), "BAD MATRIX");

  SparseMatrix B;
  load(B, {{1, 2, 0}, {4, 3, 0}, {6, 0, 5}});
  B.symmetrize();
  EXPECT_EQ(matrix_text(B), "(1,1) (2,3) (3,3)\n(1,3) (2,3)\n(1,3) (3,5)\n");
}

TEST(SparseTransforms, SplitSymmetric) {
  SparseMatrix A, B;
  load(A, {{2, 1, 0}, {1, 3, 4}, {0, 4, 5}});
  const std::string symmetric = matrix_text(A);
  A.split_symmetric(B);
  EXPECT_EQ(matrix_text(A), symmetric);
  EXPECT_EQ(matrix_text(B), "(1,0) (2,0)\n(1,-0) (2,0) (3,0)\n(2,-0) (3,0)\n");

  SparseMatrix C, K;
  load(C, {{2, 1, 0}, {5, 3, 6}, {0, 2, 5}});
  C.split_symmetric(K);
  EXPECT_EQ(matrix_text(C), "(1,2) (2,3)\n(1,3) (2,3) (3,4)\n(2,4) (3,5)\n");
  EXPECT_EQ(matrix_text(K), "(1,0) (2,-2)\n(1,2) (2,0) (3,2)\n(2,-2) (3,0)\n");

  // A pair without a stored mirror is split against 0.0: A + B keeps the old value.
  SparseMatrix N, M;
  load(N, {{1, 0}, {6, 1}});
  N.split_symmetric(M);
  EXPECT_EQ(row_text(N, 2), "(1,3) (2,1)");
  EXPECT_EQ(row_text(M, 2), "(1,3) (2,0)");
}

// ---- Conversions and blocks.

TEST(SparseTransforms, DenseConversions) {
  SparseMatrix A;
  load(A, {{1, 2, 0}, {3, 4, 5}, {0, 6, 7}});
  DMatrix D;
  A.to_dense(D, 0);
  EXPECT_EQ(D(1, 2), 3.0);  // column order: a_21 at D(1, 2)
  EXPECT_EQ(D(2, 1), 2.0);
  A.to_dense(D, 4 | 2);
  const double lower_and_diagonal[3][3] = {{1, 3, 0}, {0, 4, 6}, {0, 0, 7}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(D(i, j), lower_and_diagonal[i - 1][j - 1]) << i << j;
  A.to_dense_rows(D, 1);
  EXPECT_EQ(D(1, 2), 2.0);
  EXPECT_EQ(D(2, 3), 5.0);
  EXPECT_EQ(D(2, 2), 0.0);
  DVector d;
  A.diagonal(d);
  EXPECT_EQ(values_of(d), (std::vector<double>{1, 4, 7}));
  A.set_element(1, 4, 0, 1.0);
  EXPECT_EQ(raised([&] { A.to_dense(D, 0); }), "MATRIX SIZE MISMATCH");
}

TEST(SparseTransforms, Blocks) {
  SparseMatrix A, K;
  load(A, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  A.extract_block(K, 2, 2, 2, 2);
  EXPECT_EQ(matrix_text(K), "(1,6) (2,7)\n(1,10) (2,11)\n");
  DMatrix D;
  A.extract_dense_block(D, 3, 3, 2, 3);
  EXPECT_EQ(D.I, 2);
  EXPECT_EQ(D.J, 3);
  EXPECT_EQ(D(1, 1), 11.0);
  EXPECT_EQ(D(1, 2), 12.0);
  EXPECT_EQ(D(2, 1), 0.0);
  A.cut_block(K, 1, 2, 2, 2);
  EXPECT_EQ(matrix_text(K), "(1,2) (2,3)\n(1,6) (2,7)\n");
  EXPECT_EQ(matrix_text(A), "(1,1) (4,4)\n(1,5) (4,8)\n(1,9) (2,10) (3,11) (4,12)\n");
}

TEST(SparseTransforms, BlocksCutOnATeamEqualTheSerialCut) {
  // Blocks at the start, in the middle and at the end of the columns, reaching past the rows.
  struct Case {
    int first_row, first_column, rows, columns;
  };
  const Case cases[] = {{1, 1, 300, 40}, {1, 150, 300, 60}, {40, 250, 300, 100}, {1, 1, 300, 300}};
  ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_column);
    SparseMatrix serial, teamed, K_serial, K_team;
    random_matrix(serial, 300, 300, 0.05, 23);
    teamed.copy_rows(serial, 0, 0);
    serial.cut_block(K_serial, c.first_row, c.first_column, c.rows, c.columns);
    teamed.cut_block(K_team, c.first_row, c.first_column, c.rows, c.columns, &team);
    EXPECT_EQ(matrix_text(teamed), matrix_text(serial));
    EXPECT_EQ(matrix_text(K_team), matrix_text(K_serial));
    EXPECT_EQ(K_team.nrows(), c.rows);
  }
}

TEST(SparseTransforms, CompressedRowsRoundTrip) {
  SparseMatrix A;
  load(A, {{1, 0, 2}, {0, 0, 0}, {3, 4, 0}}, false);
  A.set_element(2, 2, 0, 0.0);  // a row of zeros only: an empty range
  DVector values;
  LVector columns, starts;
  A.to_csr(values, columns, starts);
  EXPECT_EQ(values_of(values), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(columns.length, 4);
  EXPECT_EQ(columns[3], 1);
  ASSERT_EQ(starts.length, 4);
  EXPECT_EQ(starts[1], 1);
  EXPECT_EQ(starts[2], 3);
  EXPECT_EQ(starts[3], 3);
  EXPECT_EQ(starts[4], 5);
  SparseMatrix B;
  B.from_csr(values, columns, starts);
  EXPECT_EQ(matrix_text(B), "(1,1) (3,2)\n\n(1,3) (2,4)\n");

  SparseMatrix R, S;
  random_matrix(R, 40, 40, 0.1, 61);
  R.to_csr(values, columns, starts);
  S.from_csr(values, columns, starts);
  EXPECT_EQ(matrix_text(S), matrix_text(R));

  // Malformed arrays are refused before anything changes.
  struct Case {
    std::vector<int> columns, starts;
  };
  const Case cases[] = {
      {{3, 3}, {1, 3}},     // a column repeated
      {{3, 1}, {1, 3}},     // columns descending
      {{0, 1}, {1, 3}},     // a column below 1
      {{1, 2}, {1, 3, 2}},  // starts descending
      {{1, 2}, {0, 3}},     // the first start is not 1
      {{1, 2}, {1, 2}},     // the last start does not close the values
  };
  const std::string before = matrix_text(S);
  for (const Case& c : cases) {
    LVector cols(static_cast<int>(c.columns.size())), st(static_cast<int>(c.starts.size()));
    for (int k = 1; k <= cols.length; ++k) cols[k] = c.columns[k - 1];
    for (int k = 1; k <= st.length; ++k) st[k] = c.starts[k - 1];
    EXPECT_EQ(raised([&] { S.from_csr(vec({1, 2}), cols, st); }), "BAD MATRIX DATA ROW");
  }
  EXPECT_EQ(matrix_text(S), before);
}

TEST(SparseTransforms, DroppingSmallEntries) {
  SparseMatrix A;
  load(A, {{1, 0, -1e-9}, {0, 0, 0}, {2, 1e-3, 0}}, true);
  SparseMatrix B;
  B.copy_rows(A, 0, 0);
  A.drop_small(0.0);
  EXPECT_EQ(matrix_text(A), "(1,1) (3,-1e-09)\n\n(1,2) (2,0.001)\n");
  EXPECT_EQ(A.stored_pairs(), 4);
  A.drop_small(1e-6);
  EXPECT_EQ(matrix_text(A), "(1,1)\n\n(1,2) (2,0.001)\n");
  SparseMatrix C(3, 3);
  C.copy_dropped(B, 1e-2);
  EXPECT_EQ(matrix_text(C), "(1,1)\n\n(1,2)\n");
  SparseMatrix tooSmall(2, 3);
  EXPECT_EQ(raised([&] { tooSmall.copy_dropped(B, 0.0); }), "MATRIX SIZE MISMATCH");

  // Relative dropping: row 1 holds 3 and 4 (mapped weights 1), |w a| must exceed 5 * 0.7.
  SparseMatrix R;
  load(R, {{3, 4, 9}});
  NVector map(3);
  map[1] = 1, map[2] = 1, map[3] = 0;  // column 3 has no weight: always kept
  R.drop_relative(map, vec({1.0}), 0.7);
  EXPECT_EQ(row_text(R, 1), "(2,4) (3,9)");
}

TEST(SparseTransforms, ColumnAccess) {
  SparseMatrix A;
  load(A, {{1, 0}, {0, 0}, {3, 0}});
  DVector y;
  EXPECT_TRUE(A.get_column(y, 1));
  EXPECT_EQ(values_of(y), (std::vector<double>{1, 0, 3}));
  EXPECT_FALSE(A.get_column(y, 2));
  EXPECT_EQ(values_of(y), (std::vector<double>{0, 0, 0}));
  A.set_column(vec({0, 5, 0}), 1);
  A.get_column(y, 1);
  EXPECT_EQ(values_of(y), (std::vector<double>{1, 5, 3}));
  EXPECT_EQ(raised([&] { A.set_column(vec({1, 0, 0, 2}), 2); }), "BAD MATRIX MAP ROW");
  EXPECT_EQ(A.get_element(1, 2), 0.0);  // refused before any change
}

}  // namespace
