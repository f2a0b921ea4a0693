// Transferred fields on a generated mesh: values along rows of points are exact for a field
// the file's basis holds, and consecutive points are found by a walk from the last cell
// rather than by a search of the point tree.
#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "job/JobState.h"
#include "problem/Evaluator.h"
#include "problem/Transfer.h"
#include "support/GriddedScript.h"
#include "support/LogCapture.h"
#include "support/ParsedProblem.h"
#include "text/symtab.h"

namespace {

const char* const square =
    "SELECT NGRID=10\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 "
    "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

TEST(EvaluatorTransfer, RowsOfPointsAreExactAndWalkFromTheLastCell) {
  TempDir dir;
  GriddedScript source(square, 2);
  ASSERT_EQ(source.parse, "");
  {
    LogCapture quiet(true);
    ASSERT_EQ(source.grid(), PDEGridded);
  }
  source.write_field(dir, "f.xfr");
  ParsedProblem pp("TITLE 't'\nVARIABLES u\nDEFINITIONS\nTRANSFER('" + dir.file("f.xfr") +
                   "', a)\nEQUATIONS\n u: div(grad(u)) = 0\nBOUNDARIES\n REGION 1\n  START(0,0) LINE TO (1,0) TO "
                   "(1,1) TO (0,1) TO CLOSE\nEND");
  ASSERT_EQ(pp.message, "");
  IDRecord* a = pp.s.record("A");
  ASSERT_NE(a, nullptr);
  const Transfer& t = *pp.p().transfers.at(1);
  ASSERT_GT(t.mesh->ncells, 100);
  Evaluator ev;
  ev.bind(pp.p().handle);
  constexpr int n = 40;
  int points = 0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = (i % 2 ? n - j : j) / double(n), y = i / double(n);  // rows back and forth
      ev.place_point(DPoint3{x, y, 0});
      EXPECT_NEAR(ev.eval_root(a->tree), x * x + y * y, 1e-9) << x << "," << y;
      ++points;
    }
  // One tree search starts the walk; the rest walk from the cell before (the corners of the
  // square, where the walk meets the boundary, may search again).
  EXPECT_LT(t.mesh->finder.lookups.load(), 10) << points << " points";
}

}  // namespace
