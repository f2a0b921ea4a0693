// Tests of closing tacos on a triangle front: closed shells (a tetrahedron, a prism, a cube,
// an octahedron, a cube with a notch) filled by tacos alone, the volume balance after every
// link, the pinch-out of a taco whose outer nodes already share an edge, the split of an
// over-long new leg, the crossed-edge split and the refusals of broken fronts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/RTException.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "base/GlobalData.h"
#include "domain/DomainRecords.h"
#include "domain/Face.h"
#include "support/DialogRecord.h"
#include "support/InternalError.h"
#include "support/LogCapture.h"
#include "support/TriangleFronts.h"

namespace {

using Tet = std::array<DPoint3, 4>;

// The six tetrahedra of the box [lo, hi] along the paths from lo to hi (one per order of
// the axes); boxes side by side share their face triangles.
void kuhn_box(std::vector<Tet>& tets, const DPoint3& lo, const DPoint3& hi) {
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    double c[3] = {lo.x, lo.y, lo.z};
    const double top[3] = {hi.x, hi.y, hi.z};
    Tet t;
    t[0] = {c[0], c[1], c[2]};
    for (int s = 0; s < 3; ++s) {
      c[o[s]] = top[o[s]];
      t[static_cast<size_t>(s + 1)] = {c[0], c[1], c[2]};
    }
    tets.push_back(t);
  }
}

// A region given as a set of tetrahedra: its boundary becomes a closed front with every
// face's normal into the region, over a parent mesh that holds the same nodes (no cells).
struct Shell {
  PDEData pde;
  CompMesh parent{&pde};
  FrontMesh front{&pde, 0, 0, 3.0, 0};
  double volume = 0;

  explicit Shell(std::vector<Tet> tets, double spacing = 10, bool reversed = false) {
    pde.quiet = true;
    parent.set_dim_order(3, 1, 1);
    parent.default_spacing = spacing;
    front.set_dim_order(2, 1, 1);
    front.parentmesh = &parent;
    front.region = 1;
    std::map<std::tuple<double, double, double>, int> numbers;
    auto node = [&](const DPoint3& p) {
      const auto key = std::make_tuple(p.x, p.y, p.z);
      auto it = numbers.find(key);
      if (it != numbers.end()) return it->second;
      const int pn = parent.new_node(p, 0);
      if (parent.nodescale.length < pn) parent.nodescale.resize(pn, pn);
      parent.nodescale[pn] = spacing;
      const int fn = front.new_node(p, 0);
      front.parent[fn] = pn;
      numbers[key] = fn;
      return fn;
    };
    // Faces as sorted node triples: those met once are the boundary.
    std::map<std::array<int, 3>, std::array<int, 3>> once;
    for (Tet& t : tets) {
      if (CoreMesh::signed_volume(t[0], t[1], t[2], t[3]) < 0) std::swap(t[2], t[3]);
      volume += CoreMesh::signed_volume(t[0], t[1], t[2], t[3]);
      const int v[4] = {node(t[0]), node(t[1]), node(t[2]), node(t[3])};
      for (const auto& f : mesh_tables::face3) {
        // Face k of a positive tetrahedron has its normal into the cell.
        const std::array<int, 3> face{v[f[0] - 1], v[f[1] - 1], v[f[2] - 1]};
        std::array<int, 3> key = face;
        std::sort(key.begin(), key.end());
        if (!once.erase(key)) once[key] = face;
      }
    }
    std::vector<std::array<int, 3>> faces;
    for (const auto& [key, f] : once) faces.push_back(f);
    if (reversed) std::reverse(faces.begin(), faces.end());
    for (const auto& f : faces) front_face(front, f[0], f[1], f[2]);
    front.resolve_nabors2();
    front.node_resize();
    front.cell_resize();
    for (int c = 1; c <= front.ncells; ++c) front.face_data(c);
  }

  int live_faces() const {
    int n = 0;
    for (int c = 1; c <= front.ncells; ++c) n += front.cell_live(c) ? 1 : 0;
    return n;
  }
  // The volume the live front still encloses (normals point into it).
  double front_volume() const {
    double v = 0;
    const DPoint3 o{0, 0, 0};
    for (int c = 1; c <= front.ncells; ++c)
      if (front.cell_live(c))
        v -= CoreMesh::signed_volume(o, front.pos[front.nodix(c, 1)], front.pos[front.nodix(c, 2)],
                                     front.pos[front.nodix(c, 3)]);
    return v;
  }
  double tet_volume(int c) const {
    return CoreMesh::signed_volume(parent.pos[parent.nodix(c, 1)], parent.pos[parent.nodix(c, 2)],
                                   parent.pos[parent.nodix(c, 3)], parent.pos[parent.nodix(c, 4)]);
  }
  double cells_volume(double* smallest = nullptr) const {
    double v = 0, low = 1e300;
    for (int c = 1; c <= parent.ncells; ++c)
      if (parent.cell_live(c)) {
        v += tet_volume(c);
        low = std::min(low, tet_volume(c));
      }
    if (smallest) *smallest = low;
    return v;
  }
  int do_tacos(int split = 0) {
    LDVector border;
    return front.do_tacos(border, nullptr, front.featureparams, split);
  }
  // The mesher's loop with an advance that is always refused: tacos until none closes.
  int close_by_tacos() {
    int total = 0, refused = 0;
    auto advance = [&refused]() {
      ++refused;
      return false;
    };
    for (int pass = 0; pass < 100; ++pass) {
      const int n = do_tacos();
      total += n;
      if (n == 0 && !advance()) break;
    }
    return total;
  }
};

std::vector<Tet> corner_tetra() { return {Tet{DPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

std::vector<Tet> prism() {
  // The triangle (0,0)-(1,0)-(0,1) from z = 0 to z = 1 in three tetrahedra.
  const DPoint3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, A{0, 0, 1}, B{1, 0, 1}, C{0, 1, 1};
  return {Tet{a, b, c, A}, Tet{b, c, A, B}, Tet{c, A, B, C}};
}

std::vector<Tet> unit_cube() {
  std::vector<Tet> t;
  kuhn_box(t, {0, 0, 0}, {1, 1, 1});
  return t;
}

std::vector<Tet> octahedron() {
  const DPoint3 top{0, 0, 1}, bottom{0, 0, -1};
  const DPoint3 ring[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  std::vector<Tet> t;
  for (int k = 0; k < 4; ++k) t.push_back(Tet{top, bottom, ring[k], ring[(k + 1) % 4]});
  return t;
}

// The unit cube without its quarter x > 0.5, y > 0.5: an L-shaped block whose notch edge is
// a reflex edge of the front.
std::vector<Tet> notched_cube() {
  std::vector<Tet> t;
  kuhn_box(t, {0, 0, 0}, {0.5, 0.5, 1});
  kuhn_box(t, {0.5, 0, 0}, {1, 0.5, 1});
  kuhn_box(t, {0, 0.5, 0}, {0.5, 1, 1});
  return t;
}

struct ShellCase {
  const char* name;
  std::function<std::vector<Tet>()> tets;
  double volume;
};

TEST(FrontMeshLink, OneTetrahedronClosesWithOneTaco) {
  Shell s(corner_tetra());
  ASSERT_EQ(s.live_faces(), 4);
  EXPECT_EQ(s.do_tacos(), 1);
  EXPECT_EQ(s.live_faces(), 0);
  ASSERT_EQ(s.parent.ncells, 1);
  EXPECT_NEAR(s.tet_volume(1), 1.0 / 6, 1e-15);
  for (int n = 1; n <= s.front.nnodes; ++n) EXPECT_FALSE(s.front.node_live(n)) << n;
  EXPECT_EQ(s.do_tacos(), 0);
}

TEST(FrontMeshLink, ClosedShellsAreFilledByTacosAlone) {
  const ShellCase cases[] = {{"prism", prism, 0.5},
                             {"unit cube", unit_cube, 1.0},
                             {"octahedron", octahedron, 4.0 / 3},
                             {"cube with a notch", notched_cube, 0.75}};
  // Both numberings of the faces: the pass's ties differ, and with the first the notched
  // cube leaves flat pockets that the pass then removes.
  for (const ShellCase& c : cases)
    for (const bool reversed : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
    Shell s(c.tets(), 10, reversed);
    EXPECT_NEAR(s.front_volume(), c.volume, 1e-12);
    const int closed = s.close_by_tacos();
    EXPECT_GT(closed, 0);
    EXPECT_EQ(s.live_faces(), 0);
    double smallest = 0;
    EXPECT_NEAR(s.cells_volume(&smallest), c.volume, 1e-12);
    EXPECT_GT(smallest, 0);
    s.parent.resolve_nabors3(0);
    EXPECT_EQ(s.parent.check_mesh("shell", 0x11, 0), "");
    }
}

TEST(FrontMeshLink, EveryLinkKeepsTheVolumeBalance) {
  // The pass of do_tacos one link at a time: the cells made so far and the volume the front
  // still encloses always add up to the region, so no cell overlaps another or the front.
  const ShellCase cases[] = {{"unit cube", unit_cube, 1.0}, {"cube with a notch", notched_cube, 0.75}};
  for (const ShellCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s(c.tets());
    bool flattened = false;
    FrontMesh& f = s.front;
    LDVector border;
    int links = 0;
    for (int pass = 0; pass < 50 && s.live_faces() > 0; ++pass) {
      f.build_tacos();
      for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
      int closed = 0;
      Taco t;
      while (f.pick_taco(t)) {
        if (t.angle < f.maxangle && f.link_taco(t, border, nullptr, f.featureparams, 0) >= 1) {
          ++closed;
          ++links;
          EXPECT_NEAR(s.cells_volume() + s.front_volume(), c.volume, 1e-12) << "after link " << links;
        } else if (f.cell_live(t.face1)) {
          f.tacolink(t.face1, t.side1) = 0;
        }
      }
      if (closed == 0) {
        // Flat pockets left by the pass (two layers with crossing diagonals) hold no volume.
        if (f.flatten_pockets() == 0) break;
        flattened = true;
        EXPECT_NEAR(s.cells_volume() + s.front_volume(), c.volume, 1e-12) << "after the pockets";
      }
    }
    EXPECT_EQ(s.live_faces(), 0);
    EXPECT_EQ(links, s.parent.ncells);
    EXPECT_EQ(flattened, std::string(c.name) == "cube with a notch");
  }
}

TEST(FrontMeshLink, NewTetrahedronTakesTheTagsOfTheFacesItAbsorbs) {
  Shell s(corner_tetra());
  s.parent.keeptags = 1;
  // Tag each face by its node set: 1000 a + 100 b + 10 c for its sorted nodes a < b < c.
  auto code = [](int a, int b, int c) {
    int v[3] = {a, b, c};
    std::sort(v, v + 3);
    return 1000 * v[0] + 100 * v[1] + 10 * v[2];
  };
  FrontMesh& f = s.front;
  for (int c = 1; c <= 4; ++c) f.facetag[c] = code(f.nodix(c, 1), f.nodix(c, 2), f.nodix(c, 3));
  EXPECT_EQ(s.do_tacos(), 1);
  ASSERT_EQ(s.parent.ncells, 1);
  ASSERT_GE(s.parent.sbdid_tags.I, 1);
  // Every side of the cell holds the tag of the front face that lay on it (front node k
  // stands for parent node k here).
  for (int k = 1; k <= 4; ++k) {
    const auto& side = mesh_tables::face3[k - 1];
    const int want = code(s.parent.nodix(1, side[0]), s.parent.nodix(1, side[1]), s.parent.nodix(1, side[2]));
    EXPECT_EQ(s.parent.sbdid_tags(1, k), want) << "side " << k;
  }
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(f.facetag[c], 0) << c;
}

// Three tetrahedra: T = (n1, n2, n3, n4) with X on its face (n1, n3, n4) and Y on its face
// (n1, n4, n2). Closing T's taco at the hinge n2-n3 meets the front edge n1-n4 from both sides.
std::vector<Tet> wrapped_tetra() {
  const DPoint3 n1{1, 0, 1}, n2{0, 1, 0}, n3{0, -1, 0}, n4{-1, 0, 1};
  const DPoint3 a{0, -1.5, 1.5}, b{0, 1.5, 1.5};
  return {Tet{n1, n2, n3, n4}, Tet{n1, n3, n4, a}, Tet{n1, n4, n2, b}};
}

TEST(FrontMeshLink, PinchoutSplitsTheSharedEdgeIntoTwoCopies) {
  Shell s(wrapped_tetra());
  FrontMesh& f = s.front;
  f.build_tacos();
  for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
  const int n1 = 1, n2 = 2, n3 = 3, n4 = 4;  // in the order the nodes were first met
  ASSERT_NE(f.nearset[n1].find(n4), 0);
  ASSERT_EQ(f.common_cell3(n1, n3, n4), 0);
  ASSERT_EQ(f.common_cell3(n1, n4, n2), 0);
  Taco t;
  f.create_taco(t, n1, n2, n3, n4);
  const int nodes = f.nnodes;
  LDVector border;
  EXPECT_EQ(f.link_taco(t, border, nullptr, f.featureparams, 0), 1);
  ASSERT_EQ(f.nnodes, nodes + 2);
  EXPECT_EQ(f.parent[nodes + 1], f.parent[n4]);
  EXPECT_EQ(f.parent[nodes + 2], f.parent[n1]);
  EXPECT_EQ(f.pos[nodes + 1], f.pos[n4]);
  // Two closed shells of four faces each remain, one through each copy pair.
  LVector2 nodechains, cellchains;
  f.build_chains(nodechains, cellchains);
  ASSERT_EQ(cellchains.length, 2);
  EXPECT_EQ(cellchains[1].length, 4);
  EXPECT_EQ(cellchains[2].length, 4);
  EXPECT_NEAR(s.cells_volume() + s.front_volume(), s.volume, 1e-12);
  EXPECT_EQ(s.close_by_tacos(), 2);
  EXPECT_EQ(s.live_faces(), 0);
  double smallest = 0;
  EXPECT_NEAR(s.cells_volume(&smallest), s.volume, 1e-12);
  EXPECT_GT(smallest, 0);
}

TEST(FrontMeshLink, PinchoutWithoutAMatchingFaceChangesNothing) {
  Shell s(wrapped_tetra());
  FrontMesh& f = s.front;
  f.build_tacos();
  for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
  Taco t;
  f.create_taco(t, 1, 2, 3, 4);
  // Reverse the faces on the edge n1-n4 so that none runs from n1 to n4.
  LVector common;
  f.common_cells(common, 4, 1);
  ASSERT_EQ(common.length, 2);
  for (int i = 1; i <= 2; ++i) {
    const int c = common[i];
    if (f.side_of_nodes(c, 1, 4)) std::swap(f.nodix(c, 1), f.nodix(c, 2));
  }
  dialog_texts().clear();
  const int nodes = f.nnodes, cells = s.parent.ncells;
  EXPECT_FALSE(f.pinchout(t));
  EXPECT_EQ(f.nnodes, nodes);
  EXPECT_EQ(s.parent.ncells, cells);
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_EQ(dialog_texts()[0], "askok ERROR: CAN'T MATCH PRIOR CELLS");
  EXPECT_EQ(f.nodix(t.face1, 1), 1);
}

TEST(FrontMeshLink, BrokenTacosAreRefused) {
  Shell s(corner_tetra());
  FrontMesh& f = s.front;
  LDVector border;
  // No faces (1, 2, 3) and (2, 4, 3) around a node that does not exist.
  Taco missing;
  missing.n1 = 1;
  missing.n2 = 2;
  missing.n3 = 3;
  missing.n4 = 7;
  EXPECT_EQ(error_of([&] { f.link_taco(missing, border, nullptr, f.featureparams, 0); }), "Bad Link Cells");
  Taco open;
  open.n1 = 1;
  open.n2 = 2;
  open.n3 = 4;
  open.n4 = 3;
  f.remove_nodecell(3, f.common_cell3(2, 3, 4));
  EXPECT_EQ(error_of([&] { f.link_taco(open, border, nullptr, f.featureparams, 0); }), "Bad Link Cells");
  EXPECT_EQ(error_of([&] { f.simple_taco(1, 2, 3, 1); }), "No Common Cell in create_taco");
  Shell bare(corner_tetra());
  bare.front.parentmesh = nullptr;
  EXPECT_NE(error_of([&] { bare.front.simple_taco(1, 2, 3, 4); }), "");
  EXPECT_EQ(bare.parent.ncells, 0);
}

TEST(FrontMeshLink, ZeroSpacingIsALocatedError) {
  Shell s(corner_tetra(), 0);
  EXPECT_EQ(error_of([&] { s.do_tacos(); }), "Mesh spacing 0 is not positive at (0,0,0.5)");
}

TEST(FrontMeshLink, SimpleTacoClosesWithoutChecks) {
  Shell s(octahedron());
  const int before = s.live_faces();
  // Faces (top, ring1, ring2) and (ring2, ring1, bottom) hinge on ring1-ring2.
  FrontMesh& f = s.front;
  f.build_tacos();
  for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
  Taco t;
  ASSERT_TRUE(f.pick_taco(t));
  EXPECT_EQ(f.simple_taco(t.n1, t.n2, t.n3, t.n4), 1);
  EXPECT_EQ(s.live_faces(), before);
  EXPECT_EQ(s.parent.ncells, 1);
  EXPECT_GT(s.tet_volume(1), 0);
  EXPECT_NEAR(s.cells_volume() + s.front_volume(), s.volume, 1e-12);
}

}  // namespace

namespace {

std::vector<Tet> scaled(std::vector<Tet> tets, double k) {
  for (Tet& t : tets)
    for (DPoint3& p : t) p = k * p;
  return tets;
}

// The octahedron scaled to diagonals of 1.8: the first taco's new leg joins two opposite
// corners, 1.8 long, against the node spacing of the parent.
TEST(FrontMeshLink, ANewLegLongerThanItsSpacingIsSplit) {
  struct Case {
    double spacing;
    bool split;
  };
  for (const Case c : {Case{1.0, false}, Case{0.99, true}}) {
    SCOPED_TRACE(c.spacing);
    Shell s(scaled(octahedron(), 0.9), c.spacing);
    const int nodes = s.front.nnodes;
    ASSERT_EQ(s.do_tacos(1) > 0, true);
    double smallest = 0;
    if (c.split) {
      EXPECT_GT(s.front.nnodes, nodes);
      // The new front node stands for the new parent node at the middle of the parent leg.
      const int m = nodes + 1;
      const int pm = s.front.parent[m];
      ASSERT_GE(pm, 1);
      EXPECT_NEAR(DPoint::distance(s.parent.pos[pm], s.front.pos[m]), 0, 1e-15);
      EXPECT_NEAR(DPoint::length(s.front.pos[m]), 0, 1e-15);
    } else {
      EXPECT_EQ(s.front.nnodes, nodes);
    }
    EXPECT_NEAR(s.cells_volume(&smallest) + s.front_volume(), s.volume, 1e-12);
    EXPECT_GT(smallest, 0);
    s.close_by_tacos();
    EXPECT_EQ(s.live_faces(), 0);
    EXPECT_NEAR(s.cells_volume(&smallest), s.volume, 1e-12);
    EXPECT_GT(smallest, 0);
    s.parent.resolve_nabors3(0);
    EXPECT_EQ(s.parent.check_mesh("split", 0x11, 0), "");
  }
}

}  // namespace

namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FrontMeshLink, TimingLinesGoToTheThreadLog) {
  Shell s(corner_tetra());
  LogCapture log(true);
  const uint8_t saved = global_data().timing;
  global_data().timing = 1;
  s.do_tacos();
  global_data().timing = saved;
  const std::string text = log.text();
  EXPECT_EQ(count_of(text, "BUILD_TACOS TIME "), 1u) << text;
  EXPECT_EQ(count_of(text, "LINK_TACO TIME = "), 1u) << text;
  EXPECT_EQ(count_of(text, " MS\n"), 2u) << text;
}

TEST(FrontMeshLink, LinkCheckReportsFlatCellsAndNodesInsideCellsOnce) {
  Shell s(octahedron());
  s.pde.dbflag_names.push_text("LINKCHECK");
  s.pde.dbflag_values.push(0, 1);
  // A parent cell of the region around the whole octahedron, and a flat one.
  const int a = s.parent.new_node({-5, -5, -5}, 0), b = s.parent.new_node({20, -5, -5}, 0);
  const int c = s.parent.new_node({-5, 20, -5}, 0), d = s.parent.new_node({-5, -5, 20}, 0);
  const int big = s.parent.make_tet(a, b, c, d, 1);
  const int flat = s.parent.make_tet(a, b, c, s.parent.new_node({0, 0, -5}, 0), 1);
  LogCapture log(true);
  EXPECT_GT(s.do_tacos(), 0);
  const std::string text = log.text();
  char line[200];
  snprintf(line, sizeof line, "TACO ILLEGAL LINK!\nCELL %d(%d,%d,%d,%d)\nHAS NEGATIVE VOLUME 0\n", flat, a, b, c,
           s.parent.ncells >= flat ? s.parent.nodix(flat, 4) : 0);
  EXPECT_GE(count_of(text, line), 1u) << text;
  // Every front node lies inside the big cell; each is reported once whatever the links.
  snprintf(line, sizeof line, "TACO ILLEGAL LINK!\nNODE 1(P1) IS INSIDE CELL %d\n(%d,%d,%d,%d)\nPLANE DISTANCES=(", big,
           a, b, c, d);
  EXPECT_EQ(count_of(text, line), 1u) << text;
  EXPECT_GE(s.front.reported.length, 1);
}

}  // namespace

namespace {

TEST(FrontMeshLink, AFlatPocketWithCrossingDiagonalsIsRemoved) {
  // The unit square twice: facing up split along 1-3, facing down split along 2-4. It holds
  // no volume and no taco can close it.
  PDEData pde;
  CompMesh parent(&pde);
  FrontMesh f(&pde, 0, 0, 3.0, 0);
  parent.set_dim_order(3, 1, 1);
  parent.default_spacing = 1;
  f.set_dim_order(2, 1, 1);
  f.parentmesh = &parent;
  f.region = 1;
  for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{1, 0, 0}, DPoint3{1, 1, 0}, DPoint3{0, 1, 0}})
    f.parent[f.new_node(p, 0)] = parent.new_node(p, 0);
  const int faces[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 2}, {2, 4, 3}};
  for (const auto& v : faces) front_face(f, v[0], v[1], v[2]);
  f.resolve_nabors2();
  f.node_resize();
  f.cell_resize();
  for (int c = 1; c <= 4; ++c) f.face_data(c);
  LDVector border;
  EXPECT_EQ(f.do_tacos(border, nullptr, f.featureparams, 0), 1);
  for (int c = 1; c <= 4; ++c) EXPECT_FALSE(f.cell_live(c)) << c;
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(f.node_live(n)) << n;
  EXPECT_EQ(parent.ncells, 0);
  EXPECT_EQ(f.flatten_pockets(), 0);
}

}  // namespace

namespace {

int node_at(const FrontMesh& f, const DPoint3& p) {
  for (int n = 1; n <= f.nnodes; ++n)
    if (f.pos[n] == p) return n;
  return 0;
}

// Two tetrahedra on the triangle A B C, apexes D above and E below. The taco at the hinge A-B
// adds the leg D-E, whose middle lies at distance `off` from the middle of the edge B-C.
TEST(FrontMeshLink, TheEdgeANewLegCrossesNearItsMiddleIsSplit) {
  struct Case {
    double off;
    bool split;
  };
  for (const Case c : {Case{0.0, true}, Case{0.05, true}, Case{0.2, false}}) {
    SCOPED_TRACE(c.off);
    const DPoint3 A{0, 0, 0}, B{1, 0, 0}, C{0, 1, 0}, D{0.5 + c.off, 0.5, 1}, E{0.5 + c.off, 0.5, -1};
    Shell s({Tet{A, B, C, D}, Tet{A, B, C, E}});
    FrontMesh& f = s.front;
    f.build_tacos();
    for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
    const int a = node_at(f, A), b = node_at(f, B), d = node_at(f, D), e = node_at(f, E);
    const int top = f.common_cell3(d, a, b);
    ASSERT_NE(top, 0);
    const bool forward = f.side_of_nodes(top, a, b) != 0;
    const int nodes = f.nnodes, faces = s.live_faces();
    const int m = f.split_crossed_leg(d, forward ? a : b, forward ? b : a, e);
    if (!c.split) {
      EXPECT_EQ(m, 0);
      EXPECT_EQ(f.nnodes, nodes);
      continue;
    }
    ASSERT_EQ(m, nodes + 1);
    EXPECT_EQ(f.pos[m], (DPoint3{0.5, 0.5, 0}));
    EXPECT_EQ(s.live_faces(), faces + 2);
    EXPECT_GE(f.parent[m], 1);
    EXPECT_EQ(s.parent.pos[f.parent[m]], f.pos[m]);
    EXPECT_NEAR(s.front_volume(), s.volume, 1e-12);
    // The front is still one closed surface, and the taco pass closes it.
    LVector2 nodechains, cellchains;
    f.build_chains(nodechains, cellchains);
    EXPECT_EQ(cellchains.length, 1);
    s.close_by_tacos();
    EXPECT_EQ(s.live_faces(), 0);
    double smallest = 0;
    EXPECT_NEAR(s.cells_volume(&smallest), s.volume, 1e-12);
    EXPECT_GT(smallest, 0);
  }
}

TEST(FrontMeshLink, AnEdgeOnOneDomainFaceIsNeverSplit) {
  // The crossed edge B-C at distance 0 from the new leg's middle, but B and C lie on one face
  // of the domain.
  const DPoint3 A{0, 0, 0}, B{1, 0, 0}, C{0, 1, 0}, D{0.5, 0.5, 1}, E{0.5, 0.5, -1};
  Shell s({Tet{A, B, C, D}, Tet{A, B, C, E}});
  DomainRecords records;
  records.faces.add_face(surface_face);
  s.parent.domain = &records.domain;
  FrontMesh& f = s.front;
  for (const DPoint3& p : {B, C}) {
    const int pn = f.parent[node_at(f, p)];
    s.parent.nodekind[pn] = EntityKind::Face;
    s.parent.nbdid[pn] = 1;
  }
  ASSERT_NE(s.parent.common_face(f.parent[node_at(f, B)], f.parent[node_at(f, C)]), 0);
  f.build_tacos();
  for (int n = 1; n <= f.nnodes; ++n) f.rebuild_vertex(n);
  const int a = node_at(f, A), b = node_at(f, B), d = node_at(f, D), e = node_at(f, E);
  const bool forward = f.side_of_nodes(f.common_cell3(d, a, b), a, b) != 0;
  const int nodes = f.nnodes;
  EXPECT_EQ(f.split_crossed_leg(d, forward ? a : b, forward ? b : a, e), 0);
  EXPECT_EQ(f.nnodes, nodes);
  EXPECT_EQ(f.chopup(), 0);
}

TEST(FrontMeshLink, ChopupSplitsOnlyCrossedEdges) {
  const DPoint3 A{0, 0, 0}, B{1, 0, 0}, C{0, 1, 0}, D{0.5, 0.5, 1}, E{0.5, 0.5, -1};
  Shell crossed({Tet{A, B, C, D}, Tet{A, B, C, E}});
  EXPECT_GE(crossed.front.chopup(), 1);
  EXPECT_NEAR(crossed.front_volume(), crossed.volume, 1e-12);
  // The octahedron's new legs join opposite corners through its centre, far from every edge.
  Shell octa(octahedron());
  EXPECT_EQ(octa.front.chopup(), 0);
  // On the cube a leg across an edge lies on the other diagonal of a side: that diagonal is
  // split, and the surface keeps its volume.
  Shell cube(unit_cube());
  EXPECT_GT(cube.front.chopup(), 0);
  EXPECT_NEAR(cube.front_volume(), 1.0, 1e-12);
}

}  // namespace
