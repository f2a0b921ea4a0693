// Surface and path items in 3D on the unit cube of 48 Kuhn tetrahedra laid out as two layers:
// compartment 1 below z = 1/2, compartment 2 above, both of base region 1; surfaces 'bottom',
// 'mid' and 'top' at z = 0, 1/2 and 1; the side walls one face per wall and layer. Each
// selection's compartments are checked, and each integral of 1 against the area or length it
// covers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/Fit.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FitList.h"
#include "support/CubeScript.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/FitSelection.h"

using namespace treeop;

namespace {

// Faces: 1..3 the surfaces, then wall w (x = 0, x = 1, y = 0, y = 1) of layer L is 4 + 2w + L - 1.
constexpr int wall_face(int w, int layer) { return 4 + 2 * w + layer - 1; }
// Domain edges of the seam paths: y = 0 at z = 1/2 (between the compartments) and at z = 1.
constexpr int mid_edge = 13, top_edge = 14;

void two_layers(PoissonScript& s) {
  cube_script::kuhn_cube(2, {})(s);
  PDEData& p = s.problem;
  Domain& d = *p.domain;
  CompMesh& M = *s.mesh;
  RegionList& regions = *d.regions;
  regions[1].base_region = 1;
  regions[1].layer = 1;
  while (regions.count < 2) regions.add_region(includereg, 1, 2);
  regions[2].base_region = 1;
  regions[2].layer = 2;
  d.regionnames.resize(2);
  d.regionnames[1] = BString("slab");
  d.regionnames[2] = BString("island");  // a base region no compartment has
  d.sheetnames.resize(3);
  d.sheetnames[1] = BString("bottom");
  d.sheetnames[2] = BString("mid");
  d.sheetnames[3] = BString("top");
  d.layernames.resize(2);
  d.layernames[1] = BString("lower");
  d.layernames[2] = BString("upper");
  FaceList& faces = *d.faces;
  while (faces.count < 11) faces.add_face(surface_face);
  for (int f = 1; f <= 3; ++f) {
    faces[f].kind = surface_face;
    faces[f].layer = f;
    faces[f].base = 1;
    faces[f].regions[0] = f - 1;
    faces[f].regions[1] = f < 3 ? f : 0;
  }
  for (int w = 0; w < 4; ++w)
    for (int L = 1; L <= 2; ++L) {
      Face& f = faces[wall_face(w, L)];
      f.kind = sidewall_face;
      f.base = w + 1;
      f.layer = L;
      f.regions[0] = L;
      f.regions[1] = 0;
    }
  EdgeList& edges = *d.edges;
  while (edges.count < top_edge) edges.add();
  for (int e : {mid_edge, top_edge}) {
    Edge& edge = edges[e];
    edge.regions.length = 0;
    edge.left_region = e == mid_edge ? 1 : 2;
    edge.right_region = e == mid_edge ? 2 : 0;
    edge.regions.push(edge.left_region);
    if (edge.right_region) edge.regions.push(edge.right_region);
  }
  LoopList& loops = *d.loops;
  const int south = loops.new_loop();
  loops[south].name = BString("south");
  loops[south].edges.push(3);  // the base edge of the wall y = 0
  const int seam = loops.new_loop();
  loops[seam].name = BString("seam");
  loops[seam].edges.push(mid_edge);
  loops[seam].edges.push(top_edge);
  const int upper_seam = loops.new_loop();
  loops[upper_seam].name = BString("midline");
  loops[upper_seam].edges.push(mid_edge);

  for (int c = 1; c <= M.ncells; ++c) {
    double z = 0;
    for (int k = 1; k <= 4; ++k) z += M.pos[M.nodix(c, k)].z / 4;
    M.cellreg[c] = z < 0.5 ? 1 : 2;
  }
  for (int side = 1; side <= M.nsides; ++side) {
    const int c = M.sidecells(side, 1), k = M.local_side(c, side);
    int a = 0, b = 0, q = 0;
    M.face_nodes3(a, b, q, c, k);
    const DPoint3 A = M.pos[a], B = M.pos[b], Q = M.pos[q];
    auto all = [&](double DPoint3::*axis, double v) { return A.*axis == v && B.*axis == v && Q.*axis == v; };
    const int layer = (A.z + B.z + Q.z) / 3 < 0.5 ? 1 : 2;
    int id = 0;
    if (all(&DPoint3::z, 0)) id = 1;
    else if (all(&DPoint3::z, 0.5)) id = 2;
    else if (all(&DPoint3::z, 1)) id = 3;
    else if (all(&DPoint3::x, 0)) id = wall_face(0, layer);
    else if (all(&DPoint3::x, 1)) id = wall_face(1, layer);
    else if (all(&DPoint3::y, 0)) id = wall_face(2, layer);
    else if (all(&DPoint3::y, 1)) id = wall_face(3, layer);
    M.sbdid[side] = id;
    if (id) M.sidekind[side] = EntityKind::Face;
  }
  for (int leg = 1; leg <= M.nlegs; ++leg) {
    int a = 0, b = 0;
    M.leg_endpoints(a, b, leg);
    const DPoint3 A = M.pos[a], B = M.pos[b];
    if (A.y != 0 || B.y != 0 || A.z != B.z || (A.z != 0.5 && A.z != 1)) continue;
    M.legkind[leg] = EntityKind::Edge;
    M.lbdid[leg] = A.z == 0.5 ? mid_edge : top_edge;
  }
  p.region_count = 2;
}

std::string cube_script_text() {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS div(grad(u)) = 0\nEXTRUSION z = 0, 1\nBOUNDARIES\nSURFACE 1 VALUE(u) = 0\n"
         "SURFACE 2 NATURAL(u) = 0\nREGION 1 START(0,0) LINE TO (1,0) LINE TO (1,1) LINE TO (0,1) LINE TO CLOSE\nEND";
}

class TwoLayerCube : public ::testing::Test {
protected:
  void SetUp() override {
    s = std::make_unique<PoissonScript>(cube_script_text(), 1, two_layers);
    ASSERT_EQ(s->error, "");
    saved = s->problem.fits;
    s->problem.fits = &list;
  }
  void TearDown() override {
    if (s) s->problem.fits = saved;
  }
  // An item of the operator over the integrand 1 with the selector names.
  FitItem& item(int op, const std::vector<const char*>& names) {
    std::vector<BString> selectors;
    for (const char* n : names) selectors.emplace_back(n);
    FitItem& it = *list.item(list.enter_selectors(tb::num(1), 0, selectors, op));
    it.owner = &s->problem;
    return it;
  }
  // The item selected and computed.
  double value(FitItem& it) {
    FitSelection::select(it, s->problem);
    BorrowedEvaluator E(-1, *s->mesh, s->uset.get(), 0);
    it.valid = 0;
    Fit::validate_fit(it, s->problem, *E);
    return it.value;
  }
  static std::vector<int> set_bits(const BitVector& b) {
    std::vector<int> out;
    for (int i = 1; i <= b.length; ++i)
      if (b.test(i)) out.push_back(i);
    return out;
  }

  std::unique_ptr<PoissonScript> s;
  FitList list;
  FitList* saved = nullptr;
};

// Each extrusion surface has area 1; on the middle one the upper compartment evaluates unless
// LOWER or the lower layer asks for the lower one.
TEST_F(TwoLayerCube, SurfaceIntegralsCoverTheirSurfaceFromTheChosenCompartment) {
  struct Case {
    std::vector<const char*> names;
    double area;
    std::vector<int> compartments;
  };
  const Case cases[] = {
      {{"bottom"}, 1, {1}},
      {{"top"}, 1, {2}},
      {{"mid"}, 1, {2}},
      {{"mid", "UPPER"}, 1, {2}},
      {{"mid", "LOWER"}, 1, {1}},
      {{"mid", "lower"}, 1, {1}},
      {{"mid", "upper"}, 1, {2}},
      // The walls of the path 'south' (y = 0) in both layers, then in the upper one.
      {{"south"}, 1, {1, 2}},
      {{"south", "upper"}, 0.5, {2}},
      // The outer boundary of the base region (the middle surface has it on both sides), the
      // faces with one side missing, and those with one side in the lower layer.
      {{"slab"}, 6, {1, 2}},
      {{}, 6, {1, 2}},
      {{"lower"}, 4, {1}},
      // A base region no compartment has.
      {{"mid", "ghost"}, 0, {}},
  };
  for (const Case& c : cases) {
    FitItem& it = item(surfint, c.names);
    const std::string what = c.names.empty() ? "(none)" : std::string(c.names[0]) + (c.names.size() > 1 ? c.names[1] : "");
    if (c.compartments.empty()) {
      EXPECT_NE(raised([&] { value(it); }).find("The Selector \"ghost\" is Undefined"), std::string::npos) << what;
      continue;
    }
    EXPECT_NEAR(value(it), c.area, 1e-12) << what;
    EXPECT_EQ(set_bits(it.region_set), c.compartments) << what;
  }
}

// Along a path on the wall y = 0: the seam at z = 1/2 borders both evaluated compartments, so
// each takes its legs at weight 1/2; the top edge is taken by the upper one at weight 1.
TEST_F(TwoLayerCube, PathIntegralsWeighSharedLegsByTheirCompartments) {
  FitItem& seam = item(bdryint, {"seam"});
  EXPECT_NEAR(value(seam), 2, 1e-12);
  EXPECT_EQ(set_bits(seam.region_set), (std::vector<int>{1, 2}));
  EXPECT_EQ(set_bits(seam.boundary_set), (std::vector<int>{mid_edge, top_edge}));
  // Alone, the seam is taken by its first side's compartment.
  FitItem& mid = item(bdryint, {"midline"});
  EXPECT_NEAR(value(mid), 1, 1e-12);
  EXPECT_EQ(set_bits(mid.region_set), (std::vector<int>{1}));
  // Named faults of the path selection.
  const struct {
    std::vector<const char*> names;
    const char* message;
  } faults[] = {
      {{}, "No Boundary Specified for Boundary integral"},
      {{"seam", "lower"}, "Boundary Integral does not accept a Layer specification"},
      {{"seam", "nowhere"}, "The Selector \"nowhere\" is Undefined"},
      {{"seam", "bottom", "island"}, "Can't find requested Region"},
  };
  for (const auto& f : faults) {
    FitItem& it = item(bdryint, f.names);
    EXPECT_NE(raised([&] { value(it); }).find(f.message), std::string::npos) << f.message;
  }
}

// The 2D boundary selection refuses the names that only a layered domain has.
TEST_F(TwoLayerCube, PlanarBoundarySelectionsRefuseSurfacesAndLayers) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"mid", "Surface specification is legal only in 3D"},
      {"upper", "Layer specification is legal only in 3D"},
  };
  for (const auto& c : cases) {
    FitItem& it = item(bdryint, {"seam", c.name});
    EXPECT_NE(raised([&] { FitSelection::boundary_selection(it, s->problem); }).find(c.message), std::string::npos)
        << c.message;
  }
}

}  // namespace
