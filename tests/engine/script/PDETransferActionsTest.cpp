// Transfer statements: a written transfer file read back through TRANSFER, its names bound to
// the file's fields and evaluated at points; the mesh-transfer slot; RESTART; the no-run mode;
// and the located messages of every failure.
#include "script/PDETransferActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/GlobalData.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/IDRecord.h"
#include "job/Config.h"
#include "problem/Transfer.h"
#include "support/DialogRecord.h"
#include "support/ParsedProblem.h"
#include "support/TempDir.h"
#include "support/TransferSquare.h"

namespace {

// A script whose DEFINITIONS hold the given statement.
std::string script(const std::string& statement, const std::string& before = "") {
  return "TITLE 't'\nVARIABLES u\nDEFINITIONS\n" + before + statement +
         "\nEQUATIONS\n u: div(grad(u)) = 0\nBOUNDARIES\n REGION 1\n  START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) "
         "TO CLOSE\nEND\n";
}

// The first line of a parse error's text, after its "Line L Col C: " position.
std::string first_line(const std::string& s) {
  const size_t col = s.find(" Col ");
  const size_t start = col == std::string::npos ? 0 : s.find(": ", col) + 2;
  return s.substr(start, s.find('\n', start) - start);
}

struct Written {
  TransferSquare job{2, 1};
  std::string path;
  std::string text;
  Written() {
    text = job.write("t.xfr", true);
    path = job.dir.file("t.xfr");
  }
};

double value_at(ParsedProblem& pp, const char* name, double x, double y) {
  IDRecord* r = pp.s.record(name);
  EXPECT_NE(r, nullptr) << name;
  if (!r) return 0;
  Evaluator ev;
  ev.bind(pp.p().handle);
  ev.place_point(DPoint3{x, y, 0});
  return ev.eval_root(r->tree);
}

TEST(PDETransferActions, NamesTakeTheFieldsOfTheFile) {
  Written w;
  ParsedProblem pp(script("TRANSFER('" + w.path + "', a, b)"));
  ASSERT_EQ(pp.message, "");
  PDEData& p = pp.p();
  ASSERT_EQ(p.transfers.count(), 1);
  const Transfer& t = *p.transfers.at(1);
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.mesh_transfer, 0);
  EXPECT_EQ(p.transfer_mesh, nullptr);
  EXPECT_STREQ(t.mesh->finder.name.c_str(), "Transferer");
  IDRecord* a = pp.s.record("A");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->tree, nullptr);
  EXPECT_EQ(a->tree->op, treeop::xferval);
  EXPECT_EQ(a->tree->index, 1);
  EXPECT_EQ(a->tree->idat, 1);
  // The quadratic field is exact in the quadratic cells, inside, on the diagonal and at
  // the corners; the constant is the same everywhere, even outside the mesh.
  const double points[][2] = {{0.3, 0.6}, {0.5, 0.5}, {0.9, 0.05}, {0, 0}, {1, 1}, {0.25, 0}};
  for (const auto& q : points)
    EXPECT_NEAR(value_at(pp, "A", q[0], q[1]), q[0] * q[0] + q[1] * q[1], 1e-10) << q[0] << "," << q[1];
  EXPECT_EQ(value_at(pp, "B", 7, 7), 3.0);
}

// Inside a cell of the problem's own mesh the value is taken at the point itself: the pull
// toward the cell's centre is only for points the transfer mesh does not hold.
TEST(PDETransferActions, ValuesInsideACellAreNotPulledTowardItsCentre) {
  Written w;
  ParsedProblem pp(script("TRANSFER('" + w.path + "', a)"));
  ASSERT_EQ(pp.message, "");
  IDRecord* a = pp.s.record("A");
  ASSERT_NE(a, nullptr);
  Evaluator ev;
  ev.bind(pp.p().handle);
  ev.set_mesh(w.job.mesh);
  w.job.mesh.load_element(*ev.cell, 1);
  const double points[][2] = {{0.6, 0.2}, {0.9, 0.7}, {0.3, 0.1}};
  for (const auto& q : points) {
    ev.place_point(DPoint3{q[0], q[1], 0});
    EXPECT_NEAR(ev.eval_root(a->tree), q[0] * q[0] + q[1] * q[1], 1e-10) << q[0] << "," << q[1];
  }
}

TEST(PDETransferActions, FileNamedByAStringDefinition) {
  Written w;
  ParsedProblem pp(script("TRANSFER(f, a)", "f = '" + w.path + "'\n"));
  ASSERT_EQ(pp.message, "");
  EXPECT_NEAR(value_at(pp, "A", 0.5, 0.25), 0.3125, 1e-10);
}

TEST(PDETransferActions, MeshTransferTakesTheSlotOnce) {
  Written w;
  ParsedProblem pp(script("TRANSFERMESH('" + w.path + "', a)"));
  ASSERT_EQ(pp.message, "");
  PDEData& p = pp.p();
  ASSERT_EQ(p.transfers.count(), 1);
  EXPECT_EQ(p.transfer_mesh, p.transfers.at(1));
  EXPECT_EQ(p.transfers.at(1)->mesh_transfer, 1);
  EXPECT_EQ(p.transfers.at(1)->with_time, 0);
  EXPECT_EQ(p.AUTOMESH, 0);
  ParsedProblem timed(script("TRANSFERMESHTIME('" + w.path + "')"));
  ASSERT_EQ(timed.message, "");
  EXPECT_EQ(timed.p().transfers.at(1)->with_time, 1);
  ParsedProblem twice(script("TRANSFERMESH('" + w.path + "')\nTRANSFERMESH('" + w.path + "')"));
  EXPECT_EQ(first_line(twice.message), "Conflicting Mesh Transfers");
}

// The first TRANSFERMESHTIME a user's programs parse says once that the statement is
// deprecated and marks the preferences; it reads its file with the time each time.
TEST(PDETransferActions, TheFirstTimedMeshTransferSaysOnceThatItIsDeprecated) {
  Written w;
  TempDir home;
  const char* old_home = getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  setenv("HOME", home.path().c_str(), 1);
  config().TRANSFERMESHTIME.value = 0;
  dialog_texts().clear();
  for (int run = 0; run < 2; ++run) {
    ScriptRun s;
    s.problem.quiet = false;
    EXPECT_EQ(s.run(script("TRANSFERMESHTIME('" + w.path + "')")), "") << run;
    ASSERT_EQ(s.problem.transfers.count(), 1) << run;
    EXPECT_EQ(s.problem.transfers.at(1)->with_time, 1) << run;
  }
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_EQ(dialog_texts()[0],
            "warning Warning: \"TRANSFERMESHTIME\" is deprecated. \nConsider using the RESTART facility "
            "instead.\nTRANSFERMESHTIME will continue to be accepted for compatibility.\n(this warning will "
            "not be repeated)");
  const std::string folder = home.file("Varnoke8user");
  EXPECT_NE(TempDir::read_file(folder + "/varnoke8.ini").find("[TRANSFERMESHTIME]\n"), std::string::npos);
  remove((folder + "/varnoke8.ini").c_str());
  rmdir(folder.c_str());
  if (old_home) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
  config().TRANSFERMESHTIME.value = 0;
}

TEST(PDETransferActions, FailuresAreLocatedMessages) {
  Written w;
  const std::string damaged = w.job.dir.file("bad.xfr");
  {
    std::string text = w.text;
    text.replace(text.find(" CELLS"), 6, " CELLZ");
    FILE* f = std::fopen(damaged.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  const std::string missing = w.job.dir.file("none.xfr");
  struct Case {
    std::string statement, before, message;
  } cases[] = {
      {"TRANSFER('" + missing + "', a)", "", "Missing Transfer File: " + missing},
      {"TRANSFER('" + w.path + "', a, b, c)", "", "No Data For This Name"},
      {"TRANSFER(n, a)", "n = 2\n", "Transfer1 sees ILLEGAL 5"},
      {"TRANSFERMESH(n, a)", "n = 2\n", "TransferMesh1 sees ILLEGAL 5"},
      {"TRANSFER('" + damaged + "', a)", "", "Invalid Transfer File"},
      {"TRANSFER('" + w.job.dir.path() + "', a)", "", "Error Opening Transfer File"},
  };
  for (const Case& c : cases) {
    ParsedProblem pp(script(c.statement, c.before));
    EXPECT_EQ(first_line(pp.message), c.message) << c.statement;
    // Every failure names the statement's line.
    EXPECT_NE(pp.message.find(c.before.empty() ? "Line 4 " : "Line 5 "), std::string::npos) << pp.message;
  }
  // The reader's reason follows the file name.
  ParsedProblem pp(script("TRANSFER('" + damaged + "', a)"));
  EXPECT_NE(pp.message.find(" '" + damaged + "':\n "), std::string::npos) << pp.message;
}

TEST(PDETransferActions, RestartReadsTheNamedFileAsATimedMeshTransfer) {
  Written w;
  ParsedProblem pp(script("RESTART('" + w.path + "')"));
  ASSERT_EQ(pp.message, "");
  PDEData& p = pp.p();
  ASSERT_EQ(p.transfers.count(), 1);
  const Transfer& t = *p.transfers.at(1);
  EXPECT_EQ(p.transfer_mesh, &t);
  EXPECT_EQ(t.restart, 1);
  EXPECT_EQ(t.with_time, 1);
  const std::string missing = w.job.dir.file("gone_restart.xfr");
  ParsedProblem lost(script("RESTART('" + missing + "')"));
  EXPECT_EQ(first_line(lost.message), "Missing Transfer File: " + missing);
}

// No-run mode: statements are parsed and records made, but nothing is read; a missing
// TRANSFER file still fails, a missing RESTART file does not.
TEST(PDETransferActions, NoRunModeReadsNothing) {
  Written w;
  GlobalData& g = global_data();
  g.no_run = 1;
  ParsedProblem pp(script("TRANSFER('" + w.path + "', a, b, c)"));
  ParsedProblem gone(script("TRANSFER('" + w.job.dir.file("none.xfr") + "', a)"));
  ParsedProblem restart(script("RESTART('" + w.job.dir.file("none.xfr") + "')"));
  g.no_run = 0;
  ASSERT_EQ(pp.message, "");
  ASSERT_EQ(pp.p().transfers.count(), 1);
  EXPECT_EQ(pp.p().transfers.at(1)->loaded, 0);
  EXPECT_NE(pp.s.record("C"), nullptr);
  EXPECT_EQ(first_line(gone.message), "Missing Transfer File: " + w.job.dir.file("none.xfr"));
  EXPECT_EQ(restart.message, "");
  EXPECT_EQ(restart.p().transfers.count(), 0);
}

}  // namespace
