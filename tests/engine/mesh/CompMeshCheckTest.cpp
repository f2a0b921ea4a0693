// Tests of the computational mesh's consistency check: the report level, the coefficient
// invariants on a table of corrupted numberings (returned texts and log lines), the tables
// skipped without sides, the exception line, and the trap reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/CompMeshFixtures.h"
#include "support/DialogRecord.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The mismatch text for a solution vector holds that vector's address, so the expected string has
// to be built at run time with the same %p format.
std::string pointer_text(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// The sources of the level are raised one at a time: the argument, the mesh's own debug_compmesh,
// and the PERIODICS entry of the problem's debug flags. A sound mesh returns an empty text in all
// four rows, so the DEAD line in the log is the one visible effect of the level.
TEST(CompMeshCheckTest, FreshNumberingPassesAndTheLevelIsTheLargestOfThree) {
  struct Case {
    const char* name;
    std::function<void(NumberedSquare&)> set;
    int level;
    bool dead_line;
  } cases[] = {
      {"all zero", [](NumberedSquare&) {}, 0, false},
      {"argument", [](NumberedSquare&) {}, 1, true},
      {"COMPMESH level", [](NumberedSquare& s) { s.mesh.debug_compmesh = 2; }, 0, true},
      {"PERIODICS debug level",
       [](NumberedSquare& s) {
         // The flag's name and its value go into two separate lists, so both pushes are needed to
         // set it.
         s.pde.dbflag_names.push_text("PERIODICS");
         s.pde.dbflag_values.push(0, 1);
       },
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedSquare s(2, 2);
    c.set(s);
    LogCapture log(true);
    EXPECT_EQ(s.mesh.check_mesh("TEST", 0x13f, c.level), "");
    EXPECT_EQ(log.text(), c.dead_line ? "DEAD(Cells 0, Nodes 0, Sides 0, Legs 0)\n" : "");
  }
}

// The returned text and the log are compared separately because some faults reach the log alone. A
// doubled reference, for example, returns an empty text while the log names the coefficient left
// without a carrier.
TEST(CompMeshCheckTest, CorruptedNumberings) {
  struct Case {
    const char* name;
    std::function<void(NumberedSquare&)> corrupt;
    std::string result;
    std::string log_part;
  } cases[] = {
      {"unreferenced live coefficient", [](NumberedSquare& s) { s.mesh.new_coeff(basis_node, 1, 1); },
       "MESHDOF MISMATCH (25+0)25:26!",
       "UNREFERENCED LIVE COEFFICIENT 26\n"
       "MISMATCH: Live coefficients(25) + dead coefficients(0) != meshdof(26)\n"},
      {"reference out of range", [](NumberedSquare& s) { s.mesh.nodecoflist[1][3] = 999; },
       "BAD Node[1][3] COEFFICIENT REFERENCE 999!", "BAD Node[1][3] COEFFICIENT REFERENCE 999!\n"},
      {"side reference zero", [](NumberedSquare& s) { s.mesh.sidecoflist[1][4] = 0; },
       "BAD Side[1][4] COEFFICIENT REFERENCE 0!", "BAD Side[1][4] COEFFICIENT REFERENCE 0!\n"},
      {"two references", [](NumberedSquare& s) { s.mesh.sidecoflist[1][2] = s.mesh.sidecoflist[1][1]; }, "",
       "UNREFERENCED LIVE COEFFICIENT 11\n"},
      {"dead coefficient referenced", [](NumberedSquare& s) { s.mesh.kill_coeff(5); }, "MESHDOF MISMATCH (25+1)26:25!",
       "DEAD COEFFICIENT 5 REFERENCED \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberedSquare s(2, 2);  // 9 nodes, 16 sides
    // The numbers in the table rest on this total: nodes take 1 to 9 and sides 10 to 25, so side 1
    // holds 10 and side 2 holds 11.
    ASSERT_EQ(s.mesh.meshdof, 25);
    c.corrupt(s);
    LogCapture log(true);
    EXPECT_EQ(s.mesh.check_mesh("TEST", 0x100, 0), c.result);
    EXPECT_TRUE(contains(log.text(), c.log_part)) << log.text();
  }
  // This repeats the doubled reference to look for the other half of its report: side 2 now also
  // names 10, which is counted twice, while its former 11 is the unreferenced one in the table
  // above.
  NumberedSquare s(2, 2);
  s.mesh.sidecoflist[1][2] = s.mesh.sidecoflist[1][1];
  LogCapture log(true);
  s.mesh.check_mesh("TEST", 0x100, 0);
  EXPECT_TRUE(contains(log.text(), "MULTIPLE REFERENCES TO COEFFICIENT 10\n")) << log.text();

  NumberedSquare shortened(1, 1);
  // The linear square has four nodes and so four coefficients; cutting the vector to three entries
  // gives the 3::4 in the message.
  shortened.u.length = 3;
  const std::string expected = "ULIST MISMATCH (1," + pointer_text(&shortened.u) + ") 3::4!";
  LogCapture log2(true);
  EXPECT_EQ(shortened.mesh.check_mesh("TEST", 0x100, 0), expected);
  EXPECT_TRUE(contains(log2.text(), expected + "\n"));
}

TEST(CompMeshCheckTest, WithoutSidesNeitherCoefficientsNorImagesAreChecked) {
  NumberedSquare s(1, 1);
  // The bad reference stays in place for both calls below, so the empty first result comes from
  // validsides being 0 and not from a sound table.
  s.mesh.nodecoflist[1][2] = 999;
  s.mesh.validsides = 0;
  EXPECT_EQ(s.mesh.check_mesh("TEST", 0x300, 0), "");
  s.mesh.validsides = 1;
  // With imaging off, the text returned is the coefficient complaint alone, although the flags are
  // the same as in the first call.
  s.mesh.imaging = 0;
  EXPECT_EQ(s.mesh.check_mesh("TEST", 0x300, 0), "BAD Node[1][2] COEFFICIENT REFERENCE 999!");
}

TEST(CompMeshCheckTest, AnExceptionPassingThroughIsLogged) {
  NumberedSquare s(1, 1);  // quiet: the core trap's pause raises
  // Cell 2 drops its link to cell 1 while cell 1 still lists cell 2, which leaves the neighbour
  // table one-sided.
  s.mesh.nabor(2, s.mesh.nabor_index(2, 1)) = 0;
  std::string log;
  // The text must not be empty: the check logs the exception and lets it go on to the caller.
  EXPECT_NE(raised([&] { s.mesh.check_mesh("TEST", 0x10, 0); }, &log), "");
  EXPECT_TRUE(contains(log, "CHECK_MESH CATCHES EXCEPTION\n")) << log;
}

TEST(CompMeshCheckTest, TrapTextsAndTheDeadCellTrap) {
  NumberedSquare s(1, 1);
  CompMesh& m = s.mesh;
  // A quiet problem raises at a pause, so quiet is turned off to let the traps below return their
  // texts. The list of paused texts is shared, hence the clearing before anything is counted.
  s.pde.quiet = false;
  paused_texts().clear();
  m.trapping = 1;
  EXPECT_EQ(m.trapnodeimage(4, 2), "Garbled Periodic Image at Node 4\n(1,1,0)\nThe Mesh Generator is confused.");
  // The point printed is the cell's centre: the corners (0,0), (1,0) and (1,1) average to (2/3,
  // 1/3).
  EXPECT_EQ(m.trapcellimage(1, -2),
            "Garbled Periodic Image -2 at Cell 1\n(0.666667,0.333333,0)\nThe Mesh Generator is confused.");
  // The trap builds its text without judging the numbers: 3 + 1 equals the meshdof of 4 here, and
  // the message is still returned and paused on.
  EXPECT_EQ(m.trapmeshdof(3, 1), "MESHDOF MISMATCH (3+1)4:4!");
  ASSERT_EQ(paused_texts().size(), 3u);
  EXPECT_EQ(paused_texts()[2], "MESHDOF MISMATCH (3+1)4:4!");

  // With trapping off, these two traps write their log line but return an empty text and do not
  // pause, so the count of paused texts stays at three.
  m.trapping = 0;
  LogCapture log(true);
  EXPECT_EQ(m.trapcoefref(4, 1, 2, 0), "");
  EXPECT_TRUE(contains(log.text(), "BAD Cell[1][2] COEFFICIENT REFERENCE 0!\n"));
  EXPECT_EQ(m.trapsideimage(3, 1), "");
  EXPECT_TRUE(contains(log.text(), "BAD PERIODIC IMAGE FOR SIDE 3(1)!\n"));
  EXPECT_EQ(paused_texts().size(), 3u);

  std::string trap_log;
  // A reference to a dead cell raises even with trapping off and quiet off; the text is also
  // logged, without the "Error: " prefix.
  EXPECT_EQ(raised([&] { m.trapdeadcell("SIDE", 3, 7); }, &trap_log), "Error: SIDE 3 References DEAD Cell 7\n");
  EXPECT_TRUE(contains(trap_log, "SIDE 3 References DEAD Cell 7\n"));
}

}  // namespace
