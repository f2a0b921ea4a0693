// Tests of the master matrix dumps: headers and block titles in their order, the plain and
// labelled right-side parts, the summary of block dimensions and solver settings.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DebugCapture.h"
#include "support/MasterSystems.h"

namespace {

// Rows I(u.1) B(u.2) G K, all diagonals set, one coupling of the interior row to the global.
struct Printed {
  Printed() {
    master_systems::map_rows(m, 1, 2, 1, 1, {{'I', 1, 1}, {'B', 1, 2}, {'G', 2, 1}, {'K', 3, 1}});
    for (int r = 1; r <= 3; ++r) m.Tmx.add_element(r, r, 0, r);
    // This is the only entry off the diagonal and it has no mirror at (3, 1), so the matrix is not
    // symmetric.
    m.Tmx.add_element(1, 3, 0, 0.5);
    for (int r = 1; r <= 4; ++r) m.RHS[r] = 10 * r;
    // Names are pushed in the order of the variable numbers used in the row list: u is 1, the
    // global 2, the constraint 3.
    m.Vnames.push_text("u");
    m.Vnames.push_text("g");
    m.Vnames.push_text("k");
  }
  MasterMatrix m;
};

// The lines of text that begin with "==" or hold "MATRIX", in order.
std::vector<std::string> titles(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the end and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind("==", 0) == 0 || line.find("MATRIX") != std::string::npos) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// M stands for the interior and boundary rows, so MG prints IG and then BG. The boundary row
// stores nothing in the global column, yet its block keeps its titles.
TEST(MasterMatrixPrint, MatrixBlocksInOrder) {
  Printed p;
  DebugCapture debug;
  // The dump goes to the thread record's debug file, which the capture reads back, so the capture
  // has to exist before this call.
  p.m.print_matrix(find_thread_record(-1)->debug_file, "Matrix", "MG");
  const std::vector<std::string> expected = {
      " Matrix MATRIX MG length=4",
      "== IG matrix ==", "== Interior to Global Couplings ==",
      "== BG matrix ==", "== Boundary to Global Couplings =="};
  EXPECT_EQ(titles(debug.text()), expected);
  EXPECT_NE(debug.text().find("I=1 B=1 M=2 G=1 K=1 T=4\n"), std::string::npos);
}

TEST(MasterMatrixPrint, SymmetrizedMatrixPrintsBothParts) {
  Printed p;
  // No reduction runs here, so the flag is set by hand and must go with the split below, which
  // puts the nonsymmetric part in Tnonsym for the second dump.
  p.m.symmetrized = 1;
  p.m.Tmx.split_symmetric(p.m.Tnonsym);
  DebugCapture debug;
  p.m.print_matrix(find_thread_record(-1)->debug_file, "Matrix", "T");
  const std::vector<std::string> expected = {
      "SYMMETRIZED  Matrix MATRIX T* length=4", "== T matrix ==",
      "NONSYMMETRIC  Matrix MATRIX T* length=4", "== T matrix =="};
  EXPECT_EQ(titles(debug.text()), expected);
}

TEST(MasterMatrixPrint, RightSidePlainAndLabelled) {
  Printed p;
  {
    // The inner scope ends this capture, so the labelled dump further down is read from an empty
    // one and can be compared from its first character.
    DebugCapture debug;
    p.m.print_rhs(find_thread_record(-1)->debug_file, "RHS", 'M');
    const std::string text = debug.text();
    EXPECT_EQ(text.substr(0, 7), "\nRHS M\n");
    EXPECT_NE(text.find("== I rhs =="), std::string::npos);
    EXPECT_NE(text.find("== B rhs =="), std::string::npos);
    EXPECT_EQ(text.find("== G rhs =="), std::string::npos);
  }
  p.m.labelled_dumps = 1;
  DebugCapture debug;
  p.m.print_solution(find_thread_record(-1)->debug_file, "Solution", '*');
  const std::string text = debug.text();
  EXPECT_EQ(text.substr(0, 12), "\nSolution *\n");
  // Labels of interior and boundary rows join the variable name and the coefficient, while the
  // global and the constraint are labelled by number and ignore the names g and k.
  EXPECT_NE(text.find("== uI ==\n(u.1) "), std::string::npos);
  EXPECT_NE(text.find("== uB ==\n(u.2) "), std::string::npos);
  EXPECT_NE(text.find("== uG ==\n(Global 1) "), std::string::npos);
  EXPECT_NE(text.find("== uK ==\n(Constr1) "), std::string::npos);
}

TEST(MasterMatrixPrint, Summary) {
  Printed p;
  DebugCapture debug;
  // One row of each kind makes all sixteen blocks 1 by 1. The settings line shows a matrix on
  // which no strategy was set.
  p.m.print_summary(find_thread_record(-1)->debug_file, "Assembly");
  EXPECT_EQ(debug.text(),
            "Assembly SUMMARY\n"
            "II[1][1] IB[1][1] IG[1][1] IK[1][1] \n"
            "BI[1][1] BB[1][1] BG[1][1] BK[1][1] \n"
            "GI[1][1] GB[1][1] GG[1][1] GK[1][1] \n"
            "KI[1][1] KB[1][1] KG[1][1] KK[1][1] \n"
            "Imethod=Undef Iprecon=Undef Irelerr=1e-06 Ilimit=1000\n");
}

}  // namespace
