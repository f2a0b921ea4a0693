// The Jacobian assembly driver: the textbook P1 stiffness of the two-triangle unit square,
// the equation scales and their signs, the progress mask, and the failures of a worker (an
// evaluation error and an injected signal) with the assembly after them.
#include "solve/Coupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/GlobalData.h"
#include "eval/EvaluatorPool.h"
#include "solve/CouplingLookups.h"
#include "support/AssemblyBench.h"
#include "support/DebugCapture.h"
#include "support/JacobianForms.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/TreeLog.h"
#include "text/TextFile.h"

using namespace tb;

TEST(CouplingDriverTest, TwoTriangleUnitSquareGivesTheTextbookStiffness) {
  AssemblyBench b(2, 1, 1);
  b.jacobian(1, 1, stiffness(2));
  Coupling::build_matrix(b.p, b.S, 0);
  const DMatrix A = b.dense();
  // Nodes (0,0), (1,0), (0,1), (1,1); the diagonal runs from the first to the last.
  const double K[4][4] = {{1, -0.5, -0.5, 0}, {-0.5, 1, 0, -0.5}, {-0.5, 0, 1, -0.5}, {0, -0.5, -0.5, 1}};
  ASSERT_EQ(A.I, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(A(i, j), K[i - 1][j - 1], 1e-14) << i << "," << j;
  // Each element block has the eigenvalues 0, 1/2 and 3/2: bige = sqrt((1.5^2 + 1.5^2) / 2).
  EXPECT_NEAR(coupling_lookups::bige(b.p)[1], 1.5, 2e-3);
  EXPECT_EQ(b.p.pose[1], 2);
  EXPECT_EQ(b.p.nege[1], 0);
  EXPECT_EQ(b.p.progress.label, "");
  EXPECT_EQ(b.p.progress_mask, 31);
}

TEST(CouplingDriverTest, EquationScaleSigns) {
  struct Case {
    double factor;  // of the stiffness of variable 2; 0: no block at all
    double bige;
    int pose, nege;
  };
  // Variable 1 always has the plain stiffness; variable 2 is negated, zero or absent.
  const Case cases[] = {{-1, -1.5, 0, 2}, {0, 0, 0, 2}, {2, 3, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.factor);
    AssemblyBench b(2, 1, 1, 2);
    b.jacobian(1, 1, stiffness(2));
    b.jacobian(2, 2, k.factor == 0 ? weighted(mul(num(0), basis()), 1) : stiffness(2, num(k.factor)));
    Coupling::build_matrix(b.p, b.S, 0);
    EXPECT_NEAR(coupling_lookups::bige(b.p)[2], k.bige, 3e-3 * std::fabs(k.bige) + 1e-300);
    EXPECT_EQ(b.p.pose[2], k.pose);
    EXPECT_EQ(b.p.nege[2], k.nege);
    EXPECT_GT(coupling_lookups::bige(b.p)[1], 0);
  }
  // A tie of positive and non-positive blocks keeps the scale positive: on two cells, the
  // block is the stiffness on one and its negative on the other (factor 1 - 2 [x > y]).
  AssemblyBench b(2, 1, 1);
  b.jacobian(1, 1, stiffness(2, sub(num(1), mul(num(2), bin(treeop::gtrop, coord(1), coord(2))))));
  Coupling::build_matrix(b.p, b.S, 0);
  EXPECT_EQ(b.p.pose[1], 1);
  EXPECT_EQ(b.p.nege[1], 1);
  EXPECT_NEAR(coupling_lookups::bige(b.p)[1], 1.5, 2e-3);
}

TEST(CouplingDriverTest, ProgressMask) {
  const int table[][2] = {{0, 31}, {2, 31}, {3300, 31}, {6399, 31}, {6400, 63}, {12799, 63},
                          {12800, 127}, {100000, 511}};
  for (const auto& row : table) EXPECT_EQ(Coupling::progress_mask(row[0]), row[1]) << row[0];
}

TEST(CouplingDriverTest, AWorkerEvaluationErrorIsRaisedAtTheScriptLine) {
  AssemblyBench b(2, 4, 1);
  b.workers(4);
  // The Jacobian tree carries the script position of its equation.
  TextFile file;
  Tree* bad = weighted(mul(leaf(treeop::undef), basis(1)), 0, 1);
  bad->where.file = &file;
  bad->where.start_line = 7;
  bad->where.start_column = 3;
  b.jacobian(1, 1, bad);
  DebugCapture debug;
  std::string message;
  try {
    Coupling::build_matrix(b.p, b.S, 0);
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_parse);
    message = e.message();
  }
  EXPECT_EQ(message.rfind("Line 7 Col 3: ", 0), 0u) << message;
  EXPECT_EQ(b.p.interrupt_word.load(), 5);
  EXPECT_EQ(b.p.failed_tree, bad);
  // The pools are balanced: the next assembly borrows and returns again.
  EXPECT_EQ(ThreadWorkspace::of_thread(current_thread_index(-1)).pool->top, 0);
}

TEST(CouplingDriverTest, AFailingEvaluationLogsItsTreeUnderThePartialMatrixHeading) {
  // One thread: the calling thread's debug file receives the report.
  AssemblyBench b(2, 4, 1);
  TextFile file;
  Tree* bad = weighted(mul(leaf(treeop::undef), basis(1)), 0, 1);
  bad->where.file = &file;
  bad->where.start_line = 7;
  bad->where.start_column = 3;
  b.jacobian(1, 1, bad);
  DebugCapture debug;
  std::string message;
  try {
    Coupling::build_matrix(b.p, b.S, 0);
  } catch (const RTException& e) {
    message = e.message() ? e.message() : "";
  }
  const std::string located =
      "Line 7 Col 3: Expression Evaluator has encountered\nan ILLEGAL OPERATOR (undef)";
  // Raised with its position once, as the worker's evaluator gave it.
  EXPECT_EQ(message, located);
  ASSERT_NE(b.p.failed_tree, nullptr);
  std::string expected = tree_log(b.p.failed_tree, ("PARTIAL_MATRIX: " + located + "\nEVALUATING").c_str());
  if (b.p.failed_context) expected += tree_log(b.p.failed_context, "IN CONTEXT");
  const std::string text = debug.text();
  const size_t at = text.find("PARTIAL_MATRIX: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at), expected);
}

TEST(CouplingDriverTest, AnInjectedSignalInAWorkerEndsTheAssemblyCleanly) {
  AssemblyBench b(2, 6, 2);
  b.workers(4);
  b.jacobian(1, 1, stiffness(2, add(num(1), mul(var("u1"), var("u1")))));
  for (int c = 1; c <= b.mesh.meshdof; ++c) b.S.nodal[1][c] = 0.01 * c;
  Coupling::build_matrix(b.p, b.S, 0);
  const DMatrix before = b.dense();
  global_data().fault_rate = 0x100 | 3;  // worker 3, every time
  std::string log;
  int category = 0;
  {
    LogCapture capture;
    try {
      Coupling::build_matrix(b.p, b.S, 0);
    } catch (const RTException& e) {
      category = e.category();
    }
    log = capture.text();
  }
  global_data().fault_rate = 0;
  EXPECT_EQ(category, stop_exec);
  EXPECT_NE(log.find("Error in Coupling::partial_matrix: "), std::string::npos) << log;
  b.p.interrupt_word = 0;
  Coupling::build_matrix(b.p, b.S, 0);
  const DMatrix after = b.dense();
  for (int i = 1; i <= before.I; ++i)
    for (int j = 1; j <= before.J; ++j) ASSERT_NEAR(after(i, j), before(i, j), 1e-13) << i << "," << j;
  for (int w = 1; w <= b.team->count(); ++w)
    EXPECT_EQ(ThreadWorkspace::of_thread(b.team->worker(w)->index()).pool->top, 0) << w;
}
