// Tests of the sparse matrix prints: row dumps with addresses and with names, the dot rule of
// empty rows, the dense grid, column lists, pattern, block and band maps, fill statistics and
// node-block dumps, compared as whole texts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "text/BStringVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"
#include "support/SparseTestSupport.h"

namespace {

using namespace sparse_test;

// The text with every "@0x..." address replaced by "@".
std::string without_addresses(const std::string& text) {
  // Addresses differ from run to run, so comparable text keeps the '@' and drops what follows it:
  // "DATA @0x7f10\n" becomes "DATA @\n". An '@' followed by neither address form is copied
  // unchanged.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] != '@') continue;
    if (text.compare(i + 1, 5, "(nil)") == 0) {
      // Stops on the closing parenthesis, because the loop's own ++i then steps past it.
      i += 5;
    } else if (text.compare(i + 1, 2, "0x") == 0) {
      // Lands on the 'x'; the scan below then eats hex digits up to the blank or newline that ends
      // the address.
      i += 2;
      while (i + 1 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
    }
  }
  return out;
}

// Rebuilds the header line of row i with its real addresses, for the checks that compare a dump
// exactly instead of going through without_addresses. The row is bound by reference, so the
// printed address is that of the matrix's own row object and not of a local copy.
std::string address_line(const SparseMatrix& A, int i) {
  char line[200];
  const LDVector& r = A.row(i);
  snprintf(line, sizeof line, "ROW %d OF %d @%p MAP @%p DATA @%p\n", i, A.nrows(),
           static_cast<const void*>(&r), static_cast<const void*>(r.keys),
           static_cast<const void*>(r.values));
  return line;
}

// N2 is 3 * 3 = 9, and Fill counts the 7 stored pairs. A matrix without rows prints nothing at
// all, not even the title.
TEST(SparsePrint, FillStatistics) {
  SparseMatrix A;
  load(A, {{1, 2, 0}, {3, 4, 5}, {0, 6, 7}});
  EXPECT_EQ(captured([&](FILE* f) { A.print_fill(f, "System"); }), "\nSystem N2=9 Fill=7\n");
  SparseMatrix none;
  EXPECT_EQ(captured([&](FILE* f) { none.print_fill(f, "System"); }), "");
}

// Row 1 holds six pairs, so a full dump breaks after the fifth. Through print, the range is
// columns 1..2: row 1 shows two pairs, and row 2, whose one pair is in column 3, counts as empty
// and becomes a dot.
TEST(SparsePrint, RowDumpWithAddressesFivePairsALine) {
  SparseMatrix A(2, 8);
  for (int c = 1; c <= 6; ++c) A.set_element(1, c, 0, c * 0.5);
  A.set_element(2, 3, 0, -1.0 / 3);
  // print covers columns 1..nrows; print_rows names its own column range.
  EXPECT_EQ(without_addresses(captured([&](FILE* f) { A.print(f, "A"); })),
            "\nA\nROW 1 OF 2 @ MAP @ DATA @\n(    1) 0.50000000 (    2) 1.00000000 \n.\n");
  // The numbers are first row, first column, last row, last column: rows 1..2, columns 1..8.
  EXPECT_EQ(captured([&](FILE* f) { A.print_rows(f, 1, 1, 2, 8, "A"); }),
            "\nA\n" + address_line(A, 1) +
                "(    1) 0.50000000 (    2) 1.00000000 (    3) 1.50000000 (    4) 2.00000000 "
                "(    5) 2.50000000 \n"
                "(    6) 3.00000000 \n" +
                address_line(A, 2) + "(    3)-0.33333333 \n");
  // From here on values print with fewer decimals; row 1 is read from column 5, where only its
  // pairs 5 and 6 remain.
  A.set_digits(4);
  int dots = 0;
  EXPECT_EQ(captured([&](FILE* f) { A.print_row_range(f, 1, 5, 3, dots); }),
            address_line(A, 1) + "(    5)      2.50 (    6)      3.00 \n");
  // Row 3 lies past the two rows of A: no text, and no dot is counted for it.
  EXPECT_EQ(captured([&](FILE* f) { A.print_row_range(f, 3, 1, 8, dots); }), "");
  EXPECT_EQ(dots, 0);
}

TEST(SparsePrint, EmptyRowsPrintDots) {
  // 101 empty rows give 101 dots and a newline; the next row starts on its own line.
  SparseMatrix A(102, 102);
  // Only the last row holds a pair, so the whole dot run comes before the first header.
  A.set_element(102, 1, 0, 1.0);
  EXPECT_EQ(
      without_addresses(captured([&](FILE* f) { A.print(f, "T"); })),
      "\nT\n" + std::string(101, '.') + "\nROW 102 OF 102 @ MAP @ DATA @\n(    1) 1.00000000 \n");
  // A shorter run is ended by the non-empty row, and a run at the end by the final newline.
  SparseMatrix B(5, 5);
  // Rows 1..3 give the three dots before the header and row 5 gives the one after it.
  B.set_element(4, 2, 0, 2.0);
  EXPECT_EQ(without_addresses(captured([&](FILE* f) { B.print(f, "B"); })),
            "\nB\n...\nROW 4 OF 5 @ MAP @ DATA @\n(    2) 2.00000000 \n.\n");
  // Columns 1..0 form an empty range, which prints the title alone, without dots for the rows.
  EXPECT_EQ(captured([&](FILE* f) { B.print_rows(f, 1, 1, 5, 0, "None"); }), "\nNone\n");
  // The column range is 3..3, which misses the pair of row 4 in column 2, so all five rows become
  // dots.
  EXPECT_EQ(captured([&](FILE* f) { B.print_rows(f, 1, 3, 5, 3, "Cols 3-5"); }),
            "\nCols 3-5\n.....\n");
  SparseMatrix empty;
  EXPECT_EQ(captured([&](FILE* f) { empty.print(f, "E"); }), "\nE\n");
}

// Labels come from the position: variables picks the name and nodes adds the number. Column 1
// gives variable 1 and node 7, hence "u.7". Column 4 gives variable 2, but nodes has just two
// entries, so the label is "temp" alone. Rows 3 and 4 store no pairs and become the two dots.
TEST(SparsePrint, NamedRowDump) {
  SparseMatrix A(4, 4);
  A.set_element(1, 1, 0, 2.5);
  A.set_element(1, 4, 0, -0.5);
  A.set_element(1, 2, 0, 0.0);
  A.set_element(2, 2, 0, 0.0);
  NVector variables(4);
  variables[1] = 1, variables[2] = 2, variables[3] = 1, variables[4] = 2;
  LVector nodes(2);
  nodes[1] = 7, nodes[2] = 9;
  BStringVector names;
  names.resize(2, 2);
  names[1].assign_text("u", 0);
  names[2].assign_text("temp", 0);
  // Stored zeros are skipped, but a row holding only zeros still prints its header.
  EXPECT_EQ(captured([&](FILE* f) { A.print_named(f, variables, nodes, names, "Named"); }),
            "\nNamed\nROW 1 (u.7): \n 2.500000(u.7) -0.500000(temp) \nROW 2 (temp.9): \n..\n");
}

// The grid is limited to columns 2..3, so the 1 at (1,1) is left out, while positions without a
// value print as zeros. Column lists break after ten entries, so the 12 of row 1 take two lines.
TEST(SparsePrint, DenseGridAndColumnLists) {
  SparseMatrix A;
  load(A, {{1, 0, -2}, {0, 0.25, 0}});
  EXPECT_EQ(captured([&](FILE* f) { A.print_dense(f, 2, 3, "Grid"); }),
            "\nGrid\n                 2         3    \n"
            "------------------------------\n"
            "     1 |   0.000000  -2.000000 \n"
            "     2 |   0.250000   0.000000 \n");
  SparseMatrix B(2, 20);
  for (int c = 1; c <= 12; ++c) B.set_element(1, c, 0, 1.0);
  B.set_element(2, 20, 0, 1.0);
  EXPECT_EQ(captured([&](FILE* f) { B.print_columns(f, "Columns"); }),
            "\nColumns\nROW 1\n    1     2     3     4     5     6     7     8     9    10 \n"
            "   11    12 \nROW 2\n   20 \n");
}

TEST(SparsePrint, PatternMap) {
  SparseMatrix A;
  load(A, {{1, 0, 2}, {0, 0, 0}, {4, 0, 0}}, false);
  // A stored zero is drawn as '0', a nonzero as 'X' and a position without a pair as a blank,
  // which tells the two kinds of zero apart.
  A.set_element(2, 2, 0, 0.0);
  // The matrix becomes 3 x 5, yet the lines stay three characters wide.
  A.resize1(3, 5, -1);
  A.set_element(3, 5, 0, 1.0);  // beyond the line: not drawn
  EXPECT_EQ(captured([&](FILE* f) { A.print_pattern_map(f, "Map"); }),
            "\nMap\n(Each X represents 1 elements)\nX X\n 0 \nX  \n");

  // 250 rows: 3 rows and columns a character, 84 characters, 84 lines (the last for row 250).
  SparseMatrix B;
  // At three rows a line, 83 lines cover rows 1..249 and the 84th holds row 250 alone, so the
  // diagonal runs from the first character of the first line to the last character of the last.
  B.identity(250);
  const std::string text = captured([&](FILE* f) { B.print_pattern_map(f, "Big"); });
  const std::string head = "\nBig\n(Each X represents 3 elements)\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  std::vector<std::string> lines;
  // Cutting the text this way relies on every line, the last included, ending in a newline.
  for (size_t at = head.size(); at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 84u);
  // Trailing blanks are part of the map, so even nearly empty lines have full width.
  for (const std::string& line : lines) ASSERT_EQ(line.size(), 84u);
  EXPECT_EQ(lines[0], "X" + std::string(83, ' '));
  EXPECT_EQ(lines[83], std::string(83, ' ') + "X");
}

// Sizes 2 and 3 give the bases 0, 2 and 5. The pair (1,1) falls in block (1,1), and (1,4) and
// (2,5) in block (1,2), so the first line reads "12". An empty block is a dot, and the number in
// parentheses is the size of the block row.
TEST(SparsePrint, BlockMap) {
  SparseMatrix A(5, 5);
  NVector sizes(2);
  sizes[1] = 2, sizes[2] = 3;
  A.set_element(1, 1, 0, 1.0);
  A.set_element(1, 4, 0, 0.0);  // stored pairs count whatever their value
  A.set_element(2, 5, 0, 1.0);
  EXPECT_EQ(captured([&](FILE* f) { A.print_block_map(f, "Blocks", sizes); }),
            "\nBlocks\n\n        Base indices\n    1 |       0      2      5\n"
            "Matrix Block Map (Showing number of nonzero entries in each block)\n"
            "( 2) 12\n( 3) ..\n");

  // 10 pairs show as 'a', 61 as 'Z' and more than 61 as '*'.
  SparseMatrix B(24, 24);
  NVector big(3);
  big[1] = 4, big[2] = 8, big[3] = 12;
  // Ten distinct positions in rows 1..4 and columns 1..3, all inside block (1,1).
  for (int k = 0; k < 10; ++k) B.set_element(1 + k % 4, 1 + k / 4, 0, 1.0);
  for (int i = 5; i <= 12; ++i)
    for (int j = 13; j <= 24; ++j) B.set_element(i, j, 0, 1.0);  // 96 pairs
  // Fills rows 13..20 and columns 5..12 up to 61 pairs, all inside block (3,2).
  for (int k = 0; k < 61; ++k) B.set_element(13 + k / 8, 5 + k % 8, 0, 1.0);
  const std::string text = captured([&](FILE* f) { B.print_block_map(f, "", big); });
  EXPECT_NE(text.find("( 4) a..\n( 8) ..*\n(12) .Z.\n"), std::string::npos) << text;
}

// The numbers beside each row are its lowest and highest column offsets from the diagonal, which
// is drawn as 'O'. The diagonals line up, so row 1 has a blank where the other rows show their -1
// neighbour.
TEST(SparsePrint, BandMap) {
  SparseMatrix T;
  load(T, {{2, 1, 0, 0}, {1, 2, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 2}});
  EXPECT_EQ(captured([&](FILE* f) { T.print_band_map(f, "Band"); }),
            "\nBand\n(1 elements per column)\n"
            "    1|    0   OX  +1\n"
            "    2|   -1  XOX  +1\n"
            "    3|   -1  XOX  +1\n"
            "    4|   -1  XO   +0\n");
  // A wide band: 200 columns above the diagonal, two columns a character.
  SparseMatrix W(2, 201);
  // The second pair sits at offset 200. With four columns a character its X is 50 places right of
  // the O, hence the 49 blanks between them.
  W.set_element(1, 1, 0, 1.0);
  W.set_element(1, 201, 0, 1.0);
  const std::string text = captured([&](FILE* f) { W.print_band_map(f, "W"); });
  EXPECT_NE(text.find("(4 elements per column)\n"), std::string::npos);
  EXPECT_NE(
      text.find("    1|    0 " + std::string(51, ' ') + "O" + std::string(49, ' ') + "X +200\n"),
      std::string::npos)
      << text;
}

// Block K[i][j] takes the rows in map[i] and the columns in map[j], renumbered from 1: the 5 at
// (2,3) shows up in K[1][2] as row 2, column 1. Each block prints columns 1..its row count, so the
// 6 at (3,2), which is column 2 of the one-row block K[2][1], is not shown and that row becomes a
// dot.
TEST(SparsePrint, NodeBlocks) {
  SparseMatrix A;
  load(A, {{1, 2, 0}, {3, 4, 5}, {0, 6, 7}});
  LVector2 map;
  map.Resize(2, 2);
  map[1].resize(2, -1);
  map[1][1] = 1, map[1][2] = 2;
  map[2].resize(1, -1);
  map[2][1] = 3;
  EXPECT_EQ(without_addresses(captured([&](FILE* f) { A.print_node_blocks(f, map, "K"); })),
            "\nK\n"
            "\nK[1][1]\nROW 1 OF 2 @ MAP @ DATA @\n(    1) 1.00000000 (    2) 2.00000000 \n"
            "ROW 2 OF 2 @ MAP @ DATA @\n(    1) 3.00000000 (    2) 4.00000000 \n"
            "\nK[1][2]\n.\nROW 2 OF 2 @ MAP @ DATA @\n(    1) 5.00000000 \n"
            "\nK[2][1]\n.\n"
            "\nK[2][2]\nROW 1 OF 1 @ MAP @ DATA @\n(    1) 7.00000000 \n");
  // Block titles are cut at 120 characters.
  const std::string title(150, 't');
  // A title of 150 characters uses up the whole limit, so the block indices that would follow it
  // are cut off too.
  const std::string text = captured([&](FILE* f) { A.print_node_blocks(f, map, title.c_str()); });
  EXPECT_NE(text.find("\n" + std::string(120, 't') + "\nROW 1 OF 2"), std::string::npos);
  EXPECT_EQ(text.find("[1][1]"), std::string::npos);
}

}  // namespace
