// Tests of the grid stage's steps on parsed scripts: the mesh-control defaults by dimension,
// the eigenvector count, the solution lists of steady, time-dependent and eigenvalue
// problems, the counts with globals and constraints, the curved-cell rule, the dimension
// check, a failing mesher, and the signature that keeps a saved initial mesh from being used
// for an edited script.
#include "job/Control.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Joint.h"
#include "eval/SolutionSet.h"
#include "job/MeshSignature.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ParsedProblem.h"
#include "support/TempDir.h"

namespace {


// The unit square with u = 0 on its boundary. It closes the script with END, so everything else
// has to come before it.
const std::string square =
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

// The head carries the sections that precede EQUATIONS, such as VARIABLES and SELECT, and has to
// declare u.
std::string script(const std::string& head) {
  return head + "EQUATIONS u: div(grad(u)) = 0\n" + square;
}

// The default grid density falls with the dimension: 100, 20 and 12. A growth factor of 0 counts
// as not given and becomes 0.25, except that in 3D GROW2D takes the value of GROW3D, here 0.3.
TEST(ControlGrid, MeshControlDefaultsByDimension) {
  struct Case {
    int dimension, ngrid;
    double grow3d, grow2d;
  } cases[] = {{1, 100, 0, 0.25}, {2, 20, 0.3, 0.25}, {3, 12, 0.3, 0.3}};
  for (const Case& c : cases) {
    ParsedProblem t(script("VARIABLES u\n"));
    ASSERT_EQ(t.message, "");
    PDEData& p = t.p();
    // The dimension is overwritten after the parse, so that one 2D script can serve all three
    // cases.
    p.dimension = c.dimension;
    p.GROW3D = c.grow3d;
    p.GROW2D = 0;
    EXPECT_TRUE(Control::sizes(&p));
    EXPECT_EQ(p.settings.NGRID, c.ngrid) << c.dimension;
    EXPECT_EQ(p.GROW2D, c.grow2d) << "3D takes GROW3D";
    EXPECT_EQ(p.GROW3D, c.grow3d > 0 ? c.grow3d : 0.25);
    EXPECT_EQ(p.settings.ASPECT, 2.0);
    EXPECT_EQ(p.settings.GRIDARC, 25.0);
    EXPECT_EQ(p.settings.MERGERR, 0.01);
    EXPECT_EQ(p.settings.OVERSHOOT, 1e-4);
    EXPECT_EQ(p.settings.DEGRADECG, 100.0);
    EXPECT_EQ(p.CHANGELIM, 2.0);
    EXPECT_EQ(p.status_bits, 15);
    ASSERT_NE(p.current_solution, nullptr);
    // The current solution is a plain pointer to the set that uset owns, not a second set.
    EXPECT_EQ(p.current_solution, p.uset.get());
    // The reference cell's centre in barycentric coordinates.
    const double third = 1.0 / 3;
    // The third coordinate is written as 1 - third - third because the comparison below is exact.
    // In doubles this gives 0.33333333333333343, whereas 1.0 / 3 gives 0.33333333333333331.
    const double centres[3][5] = {{0.5, 0.5, 0, 0, 0}, {third, third, 1.0 - third - third, 0, 0},
                                  {0.25, 0.25, 0.25, 0.25, 0}};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(p.cell_centre[k], centres[c.dimension - 1][k]) << c.dimension;
  }
}

// The counterpart of the defaults: sizes fills in only what the script left out, so the four
// selected values must come through unchanged.
TEST(ControlGrid, ValuesTheScriptGaveAreKept) {
  ParsedProblem t(script("VARIABLES u\nSELECT NGRID = 7 ASPECT = 3 MERGERR = 0.2 OVERSHOOT = 1e-3\n"));
  ASSERT_EQ(t.message, "");
  Control::sizes(&t.p());
  EXPECT_EQ(t.p().settings.NGRID, 7);
  EXPECT_EQ(t.p().settings.ASPECT, 3.0);
  EXPECT_EQ(t.p().settings.MERGERR, 0.2);
  EXPECT_EQ(t.p().settings.OVERSHOOT, 1e-3);
}

// Without SUBSPACE the counts fit min(2n, n + 8), the usual choice for subspace iteration: 3 modes
// give min(6, 11) = 6 and 10 modes give min(20, 18) = 18. A given SUBSPACE wins, so 4 modes with 5
// give 5.
TEST(ControlGrid, TheEigenvectorCountFollowsTheModes) {
  struct Case {
    int modes, subspace, expected;
  } cases[] = {{3, 0, 6}, {10, 0, 18}, {4, 5, 5}};
  for (const Case& c : cases) {
    std::string select = "SELECT MODES = " + std::to_string(c.modes);
    // Left out of the script when 0, so that these cases test a SUBSPACE that was not given at
    // all.
    if (c.subspace) select += " SUBSPACE = " + std::to_string(c.subspace);
    ParsedProblem t(script("VARIABLES u\n" + select + "\n"));
    ASSERT_EQ(t.message, "") << select;
    PDEData& p = t.p();
    Control::sizes(&p);
    EXPECT_EQ(p.working_subspace, c.expected) << select;
    ASSERT_TRUE(p.eigu);
    EXPECT_EQ(p.eigu->count, c.expected);
    // Eigenvalue problems get a default a hundred times tighter than the 1e-4 of the other
    // problems.
    EXPECT_EQ(p.settings.OVERSHOOT, 1e-6) << "eigenvalue problems";
  }
}

// The labels, first entries and variables of the mesh's solution lists after sizes and ulinks.
struct Links {
  std::vector<std::string> labels;
  // firstu has one entry per variable, the number of its first list; varno has one entry per list,
  // the number of its variable.
  std::vector<int> firstu, varno;
};
// A parsed script (when it parses) taken through the grid stage's order, size and solution
// list steps, with a linear mesh of its own while it lives.
struct GridLists {
  GridLists(const std::string& text, bool time_dependent) : t(text) {
    // After a failed parse there is nothing to size, so mesh stays null. Users of this struct have
    // to check the message or the mesh first.
    if (!t.message.empty()) return;
    PDEData& p = t.p();
    // Set before ulinks runs, because it decides whether a variable gets one list or six.
    p.time_dependent = time_dependent;
    mesh = std::make_unique<CompMesh>(&p);
    // The problem only borrows the mesh; the unique_ptr below owns it.
    p.mesh = mesh.get();
    p.working_order = 1;
    Control::order_selection(&p);
    Control::sizes(&p);
    Control::ulinks(&p);
  }
  // Takes the borrowed pointer back before the mesh is destroyed, or the problem would be left
  // pointing at freed memory during its own destruction.
  ~GridLists() {
    if (mesh) t.p().mesh = nullptr;
  }
  GridLists(const GridLists&) = delete;
  GridLists& operator=(const GridLists&) = delete;
  ParsedProblem t;
  // Declared after t, so it is destroyed first, while the problem it was built on still exists.
  std::unique_ptr<CompMesh> mesh;
};

Links links_of(const std::string& text, bool time_dependent) {
  GridLists g(text, time_dependent);
  EXPECT_EQ(g.t.message, "");
  Links l;
  // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used where a value is returned,
  // so a failed parse is left here with empty lists.
  if (!g.mesh) return l;
  CompMesh& mesh = *g.mesh;
  // The mesh's lists count from 1, the vectors they are copied into from 0.
  for (int i = 1; i <= mesh.ucofid.length(); ++i) {
    l.labels.push_back(mesh.ucofid[i].c_str());
    l.varno.push_back(mesh.varno[i]);
    EXPECT_NE(mesh.ucoflist[i], nullptr);
    EXPECT_EQ(mesh.ucofnum[i], 3) << "linear triangles";
  }
  for (int i = 1; i <= mesh.firstu.length; ++i) l.firstu.push_back(mesh.firstu[i]);
  return l;
}

// A steady problem has one list per variable. A time-dependent one has six, grouped by variable,
// so V starts at 1 + 6 = 7. Eigenvalue lists are grouped by vector instead: one mode works with
// two vectors, and V of the second is list 2 + 2 = 4. There firstu gives the places within the
// first vector only.
TEST(ControlGrid, SolutionListsOfEachProblemKind) {
  const std::string two = "EQUATIONS u: div(grad(u)) = 0 v: div(grad(v)) = 0\n" + square;
  Links steady = links_of("VARIABLES u v\n" + two, false);
  EXPECT_EQ(steady.labels, (std::vector<std::string>{"U", "V"}));
  EXPECT_EQ(steady.firstu, (std::vector<int>{1, 2}));
  Links timed = links_of("VARIABLES u v\n" + two, true);
  EXPECT_EQ(timed.labels, (std::vector<std::string>{"U.P", "U.N", "U.M", "U.L", "U.T", "U.TN", "V.P",
                                                    "V.N", "V.M", "V.L", "V.T", "V.TN"}));
  EXPECT_EQ(timed.firstu, (std::vector<int>{1, 7}));
  EXPECT_EQ(timed.varno, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
  Links modes = links_of("VARIABLES u v\nSELECT MODES = 1\n" + two, false);
  EXPECT_EQ(modes.labels, (std::vector<std::string>{"U#1", "V#1", "U#2", "V#2"}));
  EXPECT_EQ(modes.firstu, (std::vector<int>{1, 2}));
}

// Global unknowns follow the field variables: the mesh lists name the fields only, the
// solution set keeps one global value per global, and the class count adds the constraints.
TEST(ControlGrid, GlobalsAndConstraintsAreCountedApartFromTheFields) {
  struct Case {
    const char* head;
    int fields, globals, constraints;
    std::vector<std::string> labels;
  } cases[] = {
      {"VARIABLES u\n", 1, 0, 0, {"U"}},
      {"VARIABLES u v\nGLOBAL VARIABLES g\n", 2, 1, 0, {"U", "V"}},
      {"VARIABLES u\nGLOBAL VARIABLES g h\n", 1, 2, 0, {"U"}},
      {"VARIABLES u\nGLOBAL VARIABLES g\nCONSTRAINTS INTEGRAL(u) = 1\n", 1, 1, 1, {"U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    std::string equations = "EQUATIONS u: div(grad(u)) = 0\n";
    if (c.fields == 2) equations += "v: div(grad(v)) = 0\n";
    if (c.globals >= 1) equations += "g: g = 1\n";
    if (c.globals >= 2) equations += "h: h = 2\n";
    GridLists g(std::string(c.head) + equations + square, false);
    ASSERT_EQ(g.t.message, "");
    PDEData& p = g.t.p();
    CompMesh& mesh = *g.mesh;
    EXPECT_EQ(p.variable_count, c.fields);
    EXPECT_EQ(p.global_count, c.globals);
    EXPECT_EQ(p.var_global_count, c.fields + c.globals);
    EXPECT_EQ(p.kval_count, c.constraints);
    // The last case has one field, one global and one constraint, which makes three classes.
    EXPECT_EQ(p.class_count, c.fields + c.globals + c.constraints);
    // One slot more than there are classes, so the highest class number can be used as an index:
    // four slots for three classes.
    EXPECT_EQ(p.bige.size(), static_cast<size_t>(p.class_count + 1));
    EXPECT_EQ(p.rnorm.size(), static_cast<size_t>(p.class_count + 1));
    ASSERT_NE(p.uset, nullptr);
    EXPECT_EQ(p.uset->nodal.length, c.fields);
    EXPECT_EQ(p.uset->global_values.length, c.globals);
    std::vector<std::string> labels;
    for (int i = 1; i <= mesh.ucofid.length(); ++i) labels.push_back(mesh.ucofid[i].c_str());
    // Comparing the whole list also proves that no global has got a list on the mesh.
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(mesh.firstu.length, c.fields);
  }
}

// A steady problem with an iterated block lists the block's variables and keeps a set for
// their values between passes.
TEST(ControlGrid, AnIteratedBlockGetsItsSavedValues) {
  ParsedProblem t("VARIABLES a b c\nEQUATIONS a: -div(grad(a)) = 1\n"
                  "THEN START_ITERATION b: -div(grad(b)) = 1 + c THEN c: -div(grad(c)) = b END_ITERATION\n"
                  "BOUNDARIES\nREGION 1 START(0,0) VALUE(a)=0 VALUE(b)=0 VALUE(c)=0 LINE TO (1,0) TO (1,1) "
                  "TO (0,1) TO CLOSE\nEND\n");
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  Control::sizes(&p);
  // Variables are numbered in the order of their declaration, so b and c are 2 and 3. The equation
  // for a stands before the block and is not part of it.
  EXPECT_EQ(p.iteration_variables, (std::vector<int>{2, 3}));
  ASSERT_TRUE(p.usave);
  // The saved set has room for all three variables, not just the two that are iterated.
  EXPECT_EQ(p.usave->nodal.length, 3);
  ParsedProblem plain(script("VARIABLES u\n"));
  Control::sizes(&plain.p());
  EXPECT_FALSE(plain.p().usave) << "no block, no saved values";
}

// The script asks for curved cells with linear elements. The stage gives way on the curves, not on
// the order: both flags are cleared, and the mesh and the geometric order become linear.
TEST(ControlGrid, CurvedCellsNeedAQuadraticBasis) {
  ParsedProblem t(script("VARIABLES u\nSELECT CURVEGRID ORDER = 1\n"));
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  p.settings.CURVEALL = 1;
  // Catches whatever the stage may raise, because the test is about the settings it leaves behind.
  const std::string error = raised([&] { Control::do_gridgen(&p); });
  EXPECT_EQ(p.settings.CURVEGRID, 0);
  EXPECT_EQ(p.settings.CURVEALL, 0);
  ASSERT_NE(p.mesh, nullptr);
  EXPECT_EQ(p.mesh->curvegrid, 0);
  EXPECT_EQ(p.geometric_order, 1);
}

TEST(ControlGrid, AFailingMesherIsLoggedAndEndsTheAutomaticTransfer) {
  ParsedProblem t(script("VARIABLES u\n"));
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  p.AUTOTRANSFER = 1;
  // Forcing 3D on a flat script is what makes the mesher fail: there are no layers to build from.
  p.dimension = 3;
  std::string log;
  // The stage logs the exception and passes it on, so the message arrives here as well as the
  // trace in the log.
  const std::string error = raised([&] { Control::do_gridgen(&p); }, &log);
  // A 3D problem without a layered domain has nothing for the 3D mesher to build.
  EXPECT_EQ(error, "Error: No layered domain to mesh in 3D\n");
  EXPECT_NE(log.find("do_gridgen Catches RTException (1,"), std::string::npos) << log;
  // The failure clears the setting made above.
  EXPECT_EQ(p.AUTOTRANSFER, 0);
}

TEST(ControlGrid, ALayeredScriptBuildsItsThreeDimensionalDomainBeforeTheMesher) {
  ParsedProblem t("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n"
                  "EXTRUSION z = 0, 1, 2\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) "
                  "TO (0,1) TO CLOSE\nEND\n");
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  // Fetched before the stage runs, to show afterwards that the same spec is still in place while
  // the problem's domain has become the 3D one built from it.
  DomainSpec* spec = p.layered_domain;
  ASSERT_NE(spec, nullptr);
  const std::string error = raised([&] { Control::do_gridgen(&p); });
  // The 3D mesh driver meshes the sheets of D3 and fills both layers with tetrahedra.
  EXPECT_EQ(error, "");
  ASSERT_NE(spec->d3(), nullptr);
  EXPECT_EQ(p.domain, spec->d3());
  EXPECT_EQ(p.layered_domain, spec);
  ASSERT_NE(p.mesh, nullptr);
  EXPECT_EQ(p.mesh->domain, spec->d3());
  EXPECT_EQ(p.mesh->dim, 3);
  EXPECT_GT(p.mesh->ncells, 0);
  // Three surfaces, z = 0, 1 and 2, bound two layers, and the single region counts once in each.
  EXPECT_EQ(p.region_count, 2);
  // Four corners of the square on each of three surfaces: 4 * 3 = 12.
  EXPECT_EQ(p.domain->joints->count, 12);
}

TEST(ControlGrid, ADimensionOutsideOneToThreeIsRefused) {
  ParsedProblem t(script("VARIABLES u\n"));
  ASSERT_EQ(t.message, "");
  t.p().dimension = 4;
  EXPECT_EQ(raised([&] { Control::do_gridgen(&t.p()); }), "Error: ILLEGAL DIMENSION 4\n");
}

// The mesh file itself is not created here. matches decides from the signature, and only the name
// of the dump is needed to find it.
TEST(ControlGrid, ASavedMeshMatchesOnlyItsOwnScript) {
  TempDir dir;
  const std::string path = dir.file("job.pde");
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before the signature is made.
  std::ofstream(path) << script("VARIABLES u\n");
  PDEData p;
  // The folder is given with its final slash, ready for the file name to follow.
  p.script_folder.assign_text((dir.path() + "/").c_str());
  p.script_file.assign_text("job.pde");
  const BString dump((dir.file("job_initialmesh.xfr")).c_str());
  EXPECT_FALSE(MeshSignature::matches(p, dump)) << "no signature yet";
  MeshSignature::write(p, dump);
  EXPECT_TRUE(MeshSignature::matches(p, dump));
  p.param_texts.push_back(BString("k=2"));
  EXPECT_FALSE(MeshSignature::matches(p, dump)) << "a command-line definition changed";
  // Back to the state that matched, so that the next mismatch can come only from the edited
  // script.
  p.param_texts.clear();
  // Even an added comment counts as a change, although it has no effect on the mesh.
  std::ofstream(path, std::ios::app) << "{ edited }\n";
  EXPECT_FALSE(MeshSignature::matches(p, dump)) << "the script changed";
}

}  // namespace

namespace {

TEST(ControlGrid, ASavedMeshMatchesOnlyTheTablesItWasMadeWith) {
  TempDir dir;
  const std::string path = dir.file("job.pde");
  const std::string table = dir.file("edge.tbl");
  std::ofstream(path) << script("VARIABLES u\n");
  std::ofstream(table) << "x 2 0 1 DATA 0 1\n";
  PDEData p;
  p.script_folder.assign_text((dir.path() + "/").c_str());
  p.script_file.assign_text("job.pde");
  p.table_files.push_back(BString(table.c_str()));
  const BString dump((dir.file("job_initialmesh.xfr")).c_str());
  MeshSignature::write(p, dump);
  EXPECT_TRUE(MeshSignature::matches(p, dump));
  // The new text is as long as the old one, so comparing file sizes would not reveal the change.
  std::ofstream(table) << "x 2 0 1 DATA 0 2\n";
  EXPECT_FALSE(MeshSignature::matches(p, dump)) << "a table file changed";
  // Writing the old contents again restores the match, so it depends on what the table holds and
  // not on when it was written.
  std::ofstream(table) << "x 2 0 1 DATA 0 1\n";
  EXPECT_TRUE(MeshSignature::matches(p, dump)) << "the table as it was";
  p.table_files.clear();
  EXPECT_FALSE(MeshSignature::matches(p, dump)) << "the script no longer reads the table";
}

}  // namespace
