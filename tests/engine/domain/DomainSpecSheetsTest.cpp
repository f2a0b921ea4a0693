// The layered domain of parsed 3D scripts: the parse fills it, and its sheet and layer domains
// take the regions, functions, joints, edges and loops the script gives each surface and
// layer (per-region functions and their curvature, MERGE, LIMITED, 3D fixed points, the copy
// with its renumbering and combined BC sets, the continuity report).
#include "domain/DomainSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/BCTable.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {

const char square[] = " START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE ";
const char inner[] = " START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE ";

std::string script3(const std::string& definitions, const std::string& extrusion,
                    const std::string& boundaries) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS " + definitions +
         "\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion + "\nBOUNDARIES\n" + boundaries + "\nEND";
}

// A parsed script's layered domain with an evaluator for its functions.
struct Layered {
  ScriptRun run;
  Evaluator ev;
  explicit Layered(const std::string& text) {
    message = run.run(text);
    if (!ev.point) ev.point = &ev.cell->point;
  }
  DomainSpec& spec() { return *run.problem.layered_domain; }
  void sheets() {
    Modifier m(&run.problem);
    spec().sheet_funs(m);
  }
  void inclusions() {
    for (int s = 1; s <= spec().sheetdomains.count; ++s) spec().domain_inclusions(s, ev);
  }
  // Minus the region function of sheet s's region r at (x, y): the surface height there.
  double height(int s, int r, double x, double y) {
    const Domain& D = spec().sheetdomains[s];
    ev.place_point({x, y, 0});
    return -ev.eval(D.sheetreg[r]);
  }
  // The base regions a sheet or layer domain holds, in order.
  static std::vector<int> bases(const Domain& d) {
    std::vector<int> out;
    for (int r = 1; r <= d.regions->count; ++r) out.push_back((*d.regions)[r].base_region);
    return out;
  }
  std::string message;
};

TEST(DomainSpec, TheLayeredDomainIsTheDomainOfA3DParseOnly) {
  Layered three(script3("k = 1", "EXTRUSION z = 0, 1", std::string("REGION 1") + square));
  ASSERT_EQ(three.message, "");
  PDEData& p = three.run.problem;
  ASSERT_NE(p.layered_domain, nullptr);
  EXPECT_EQ(p.domain, static_cast<Domain*>(p.layered_domain));
  EXPECT_EQ(p.layered_domain->joints->count, 4);
  EXPECT_EQ(p.layered_domain->joints->domain, p.domain);
  EXPECT_EQ(p.layered_domain->sheetnames.length(), 2);
  ScriptRun two;
  ASSERT_EQ(two.run(std::string("VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES REGION 1") + square + "END"),
            "");
  EXPECT_EQ(two.problem.layered_domain, nullptr);
  ASSERT_NE(two.problem.domain, nullptr);
  EXPECT_EQ(dynamic_cast<DomainSpec*>(two.problem.domain), nullptr);
  EXPECT_EQ(two.problem.domain->joints->count, 4);
}

TEST(DomainSpec, EveryRegionHasItsOwnSurfaceFunctionAndCurvature) {
  const struct {
    const char* surface;
    double region1, region2;  // heights at (0.5, 0.5) and (1.5, 1.5)
    bool curved;
  } cases[] = {
      {"1 + h", 1 + 0.25, 1 + 2, false},
      {"1 + h*x", 1 + 0.25 * 0.5, 1 + 2 * 1.5, false},
      {"1 + x*x", 1.25, 1 + 2.25, true},
      {"1 + h*x*y", 1 + 0.25 * 0.25, 1 + 2 * 2.25, true},
      {"PLANE((0,0,1), (1,0,2), (0,1,1))", 1.5, 2.5, false},
  };
  for (const auto& c : cases) {
    Layered L(script3("h = 0.25", std::string("EXTRUSION SURFACE z = 0 SURFACE z = ") + c.surface,
                      std::string("REGION 1") + square + "REGION 2 h = 2" + inner));
    ASSERT_EQ(L.message, "") << c.surface;
    L.sheets();
    DomainSpec& s = L.spec();
    ASSERT_EQ(s.sheetdomains.count, 2);
    ASSERT_EQ(s.layerdomains.count, 1);
    const Domain& top = s.sheetdomains[2];
    EXPECT_EQ(top.surfacedomain, 2);
    EXPECT_EQ(top.sheetreg.length, 2);
    EXPECT_NEAR(L.height(2, 1, 0.5, 0.5), c.region1, 1e-12) << c.surface;
    EXPECT_NEAR(L.height(2, 2, 1.5, 1.5), c.region2, 1e-12) << c.surface;
    EXPECT_NEAR(L.height(1, 2, 1.5, 1.5), 0, 1e-12);
    // The gradient tree of z - f: (-df/dx, -df/dy, 1).
    L.ev.place_point({1.5, 1.5, 0});
    const Tree* g = top.gradsheet[2];
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(L.ev.eval(g->extra), 1, 1e-12) << c.surface;
    EXPECT_EQ(s.curved, c.curved ? 1 : 0) << c.surface;
    EXPECT_EQ(top.tablesurface[1], 0);
  }
}

TEST(DomainSpec, ASheetReadingATableInEveryRegionTakesTheRegularMeshSelector) {
  const struct {
    const char* region2;  // region 2's definition of s
    std::vector<int> flags;
    int regular;
  } cases[] = {
      {"", {1, 1}, 1},
      {"s = 0", {1, 0}, 0},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    ScriptEvaluator e{run.problem};
    run.problem.evaluator = &e.evaluator;
    ASSERT_EQ(run.run(script3("t = TABULATE VERSUS x(0, 2, 4) VERSUS y(0, 2, 4) : x + y\ns = t",
                              "EXTRUSION SURFACE z = 0 SURFACE z = 1 + s",
                              std::string("REGION 1") + square + "REGION 2 " + c.region2 + inner)),
              "")
        << c.region2;
    run.problem.settings.REGULAR_MESH = 1;
    Modifier m(&run.problem);
    DomainSpec& spec = *run.problem.layered_domain;
    spec.sheet_funs(m);
    const Domain& top = spec.sheetdomains[2];
    EXPECT_EQ(std::vector<int>({top.tablesurface[1], top.tablesurface[2]}), c.flags) << c.region2;
    EXPECT_NE(top.surface_table, nullptr);
    EXPECT_TRUE(top.reads_table());
    EXPECT_EQ(top.regular, c.regular) << c.region2;
    // The flat bottom reads no table and keeps its flag.
    EXPECT_FALSE(spec.sheetdomains[1].reads_table());
    EXPECT_EQ(spec.sheetdomains[1].regular, 0);
    run.problem.evaluator = nullptr;
  }
}

TEST(DomainSpec, ALayerDependentSurfaceParameterIsRefusedAtTheSurface) {
  Layered L(script3("h = 0", "EXTRUSION SURFACE z = 0 SURFACE z = 1 + h",
                    std::string("REGION 1 LAYER 1 h = 2") + square));
  ASSERT_EQ(L.message, "");
  Modifier m(&L.run.problem);
  const std::string raised_text = raised([&] { L.spec().sheet_funs(m); });
  EXPECT_EQ(raised_text, "category 100: Line 5 Col 37: Layer-dependent surface definition is illegal");
  // A regional definition is what surfaces may use.
  Layered ok(script3("h = 0", "EXTRUSION SURFACE z = 0 SURFACE z = 1 + h", std::string("REGION 1 h = 2") + square));
  ASSERT_EQ(ok.message, "");
  ok.sheets();
  EXPECT_NEAR(ok.height(2, 1, 1, 1), 3, 1e-12);
  const Parameter& params = ok.run.problem.formulas->params;
  EXPECT_EQ(params.surface_params.length, 1);
}

TEST(DomainSpec, AMergedRegionTakesTheSurfaceBelowOnTheSurfaceAbove) {
  Layered L(script3("k = 1", "EXTRUSION z = 0, 1 + x, 2 + y",
                    std::string("REGION 1") + square + "REGION 2 LAYER 2 MERGE" + inner));
  ASSERT_EQ(L.message, "");
  L.sheets();
  // Region 2 is merged in layer 2: surface 3 there is surface 2's function.
  EXPECT_NEAR(L.height(3, 2, 1.5, 1.25), 1 + 1.5, 1e-12);
  EXPECT_NEAR(L.height(3, 1, 1.5, 1.25), 2 + 1.25, 1e-12);
  EXPECT_NEAR(L.height(2, 2, 1.5, 1.25), 1 + 1.5, 1e-12);
  EXPECT_EQ(L.spec().layermerge[2], std::vector<int32_t>{2});
}

TEST(DomainSpec, ALimitedRegionLiesOnlyInItsLayerAndOnItsTwoSurfaces) {
  Layered L(script3("k = 1", "EXTRUSION z = 0, 1, 2, 3",
                    std::string("REGION 1") + square + "LIMITED REGION 2 LAYER 2" + inner));
  ASSERT_EQ(L.message, "");
  L.sheets();
  L.inclusions();
  DomainSpec& s = L.spec();
  ASSERT_EQ(s.sheetdomains.count, 4);
  ASSERT_EQ(s.layerdomains.count, 3);
  const std::vector<std::vector<int>> sheets = {{1}, {1, 2}, {1, 2}, {1}};
  const std::vector<std::vector<int>> layers = {{1}, {1, 2}, {1}};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Layered::bases(s.sheetdomains[k]), sheets[k - 1]) << k;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Layered::bases(s.layerdomains[k]), layers[k - 1]) << k;
  // The loops, edges and joints each holds: the square alone, or both squares.
  EXPECT_EQ(s.sheetdomains[1].loopselect.length, 1);
  EXPECT_EQ(s.sheetdomains[1].edgeselect.length, 4);
  EXPECT_EQ(s.sheetdomains[1].jointselect.length, 4);
  EXPECT_EQ(s.sheetdomains[2].loopselect.length, 2);
  EXPECT_EQ(s.sheetdomains[2].edgeselect.length, 8);
  EXPECT_EQ(s.layerdomains[2].jointselect.length, 8);
  EXPECT_EQ(s.mix_domains(1), 4);
  EXPECT_EQ(s.mix_domains(2), 8);
  EXPECT_EQ(s.mix_domains(3), 4);
  // Sheet 2's copy of region 2 carries region 2's function in its own slot.
  EXPECT_NEAR(L.height(2, 2, 1.5, 1.5), 1, 1e-12);
}

TEST(DomainSpec, ACopyRenumbersItsRecordsAndCombinesTheLayerBCs) {
  Layered L(script3("k = 1", "EXTRUSION z = 0, 1, 2",
                    std::string("REGION 1") + square + "LIMITED REGION 2 LAYER 2" +
                        " START(1,1) LINE TO (2,1) LAYER 2 VALUE(u) = 1 LINE TO (2,2) TO (1,2) TO CLOSE"));
  ASSERT_EQ(L.message, "");
  L.sheets();
  L.inclusions();
  DomainSpec& s = L.spec();
  Domain& lower = s.layerdomains[1];
  Domain& upper = s.layerdomains[2];
  s.domain_copy(lower, 1, 0);
  s.domain_copy(upper, 2, 0);
  s.domain_copy(s.sheetdomains[1], 0, 1);
  // Layer 1 holds the outer square only: joints, edges and loop renumbered from 1.
  ASSERT_EQ(lower.joints->count, 4);
  ASSERT_EQ(lower.edges->count, 4);
  ASSERT_EQ(lower.loops->count, 1);
  EXPECT_EQ((*lower.regions)[1].loops[1], 1);
  for (int e = 1; e <= 4; ++e) {
    const Edge& edge = (*lower.edges)[e];
    EXPECT_GE(edge.start, 1);
    EXPECT_LE(edge.start, 4);
    EXPECT_EQ(edge.base[1], e);
    EXPECT_EQ(edge.layer, 1);
    EXPECT_EQ(edge.bloops[1], 1);
    EXPECT_EQ((*lower.joints)[edge.start].position.x, (*s.joints)[(*s.edges)[e].start].position.x);
  }
  // Layer 2 holds both squares; the inner one's edge (1,1)-(2,1) carries the layer's BC.
  ASSERT_EQ(upper.joints->count, 8);
  ASSERT_EQ(upper.edges->count, 8);
  ASSERT_EQ(upper.loops->count, 2);
  EXPECT_EQ((*upper.regions)[2].loops[1], 2);
  EXPECT_EQ((*upper.loops)[2].base_loop, (*s.regions)[2].loops[1]);
  int with_bc = 0;
  for (int e = 1; e <= upper.edges->count; ++e) {
    const Edge& edge = (*upper.edges)[e];
    const int base = edge.base[1];
    EXPECT_EQ(edge.start, upper.jointselect.find((*s.edges)[base].start)) << e;
    if (edge.bcset != 0) {
      ++with_bc;
      EXPECT_EQ(edge.bcset, s.layeredgebc[2][static_cast<size_t>(base)]);
      EXPECT_NE(s.layeredgebc[2][static_cast<size_t>(base)], 0);
    }
  }
  // The three sides after the LAYER 2 VALUE; the first side and the outer square have none.
  EXPECT_EQ(with_bc, 3);
  // Spacing controls: the base edge's own, the whole layer's or surface's and the edge's
  // there, each once.
  s.layerspaces[1] = {7};
  s.layeredgespaces[1][1] = {3, 7};
  s.sheetspaces[2] = {9};
  s.sheetedgespaces[2][2] = {5};
  (*s.edges)[1].spaces.push(2);
  Domain& again = s.layerdomains[1];
  const int before = again.edges->count;
  s.domain_copy(again, 1, 0);
  const Edge& first = (*again.edges)[before + 1];
  ASSERT_EQ(first.base[1], 1);
  EXPECT_EQ(std::vector<int>({first.spaces[1], first.spaces[2], first.spaces[3]}), (std::vector<int>{2, 7, 3}));
  EXPECT_EQ(first.spaces.length, 3);
  Domain& sheet2 = s.sheetdomains[2];
  s.domain_copy(sheet2, 0, 2);
  for (int e = 1; e <= sheet2.edges->count; ++e) {
    const Edge& edge = (*sheet2.edges)[e];
    std::vector<int> want = edge.base[1] == 1 ? std::vector<int>{2, 9} : std::vector<int>{9};
    if (edge.base[1] == 2) want.push_back(5);
    std::vector<int> got;
    for (int k = 1; k <= edge.spaces.length; ++k) got.push_back(edge.spaces[k]);
    EXPECT_EQ(got, want) << e;
    EXPECT_EQ(edge.sheet, 2);
  }
  // The sheet copy marks its loops with the surface number.
  EXPECT_EQ((*s.sheetdomains[1].loops)[1].sheet, 1);
  EXPECT_EQ(s.sheetdomains[1].tolerances.fuzz, s.tolerances.fuzz);
}

TEST(DomainSpec, ThePreparationCopiesEverySheetAndLayerWithTheZMap) {
  ScriptRun run;
  ScriptEvaluator e{run.problem};
  run.problem.evaluator = &e.evaluator;
  ASSERT_EQ(run.run(script3("k = 1", "PERIODIC EXTRUSION z = 0, 1, 2",
                            std::string("REGION 1") + square + "LIMITED REGION 2 LAYER 1" + inner)),
            "");
  DomainSpec& s = *run.problem.layered_domain;
  Modifier m(&run.problem);
  s.prepare_sheets(m, e.evaluator);
  ASSERT_EQ(s.sheetdomains.count, 3);
  ASSERT_EQ(s.layerdomains.count, 2);
  // Region 2 lies in layer 1 and on surfaces 1 and 2.
  const int regions[] = {2, 2, 1};
  const int joints[] = {8, 8, 4};
  for (int k = 1; k <= 3; ++k) {
    const Domain& d = s.sheetdomains[k];
    EXPECT_EQ(d.regions->count, regions[k - 1]) << k;
    EXPECT_EQ(d.joints->count, joints[k - 1]) << k;
    EXPECT_EQ(d.edges->count, joints[k - 1]) << k;
    ASSERT_EQ(d.map_count(), 1) << k;
    EXPECT_EQ(d.map(1)->flag, 1) << k;
  }
  EXPECT_EQ(s.layerdomains[1].regions->count, 2);
  EXPECT_EQ(s.layerdomains[2].regions->count, 1);
  EXPECT_EQ(s.layerdomains[2].joints->count, 4);
  // Nothing of the base changed: its joints keep their numbers and the base keeps its map.
  EXPECT_EQ(s.joints->count, 8);
  EXPECT_EQ(s.zperiodic, 1);
  run.problem.evaluator = nullptr;
}

TEST(DomainSpec, AThreeDimensionalPointGoesToTheLowestSurfaceItLiesOn) {
  const struct {
    const char* point;
    int sheet;  // the sheet that takes it (0 none)
  } cases[] = {
      {"(3,3,1)", 2},
      {"(1.5,1.5,1)", 2},  // region 2 merged in layer 2: on surfaces 2 and 3, taken by 2
      {"(3,3,2)", 3},
      {"(3,3,0.5)", 0},
  };
  for (const auto& c : cases) {
    Layered L(script3("k = 1", "EXTRUSION z = 0, 1, 2",
                      std::string("REGION 1") + square + "NODE POINT " + c.point + " REGION 2 LAYER 2 MERGE" + inner));
    ASSERT_EQ(L.message, "") << c.point;
    L.sheets();
    L.inclusions();
    DomainSpec& s = L.spec();
    int j = 0;
    for (int k = 1; k <= s.joints->count; ++k)
      if ((*s.joints)[k].flags & joint_fixpoint3) j = k;
    ASSERT_NE(j, 0) << c.point;
    EXPECT_EQ(s.fixpoint3_sheet[static_cast<size_t>(j)], c.sheet) << c.point;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(s.sheetdomains[k].jointselect.find(j) > 0, k == c.sheet) << c.point << " sheet " << k;
    // The base joint keeps its flag: a rebuild places the point again.
    L.sheets();
    L.inclusions();
    EXPECT_EQ(s.fixpoint3_sheet[static_cast<size_t>(j)], c.sheet) << c.point;
  }
}

TEST(DomainSpec, SurfacesThatDisagreeAtAJointAreReported) {
  const struct {
    const char* definitions;
    bool quiet;
    const char* raised;
    const char* paused;
  } cases[] = {
      {"h = 0", true, "", ""},
      {"h = 0.5", true, "category 100: Line 5 Col 18: Surface 2 is discontinuous at (1,1) Z=1 <> 1.5, Err=0.5\n", ""},
      {"h = 0.5", false, "", "Surface 2 is discontinuous at (1,1) Z=1 <> 1.5, Err=0.5\n"},
      // Within 0.001 of the z extent (2) the surfaces agree.
      {"h = 0.0015", true, "", ""},
  };
  for (const auto& c : cases) {
    Layered L(script3(c.definitions, "EXTRUSION z = 0, 1 + h, 2",
                      std::string("REGION 1 h = 0") + square + "REGION 2" + inner));
    ASSERT_EQ(L.message, "");
    PDEData& p = L.run.problem;
    p.quiet = c.quiet;
    p.batch = 0;
    L.sheets();
    L.inclusions();
    DomainSpec& s = L.spec();
    s.domain_copy(s.sheetdomains[2], 0, 2);
    s.tolerances.bounds.include3(0, 0, 0);
    s.tolerances.bounds.include3(0, 0, 2);
    // Every joint of sheet 2 at z = 1, region 1's height: the outer square's joints meet
    // region 1 only, the inner square's region 2 only (1 + h there).
    Domain& sheet = s.sheetdomains[2];
    for (int j = 1; j <= sheet.joints->count; ++j) (*sheet.joints)[j].position.z = 1;
    paused_texts().clear();
    // Only the first report is raised; the inner square's corner (1,1) comes first.
    EXPECT_EQ(raised([&] { s.sheet_continuity(L.ev); }), c.raised) << c.definitions;
    if (!c.quiet) {
      ASSERT_EQ(paused_texts().size(), 4u);
      EXPECT_EQ(paused_texts()[0], c.paused);
    } else {
      EXPECT_TRUE(paused_texts().empty());
    }
  }
}

}  // namespace
