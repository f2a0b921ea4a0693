// Tests of the 1D and 2D builds: a square's edges get their regions by orientation, joints
// their lists, the problem its activity table; edge tagging kills or keeps inner and outer
// edges, keeps the probes of a thin sliver inside it and stops on disagreeing searches;
// history points are checked against the domain; face references are found or are an error;
// whole scripts (L-shape, hole, crossing lines, periodic pair) build their domains.
// The test evaluator comes before the vector helpers: its operator names must not meet theirs.
#include "problem/PDEData.h"
#include "support/TestEvaluator.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "draw/Drawing.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/PolygonDomain.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"
#include "support/ScriptRun.h"
#include "support/TreeBuild.h"

namespace {

// Reads a point's coordinates from its number leaves.
struct NumberEvaluator : Evaluator {
  // A null tree reads as 0 and operators are not computed: a product node would give just its own
  // val. Points handed to this evaluator must therefore be plain number leaves.
  double eval(const Tree* t) override { return t ? t->val : 0; }
};

// A domain on a quiet problem with one variable U.
struct BuildFixture : PolygonDomain {
  BuildFixture() {
    // Quiet runs do not stop for an answer, so most tests can build without pauses; the review
    // tests set this back to false after construction.
    problem.quiet = true;
    problem.variables.add(BString("U"), 1);
    domain.problem = &problem;
  }
  PDEData problem;
};

TEST(DomainBuild, SquareEdgesTakeTheirRegionByOrientation) {
  // Both drawing directions are tried. Counterclockwise, the first edge runs (0,0) to (1,0) with
  // the inside above it, on its left; clockwise it runs (0,0) to (0,1) with the inside on its
  // right.
  for (bool clockwise : {false, true}) {
    BuildFixture d;
    if (clockwise)
      d.polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    else
      d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Makes room for entry 1, the one for U, and stores a 0 there. The last check of the loop
    // looks for this value in the problem's own table after the build.
    d.regions[1].varactive.resize(1, -1);
    d.regions[1].varactive[1] = 0;
    d.fit(0);
    EXPECT_EQ(d.domain.build_2d_domain(), 1);
    for (int e = 1; e <= 4; ++e) {
      const Edge& edge = d.edges[e];
      EXPECT_TRUE(edge.alive()) << e;
      EXPECT_EQ(edge.left_region, clockwise ? 0 : 1) << e;
      EXPECT_EQ(edge.right_region, clockwise ? 1 : 0) << e;
      EXPECT_EQ(edge.regions.length, 1);
    }
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(d.joints[j].edges.length, 2) << j;
      EXPECT_EQ(d.joints[j].regions.length, 1) << j;
    }
    EXPECT_EQ(d.domain.nmaterials, 1);
    EXPECT_EQ(d.regions[1].material, 1);
    // Both indices count from 1, so one variable and one material give a size of 2 each. ASSERT is
    // used because the lines below index into the table.
    ASSERT_EQ(d.problem.varactive.size(), 2u);
    ASSERT_EQ(d.problem.varactive[1].size(), 2u);
    EXPECT_EQ(d.problem.varactive[1][1], 0) << "copied from the region's activity bytes";
  }
}

TEST(DomainBuild, SquareDomainListing) {
  BuildFixture d;
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  d.fit(0);
  d.domain.build_2d_domain();
  std::string text = captured([&](FILE* f) { d.domain.print_domain(f, "Built", "square"); });
  // The header names the record's address, which differs from run to run.
  const size_t at = text.find('@') + 1;
  // Cuts from just after the '@' to the next blank, which leaves "@ has" in the header whatever
  // the address was.
  text.erase(at, text.find(' ', at) - at);
  // The match is exact, trailing blanks included: the header line ends in a comma and two blanks.
  // Joint 1 lists edges 1 and 4 because the closing edge runs from joint 4 back to joint 1.
  EXPECT_EQ(text, R"(Built square 2D DOMAIN @ has     1 Regions,     1 Loops,     0 Faces,     4 Edges,     4 Joints, 0 Periodics,  
Bounds (0,0,0) (1,1,0)

2D Region    1 Tag=0, Layer=0, Base Region=1 includereg
               Loops:      1
2D Loop    1  has    4 Edges
                     1    2    3    4
2D Edge    1 Joints(1 2) BCSET=0  type=line  base=(1) length= 1.000000 interior
              Regions=(1 ) Faces=()
2D Edge    2 Joints(2 3) BCSET=0  type=line  base=(2) length= 1.000000 interior
              Regions=(1 ) Faces=()
2D Edge    3 Joints(3 4) BCSET=0  type=line  base=(3) length= 1.000000 interior
              Regions=(1 ) Faces=()
2D Edge    4 Joints(4 1) BCSET=0  type=line  base=(4) length= 1.000000 interior
              Regions=(1 ) Faces=()
2D Joint    1 (x,y,z)=( 0.000000, 0.000000, 0.000000) base=1 BCSET=0
              Edges=(1 4 ) Regions=(1 )
2D Joint    2 (x,y,z)=( 1.000000, 0.000000, 0.000000) base=2 BCSET=0
              Edges=(1 2 ) Regions=(1 )
2D Joint    3 (x,y,z)=( 1.000000, 1.000000, 0.000000) base=3 BCSET=0
              Edges=(2 3 ) Regions=(1 )
2D Joint    4 (x,y,z)=( 0.000000, 1.000000, 0.000000) base=4 BCSET=0
              Edges=(3 4 ) Regions=(1 )
)");
}

TEST(DomainBuild, ParsedSquareScriptBuildsItsDomain) {
  ScriptRun s;
  // An empty result means the script ran without an error. ASSERT stops the test otherwise, since
  // the next line dereferences the domain that the script has to create.
  ASSERT_EQ(s.run("VARIABLES u\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) "
                  "TO (0,1) TO CLOSE\nEND"),
            "");
  Domain& d = *s.problem.domain;
  EXPECT_EQ(d.build_2d_domain(), 1);
  ASSERT_EQ(d.edges->count, 4);
  for (int e = 1; e <= 4; ++e) {
    const Edge& edge = (*d.edges)[e];
    EXPECT_TRUE(edge.alive()) << e;
    EXPECT_EQ(edge.left_region, 1) << e;
    EXPECT_EQ(edge.right_region, 0) << e;
    // VALUE(u)=0 is written once, before the first LINE, and must hold for the whole path, the
    // closing side included. Sides without a condition have set 0, as in the listing test.
    EXPECT_GT(edge.bcset, 0) << e;
  }
  for (int j = 1; j <= d.joints->count; ++j) EXPECT_EQ((*d.joints)[j].edges.length, 2) << j;
  EXPECT_EQ(d.nmaterials, 1);
  ASSERT_EQ(s.problem.varactive.size(), 2u);
  EXPECT_EQ(s.problem.varactive[1].size(), 2u);
}

TEST(DomainBuild, InnerEdgesBecomeFeaturesOnlyWithGhostBoundaries) {
  for (bool ghosts : {false, true}) {
    BuildFixture d;
    d.problem.settings.GHOST_BOUNDARIES = ghosts;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The inner line lies wholly inside the square and is given region 1. The outer one, from
    // (3,3) to (4,3), is given region 0 and touches nothing, so it must die with either setting.
    const int inner = d.inner_line(0.5, 0.2, 0.5, 0.8, 1);
    const int outer = d.inner_line(3, 3, 4, 3, 0);
    d.fit(0);
    // Tagging is called directly instead of through the whole build, so the region bounds have to
    // be set up by hand first. The other tests that call tag_edges keep the same order.
    d.domain.bound_regions();
    d.domain.tag_edges();
    EXPECT_EQ(d.edges[inner].alive(), ghosts);
    EXPECT_EQ((d.edges[inner].flags & edge_feature) != 0, ghosts);
    // The regions on both sides are recorded even when the edge is killed: without ghost
    // boundaries it is dead, yet still reads 1 and 1.
    EXPECT_EQ(d.edges[inner].left_region, 1);
    EXPECT_EQ(d.edges[inner].right_region, 1);
    EXPECT_FALSE(d.edges[outer].alive()) << "outside every region";
    EXPECT_EQ(d.edges[outer].regions.length, 0);
  }
}

TEST(DomainBuild, ThinSliverKeepsItsProbesInside) {
  BuildFixture d;
  // The sliver is 1 long but 0.001 high. A probe that stepped further than 0.001 off a long side
  // would come out beyond the opposite side and find no region there, leaving the edge without its
  // left region.
  d.polygon({{0, 0}, {1, 0}, {1, 0.001}, {0, 0.001}});
  d.fit(0);
  d.domain.bound_regions();
  d.domain.tag_edges();
  for (int e = 1; e <= 4; ++e) {
    EXPECT_TRUE(d.edges[e].alive()) << e;
    EXPECT_EQ(d.edges[e].left_region, 1) << e;
    EXPECT_EQ(d.edges[e].right_region, 0) << e;
  }
}

TEST(DomainBuild, DisagreeingRegionSearchesStopAtTheEdge) {
  BuildFixture d;
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  // The line runs through both squares: its first half lies in region 1 and its second half in
  // region 2. Searches at different places along the same side of it therefore cannot agree.
  const int across = d.inner_line(0, 0.5, 2, 0.5, 1);
  d.fit(0);
  d.domain.bound_regions();
  std::string log;
  EXPECT_EQ(raised([&] { d.domain.tag_edges(); }, &log),
            "category 100: Line 0 Col 0: Region searches disagree");
  // The squares share the side from (1,0) to (1,1), which is stored once. They use 4 + 3 = 7
  // edges, so the line is number 8, the number expected in the log text below.
  EXPECT_EQ(across, 8);
  EXPECT_NE(log.find("Tag_Edge 8 Left FAILS (1,2)\n"), std::string::npos) << log;
}

TEST(DomainBuild, HistoryPointsMustLieInOrNearTheDomain) {
  struct Case {
    double x, y;
    std::string error;
  };
  const Case cases[] = {
      {0.5, 0.5, ""},
      {1.0, 0.5, ""},    // on the boundary
      {1.005, 0.5, ""},  // within 0.01 of the extent
      {1.5, 0.5,
       "category 100: Line 0 Col 0: History point is outside domain.\n(1.5,0.5)\nClick "
       "'Controls|Domain Review' to examine domain."},
  };
  for (const Case& c : cases) {
    BuildFixture d;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.fit(0);
    // The lists must exist before the plot is pushed, because the push below dereferences
    // plot_list.
    make_plot_lists(&d.problem);
    Plot* plot = new HistoryPlot(10, &d.problem);
    plot->at_points.push(tb::bin(treeop::pointval, tb::num(c.x), tb::num(c.y)));
    d.problem.histories.push(Plot::push(*d.problem.plot_list, plot));
    NumberEvaluator evaluator;
    // No error comes back as an empty string, so accepted and refused points go through the same
    // comparison.
    EXPECT_EQ(raised([&] { d.domain.check_history_points(&evaluator); }), c.error) << c.x;
  }
}

TEST(DomainBuild, FaceReferenceIsTheSignedEntryOrAnInternalError) {
  BuildFixture d;
  FaceList faces;
  // The list is a local declared after the fixture and so is destroyed before it. The pointer is
  // cleared at the end of the test so that the domain never holds a dead list while it is torn
  // down.
  d.domain.faces = &faces;
  const int r = d.regions.add_region(includereg, 0, 0);
  d.regions[r].faces.push(2);
  d.regions[r].faces.push(-3);
  // The lookup ignores the sign but returns the entry as stored: asking for face 3 finds -3, so
  // the caller also learns the sign with which the region refers to it.
  EXPECT_EQ(d.domain.get_face_reference(3), -3);
  EXPECT_EQ(d.domain.get_face_reference(2), 2);
  const std::string error = raised([&] { d.domain.get_face_reference(4); });
  // Only the first 34 characters are compared, the message's first line with its newline; whatever
  // follows it is left open.
  EXPECT_EQ(error.substr(0, 34), "Error: Can't find face reference!\n");
  d.domain.faces = nullptr;
}

TEST(DomainBuild, OneDimensionalSegmentsTakeTheirRegion) {
  BuildFixture d;
  d.domain.dimension = 1;
  // Three joints on the x axis make two segments, 0 to 1 and 1 to 3, each a region with a loop of
  // a single edge. They meet at b.
  const int a = d.joint(0, 0), b = d.joint(1, 0), c = d.joint(3, 0);
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, c}}) {
    const int r = d.regions.add_region(includereg, 0, 0);
    const int loop = d.loops.new_loop();
    d.regions[r].loops.push(loop);
    d.loops.add_edge(loop, d.edges.make_line_edge(from, to, d.domain.tolerances, BString()));
  }
  d.fit(0);
  EXPECT_EQ(d.domain.build_1d_domain(), 1);
  EXPECT_EQ(d.edges[1].left_region, 1);
  EXPECT_EQ(d.edges[2].right_region, 2);
  // The middle joint belongs to both segments, hence two edges and two regions, while the end
  // joint a sees just the first region.
  EXPECT_EQ(d.joints[b].edges.length, 2);
  EXPECT_EQ(d.joints[b].regions.length, 2);
  EXPECT_EQ(d.joints[a].regions.length, 1);
  // One variable with two regions shows the order of the table, which the square tests cannot: the
  // first index is the variable (1 + 1 = 2) and the second grows with the regions (2 + 1 = 3).
  EXPECT_EQ(d.problem.varactive.size(), 2u);
  EXPECT_EQ(d.problem.varactive[1].size(), 3u);
}

TEST(DomainBuild, MovingEdgesCurveWhereTheirCoordinateBCIsNotConstant) {
  BuildFixture d;
  Formulas formulas(&d.problem);
  d.problem.formulas = &formulas;
  d.problem.MOVING = 1;
  d.problem.coordinate_mover[1] = 1;  // U moves x
  BCTable& table = formulas.bcs;
  const int fixed = table.add_entry(), moving = table.add_entry();
  // Both entries are value conditions on U, which moves x. The first is the constant 0, the second
  // is twice a coordinate and so not a constant.
  table.set_entry(fixed, tb::num(0), bc_value, 1, 0);
  table.set_entry(moving, tb::mul(tb::num(2), tb::coord(6)), bc_value, 1, 0);
  NVector set;
  set.resize(1, -1);
  // The set is indexed by variable, with U at 1. It is reused for the second lookup, so the two
  // set numbers differ in U's condition alone.
  set[1] = static_cast<uint16_t>(fixed);
  const int still = table.find_set(set);
  set[1] = static_cast<uint16_t>(moving);
  const int moved = table.find_set(set);
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  d.edges[1].bcset = still;
  d.edges[2].bcset = moved;
  d.domain.warp_edges();
  EXPECT_EQ(d.edges[1].flags & edge_curve, 0u);
  // An edge whose ends and middle all move by the same constant stays straight. With a condition
  // that is not constant it may bend, so it has to be flagged as a curve.
  EXPECT_NE(d.edges[2].flags & edge_curve, 0u);
  EXPECT_EQ(d.edges[3].flags & edge_curve, 0u) << "no BC set";
  // The formulas are destroyed before the fixture, being declared after it, so the problem must
  // let go of them here.
  d.problem.formulas = nullptr;
}

TEST(DomainBuild, DomainReviewShowsEachRegionAndTheBoundariesWithPauses) {
  BuildFixture d;
  d.problem.quiet = false;
  d.problem.domain_review = 1;
  Drawing drawing;
  d.problem.domain_drawing = &drawing;
  const int r = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // A tag replaces the region's number in the caption and a name adds a second line: this region
  // is shown as "Region 4" and "core", while the untagged second one is shown by its number, 2.
  d.regions[r].tag = 4;
  d.regions[r].name.assign_text("core");
  d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  d.fit(0);
  // The record of pauses is shared by the tests, so it is emptied after the set-up and just before
  // the build whose pauses are compared.
  paused_texts().clear();
  EXPECT_EQ(d.domain.build_2d_domain(), 1);
  EXPECT_EQ(paused_texts(), (std::vector<std::string>{"Region 4\ncore", "Region 2", "Domain Boundaries"}));
  // Each picture is handed to the window when finished: the last one is shown, with its
  // caption, and nothing is left in the load list.
  const DrawList& data = *drawing.page->data_list;
  EXPECT_TRUE(printed_texts(data).empty());
  const std::vector<std::string> shown = shown_texts(data);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Domain Boundaries"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Region 2"), shown.end());
  d.problem.domain_drawing = nullptr;
}

TEST(DomainBuild, TheProcessDebugLevelAlsoStartsTheReview) {
  struct Case {
    uint8_t review;
    int32_t rdebug;
    size_t pauses;
  };
  // The review flag is 0 in both cases, so the debug level alone decides. Level 1 gives two
  // pauses, one for the single region and one for the domain boundaries; level 0 gives none.
  for (const Case& c : {Case{0, 1, 2}, Case{0, 0, 0}}) {
    BuildFixture d;
    d.problem.quiet = false;
    d.problem.domain_review = c.review;
    global_settings().RDEBUG = c.rdebug;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.fit(0);
    paused_texts().clear();
    EXPECT_EQ(d.domain.build_2d_domain(), 1);
    // The setting belongs to the whole process. It is put back before the check, or the review
    // would also start in the tests that run later.
    global_settings().RDEBUG = 0;
    EXPECT_EQ(paused_texts().size(), c.pauses) << "RDEBUG " << c.rdebug;
  }
}

TEST(DomainBuild, SheetAndLayerReviewPicturesAreCaptionedAndPause) {
  struct Case {
    const char* name;
    bool pause;
    const char* caption;
  };
  // An empty name and a null name must both give the caption without quotes. The pause flag varies
  // separately, since the caption is drawn whether or not the picture waits.
  const Case cases[] = {{"rock", true, "Layer 2 'rock' Domain"},
                        {"", false, "Layer 2 Domain"},
                        {nullptr, true, "Layer 2 Domain"}};
  for (const Case& c : cases) {
    BuildFixture d;
    d.problem.quiet = false;
    Drawing drawing;
    d.problem.domain_drawing = &drawing;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.fit(0);
    // No build has run here to tag the edges, and dead edges are not drawn, so they are marked
    // alive by hand.
    for (int e = 1; e <= d.edges.count; ++e) d.edges[e].flags |= edge_alive;
    paused_texts().clear();
    DomainSpec::show_dbdomain(d.domain, "Layer", 2, c.name, c.pause);
    EXPECT_EQ(paused_texts(), c.pause ? std::vector<std::string>{c.caption} : std::vector<std::string>{});
    // The finished picture is handed to the window: its texts are in the shown list.
    const std::vector<std::string> texts = shown_texts(*drawing.page->data_list);
    // Four edges with an "O" at each end give 8 labels.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("O")), 8) << "edge labels at both ends";
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was shown.
    // The caption is expected last because it is drawn after the edges.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.caption);
    d.problem.domain_drawing = nullptr;
  }
}

TEST(DomainBuild, MarkerPausesOnlyWhenSomeoneCanAnswer) {
  for (bool quiet : {true, false}) {
    BuildFixture d;
    d.problem.quiet = quiet;
    // Set to 1 beforehand so that the check at the end means something: the marker must leave it
    // at 0 in quiet runs too, where nothing pauses.
    d.problem.AUTOTRANSFER = 1;
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.fit(0);
    paused_texts().clear();
    EXPECT_EQ(d.domain.show_marker({0.5, 0.5, 0}, "X", "look here"), 0);
    EXPECT_EQ(paused_texts().size(), quiet ? 0u : 1u);
    if (!quiet) {
      EXPECT_EQ(paused_texts()[0], "look here");
    }
    EXPECT_EQ(d.problem.AUTOTRANSFER, 0);
  }
}

}  // namespace

namespace {

// The domain record of a script after the build, as a compact text: per live edge its end
// joints' positions and the regions on its left and right, the periodic edge list, and the
// live joints' edge counts.
std::string built_record(const Domain& d) {
  std::string s;
  char line[200];
  for (int e = 1; e <= d.edges->count; ++e) {
    const Edge& edge = (*d.edges)[e];
    // Edges that the build has killed stay in the list under their numbers, so they are skipped.
    // The live ones are printed in number order, which makes the record depend on the numbering as
    // well as on the geometry.
    if (!edge.alive()) continue;
    const DPoint3 &a = (*d.joints)[edge.start].position, &b = (*d.joints)[edge.end].position;
    snprintf(line, sizeof line, "e(%g,%g)-(%g,%g) L%d R%d%s\n", a.x, a.y, b.x, b.y, edge.left_region, edge.right_region,
             edge.pimage ? " P" : "");
    s += line;
  }
  int joints = 0;
  for (int j = 1; j <= d.joints->count; ++j) {
    const Joint& joint = (*d.joints)[j];
    // Joints that no edge uses any more are left out of the count as well as of the listing.
    if (joint.edges.length == 0) continue;
    ++joints;
    // Joints where more than two edges meet (crossings).
    if (joint.edges.length > 2) {
      snprintf(line, sizeof line, "j(%g,%g) %d edges\n", joint.position.x, joint.position.y, joint.edges.length);
      s += line;
    }
  }
  snprintf(line, sizeof line, "joints %d maps %d periodic edges", joints, d.map_count());
  s += line;
  // The list counts from 1 and its order is kept: the periodic script gives "4 2", the side that
  // carries the PERIODIC clause and then its image.
  for (int k = 1; k <= d.pedges.length; ++k) s += " " + std::to_string(d.pedges[k]);
  return s + "\n";
}

// Whole scripts through the parser and the 2D build: the built domain's live edges with their
// regions, the crossing joints, the periodic edge list.
TEST(DomainBuild, ParsedScriptsBuildTheirDomains) {
  struct Case {
    const char* name;
    const char* boundaries;
    const char* record;
  };
  // The hole is drawn counterclockwise, so its left side is the void: L0 R1. In the crossing case
  // each of the 4 sides and 2 features is cut in two, giving 12 edges, and 4 corners, 4 side
  // points and the centre make 9 joints. In the periodic case X+1 carries the side at x = 0 onto
  // the one at x = 1, edge 2, which alone gets the P.
  const Case cases[] = {
      {"L-shape",
       "REGION 1 START(0,0) LINE TO (2,0) TO (2,1) TO (1,1) TO (1,2) TO (0,2) TO CLOSE\n",
       "e(0,0)-(2,0) L1 R0\n"
       "e(2,0)-(2,1) L1 R0\n"
       "e(2,1)-(1,1) L1 R0\n"
       "e(1,1)-(1,2) L1 R0\n"
       "e(1,2)-(0,2) L1 R0\n"
       "e(0,2)-(0,0) L1 R0\n"
       "joints 6 maps 0 periodic edges\n"},
      {"square with a hole",
       "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
       "EXCLUDE START(0.3,0.3) LINE TO (0.7,0.3) TO (0.7,0.7) TO (0.3,0.7) TO CLOSE\n",
       "e(0,0)-(1,0) L1 R0\n"
       "e(1,0)-(1,1) L1 R0\n"
       "e(1,1)-(0,1) L1 R0\n"
       "e(0,1)-(0,0) L1 R0\n"
       "e(0.3,0.3)-(0.7,0.3) L0 R1\n"
       "e(0.7,0.3)-(0.7,0.7) L0 R1\n"
       "e(0.7,0.7)-(0.3,0.7) L0 R1\n"
       "e(0.3,0.7)-(0.3,0.3) L0 R1\n"
       "joints 8 maps 0 periodic edges\n"},
      {"crossing lines",
       "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
       "FEATURE START(0,0.5) LINE TO (1,0.5)\n"
       "FEATURE START(0.5,0) LINE TO (0.5,1)\n",
       "e(0.5,0)-(1,0) L1 R0\n"
       "e(1,0.5)-(1,1) L1 R0\n"
       "e(0.5,1)-(0,1) L1 R0\n"
       "e(0,0.5)-(0,0) L1 R0\n"
       "e(0.5,0.5)-(1,0.5) L1 R1\n"
       "e(0.5,0.5)-(0.5,1) L1 R1\n"
       "e(0,1)-(0,0.5) L1 R0\n"
       "e(1,0)-(1,0.5) L1 R0\n"
       "e(0,0)-(0.5,0) L1 R0\n"
       "e(1,1)-(0.5,1) L1 R0\n"
       "e(0.5,0)-(0.5,0.5) L1 R1\n"
       "e(0,0.5)-(0.5,0.5) L1 R1\n"
       "j(0,0.5) 3 edges\n"
       "j(1,0.5) 3 edges\n"
       "j(0.5,0) 3 edges\n"
       "j(0.5,1) 3 edges\n"
       "j(0.5,0.5) 4 edges\n"
       "joints 9 maps 0 periodic edges\n"},
      {"periodic pair",
       "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(X+1) LINE TO CLOSE\n",
       "e(0,0)-(1,0) L1 R0\n"
       "e(1,0)-(1,1) L1 R0 P\n"
       "e(1,1)-(0,1) L1 R0\n"
       "e(0,1)-(0,0) L1 R0\n"
       "joints 4 maps 1 periodic edges 4 2\n"},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    PointEvaluator ev;  // the periodic transforms are evaluated
    // Set before the script runs, and cleared at the end of each pass because the evaluator is
    // destroyed before the script's problem.
    s.problem.evaluator = &ev;
    ASSERT_EQ(s.run(std::string("VARIABLES u\nBOUNDARIES\n") + c.boundaries + "END"), "") << c.name;
    Domain& d = *s.problem.domain;
    EXPECT_EQ(d.build_2d_domain(), 1) << c.name;
    EXPECT_EQ(built_record(d), c.record) << c.name;
    EXPECT_EQ(d.nmaterials, 1) << c.name;
    s.problem.evaluator = nullptr;
  }
}

}  // namespace
