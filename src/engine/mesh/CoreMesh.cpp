// The mesh record: construction, dimension and order, structure copy and cell geometry.
#include "mesh/CoreMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "problem/PDEData.h"

// The owner may be null, in which case debugmesh stays null and take_work falls back on the mesh's
// own list. The dimension and bases are not set here: set_dim_order or copy_structure must run
// before cells are used.
CoreMesh::CoreMesh(PDEData* owner) : problem(owner), element(std::make_unique<CellElement>()) {
  // A job's meshes share the job page's debug drawer (none in the console program).
  if (owner) debugmesh = owner->debugmesh;
  thread = static_cast<int16_t>(current_thread_index(-1));
  nodix.name = "nodix";
  nabor.name = "nabor";
  cellflags.name = "cellflags";
  cellreg.name = "cellreg";
  cellmat.name = "cellmat";
  sidix.name = "sidix";
  legix.name = "legix";
  cell_history.name = "cell_history";
  sbdid_tags.name = "sbdid_tags";
  bulge.name = "bulge";
  nodeimage.name = "nodeimage";
  pos.name = "pos";
  nodeflags.name = "nodeflags";
  nodekind.name = "nodekind";
  nbdid.name = "nbdid";
  nodecells.name = "nodecells";
  nodescale.name = "nodescale";
  node_history.name = "node_history";
  sidecells.name = "sidecells";
  sideflags.name = "sideflags";
  sidekind.name = "sidekind";
  sbdid.name = "sbdid";
  srefnode.name = "srefnode";
  legcells.name = "legcells";
  legflags.name = "legflags";
  legkind.name = "legkind";
  lbdid.name = "lbdid";
  drawleg.name = "drawleg";
  lrefnode.name = "lrefnode";
  cellremap.name = "cellremap";
  noderemap.name = "noderemap";
  sideremap.name = "sideremap";
  legremap.name = "legremap";
  leftix.name = "leftix";
  rightix.name = "rightix";
  lnab.name = "lnab";
  rnab.name = "rnab";
  noleft.name = "noleft";
  noright.name = "noright";
  gklegs.name = "gklegs";
  sbdidsave.name = "sbdidsave";
  lbdidsave.name = "lbdidsave";
  orderlcells.name = "orderlcells";
  didleg.name = "didleg";
}

CoreMesh::~CoreMesh() {
  // Only the mesh's own search structures are released here. The domain, problem and debugmesh
  // pointers are borrowed, and their objects outlive the mesh or are freed elsewhere.
  boxgrids.release();
  finder.release();
}

void CoreMesh::log_line(const char* format, ...) {
  // The file belongs to the calling thread, not to the thread number stored in the mesh, so a mesh
  // handled by another thread writes to that thread's log.
  FILE* file = find_thread_record(-1)->log_file;
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
}

LVector& CoreMesh::take_work() {
  if (problem) return problem->pool.get_work(0, 16);
  // Without a problem record every call hands out the same list, emptied. Only one such list may
  // be in use at a time, since a second call would clear the first.
  worklist1.length = 0;
  return worklist1;
}

void CoreMesh::give_work(LVector& list) {
  if (problem && &list != &worklist1) problem->pool.free_work(list);
}

void CoreMesh::set_dim_order(int d, int o, int g) {
  TRACE_ROUTINE("CoreMesh::set_dim_order");
  if (d < 0 || d > 3) trap("Illegal mesh dimension");
  // A geometric order of 0 becomes the smaller of o and 2, and a moving mesh above 1D gets that
  // value whatever was asked. For instance o 3 with g 1 gives 2 when moving in 2D, but stays 1
  // when not moving.
  if (g == 0 || (d > 1 && moving)) g = std::min(o, 2);
  basis = &basis_lookup(d, o);
  gbasis = &basis_lookup(d, g);
  static constexpr int straight_ids[4] = {0, 1, 4, 8};
  static constexpr int edges_by_dim[4] = {0, 0, 3, 6};
  lbasis = &basis_descriptor(straight_ids[d]);
  order = o;
  dim = d;
  gorder = g;
  nvert = d + 1;
  gndof = gbasis->Ndof;
  ndof = basis->Ndof;
  nedges = edges_by_dim[d];
  maxdim = std::max(maxdim, d);
  curved = gorder > 1;
  // This is the fourth power of the vertex count: 16 for segments, 81 for triangles and 256 for
  // tetrahedra.
  nodecell_limit = nvert * nvert * nvert * nvert;
  if (nodix.I != ncells || nodix.J != nvert) nodix.Resize(ncells, nvert, celllimit);
  if (nabor.I != ncells || nabor.J != nvert) nabor.Resize(ncells, nvert, celllimit);
  if (curved || (d > 1 && moving)) {
    // Bulges belong to sides in 2D and to legs in 3D, so the array is sized by the matching count
    // and limit. In other dimensions it is left alone here.
    const int n = d == 2 ? nsides : d == 3 ? nlegs : 0;
    const int cap = d == 2 ? sidelimit : d == 3 ? leglimit : 0;
    if (d >= 2 && (bulge.length != n || bulge.limit() != cap)) {
      bulge.name = "bulge";
      bulge.resize(n, cap);
    }
  }
  // The workspace is attached last, when the bases and dimension have their new values;
  // load_element later compares the bases to detect a stale binding.
  element->attach_mesh(*this);
}

void CoreMesh::copy_structure(const CoreMesh& o) {
  TRACE_ROUTINE("CoreMesh::copy_structure");
  // The pointers are shared with the source while the listed arrays are copied. Members not
  // listed, such as nodeimage, borders and the remap lists, keep what this mesh had.
  domain = o.domain;
  problem = o.problem;
  basis = o.basis;
  gbasis = o.gbasis;
  lbasis = o.lbasis;
  nnodes = o.nnodes;
  ncells = o.ncells;
  nsides = o.nsides;
  nlegs = o.nlegs;
  nvert = o.nvert;
  ndof = o.ndof;
  gndof = o.gndof;
  dim = o.dim;
  maxdim = o.maxdim;
  order = o.order;
  gorder = o.gorder;
  nodelimit = o.nodelimit;
  celllimit = o.celllimit;
  sidelimit = o.sidelimit;
  leglimit = o.leglimit;
  nodeinc = o.nodeinc;
  cellinc = o.cellinc;
  sideinc = o.sideinc;
  leginc = o.leginc;
  deadcells = o.deadcells;
  deadnodes = o.deadnodes;
  bbox_lo = o.bbox_lo;
  bbox_hi = o.bbox_hi;
  curvegrid = o.curvegrid;
  curved = o.curved;
  moving = o.moving;
  keepscale = o.keepscale;
  resolved = o.resolved;
  validsides = o.validsides;
  validlegs = o.validlegs;
  validsiderefs = o.validsiderefs;
  validlegrefs = o.validlegrefs;
  cylaxis = o.cylaxis;
  nodix.Copy(o.nodix);
  nabor.Copy(o.nabor);
  cellflags.copy(o.cellflags);
  cellreg.copy(o.cellreg);
  cellmat.copy(o.cellmat);
  pos.copy(o.pos);
  nodeflags.copy(o.nodeflags);
  nodekind.copy(o.nodekind);
  nbdid.copy(o.nbdid);
  nodecells.copy(o.nodecells);
  nodescale.copy(o.nodescale);
  sidix.Copy(o.sidix);
  sidecells.Copy(o.sidecells);
  sideflags.copy(o.sideflags);
  sidekind.copy(o.sidekind);
  sbdid.copy(o.sbdid);
  srefnode.copy(o.srefnode);
  legix.Copy(o.legix);
  legcells.copy(o.legcells);
  legflags.copy(o.legflags);
  legkind.copy(o.legkind);
  lbdid.copy(o.lbdid);
  lrefnode.copy(o.lrefnode);
  bulge.copy(o.bulge);
  // Only the count and capacity of the box grids are taken over, not what the source's boxes hold.
  boxgrids.release();
  if (o.boxgrids.capacity > 0 || o.boxgrids.count > 0) boxgrids.resize(o.boxgrids.count, o.boxgrids.capacity);
  element->attach_mesh(*this);
}

void CoreMesh::load_element(CellElement& e, int cell) {
  // A workspace may serve several meshes or outlive a change of order, so it is bound again when
  // its mesh or either basis differs. This happens even for a cell number out of range, which then
  // loads nothing.
  if (e.mesh != this || e.sbasis != basis || e.egbasis != gbasis) e.attach_mesh(*this);
  if (cell <= 0 || cell > ncells) return;
  e.cell = cell;
  e.region = cellreg[cell];
  e.curved = (cellflags[cell] & CellFlag::WARPED) != 0;
  for (int k = 1; k <= nvert; ++k) {
    e.enodix[k] = nodix(cell, k);
    e.enabor[k] = nabor(cell, k);
    // Side numbers are read only while the side table is valid and are otherwise 0, so stale rows
    // never reach the element. Legs are treated alike, and only in 3D.
    e.esidix[k] = validsides ? sidix(cell, k) : 0;
  }
  for (int l = 1; l <= e.elegix.length; ++l) e.elegix[l] = validlegs && dim == 3 ? legix(cell, l) : 0;
  e.load_geometry();
  e.straight_measure();
}

double CoreMesh::cell_area(int cell, CellElement& e) {
  if (e.egbasis != gbasis) e.attach_mesh(*this);
  load_element(e, cell);
  return e.cell_area(maxdim);
}

DPoint3 CoreMesh::cell_point(int cell, CellElement& e) {
  if (e.mesh != this || e.egbasis != gbasis) e.attach_mesh(*this);
  if (cell < 1 || cell > ncells) return DPoint3{};
  // The geometric basis at the element's point: vertex functions, then the quadratic
  // functions 4 la lb whose coefficients are the bulges.
  DVector& w = e.geometry_values;
  // The caller sets e.point.lambda beforehand. The weights overwrite e.geometry_values, so earlier
  // contents of that vector are lost.
  Basis::values(gbasis->id, e.point.lambda, e.orientation, w);
  DPoint3 p;
  for (int i = 1; i <= nvert; ++i) {
    const DPoint3& q = pos[nodix(cell, i)];
    p.x += q.x * w[i];
    p.y += q.y * w[i];
    p.z += q.z * w[i];
  }
  if (!(cellflags[cell] & CellFlag::WARPED) || bulge.length == 0) return p;
  auto add = [&](int entity, int weight_index) {
    // An entity without a bulge entry, or a basis without that quadratic function, adds nothing.
    // At a side's midpoint the weight is 4 * 0.5 * 0.5 = 1, so the point is the chord's midpoint
    // plus the whole bulge.
    if (entity < 1 || entity > bulge.length || weight_index > w.length) return;
    const double weight = w[weight_index];
    p.x += bulge[entity].x * weight;
    p.y += bulge[entity].y * weight;
    p.z += bulge[entity].z * weight;
  };
  if (dim == 1) add(cell, 3);
  // Weights follow the vertex functions: place 3 in 1D, places 4 to 6 for the sides of a triangle,
  // and 5 to 10 for the legs of a tetrahedron.
  if (dim == 2 && validsides)
    for (int i = 1; i <= 3; ++i) add(sidix(cell, i), i + 3);
  if (dim == 3 && validlegs)
    for (int i = 1; i <= 6; ++i) add(legix(cell, i), i + 4);
  return p;
}

double CoreMesh::cell_size_ratio(int cell, double measure) {
  if (!keepscale || cell < 1 || cell > ncells || nodix(cell, 1) == 0 || nodix(cell, 2) == 0) return 0;
  double sum = 0;
  int n = 0;
  for (int i = 1; i <= nvert; ++i) {
    const int node = nodix(cell, i);
    // Nodes without a positive scale are left out of the mean: scales 2, 0 and 4 give 3. If no
    // vertex has one the result is 0, which means that no ratio is known.
    if (node >= 1 && node <= nodescale.length && nodescale[node] > 0) {
      sum += nodescale[node];
      ++n;
    }
  }
  if (n == 0) return 0;
  const double s = sum / n;
  switch (dim) {
    case 1: return measure / s;
    // The measure is compared with that of a regular cell whose sides equal the mean scale. An
    // equilateral triangle of side s gives about 1, and one of side 2s about 4; the tetrahedron
    // case below works alike.
    case 2: return measure * 2.3094688221709005 / (s * s);
    case 3: return measure * 8.485362749257531 / (s * s * s);
    default: return 0;
  }
}

namespace {

// Leg l's length in the cell: the chord, plus the bulge of a curved leg.
double curved_leg_length(const CoreMesh& m, int cell, int l) {
  double length = m.leg_length(cell, l);
  if (m.validlegs && m.bulge.length > 0) {
    const int leg = m.legix(cell, l);
    if (leg >= 1 && leg <= m.bulge.length && leg <= m.nlegs && (m.legflags[leg] & LegFlag::WARPED)) {
      const DPoint3& b = m.bulge[leg];
      // Adding the bulge's size to the chord gives a figure for ranking legs, not the arc length:
      // a chord of 4 with a bulge of 1 counts as 5.
      length += std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    }
  }
  return length;
}

}  // namespace

int CoreMesh::longest_leg(int cell, int& A, int& B, double& length, int P, int Q) {
  double L[7] = {};
  int best = 1;
  for (int l = 1; l <= 6; ++l) {
    L[l] = curved_leg_length(*this, cell, l);
    // The strict comparison lets the lowest-numbered leg win a tie.
    if (L[l] > L[best]) best = l;
  }
  const double longest = L[best];
  // The default P of 0 skips the preference. With a longest leg of 10, a P-Q leg of 8.5 is chosen
  // and one of 8 is not; `length` then returns 8.5, the chosen leg's own length.
  if (P > 0)
    for (int l = 1; l <= 6; ++l) {
      int a = 0, b = 0;
      leg_nodes(a, b, cell, l);
      if (((a == P && b == Q) || (a == Q && b == P)) && L[l] > 0.8 * longest) best = l;
    }
  leg_nodes(A, B, cell, best);
  length = L[best];
  return best;
}

int CoreMesh::shortest_leg(int cell, int& A, int& B, double& length) const {
  int best = 1;
  double L[7] = {};
  for (int l = 1; l <= 6; ++l) {
    L[l] = curved_leg_length(*this, cell, l);
    // best always names a leg already measured, so the zeros that L starts with are never taken
    // for a shortest length. Ties again go to the lower number.
    if (L[l] < L[best]) best = l;
  }
  leg_nodes(A, B, cell, best);
  length = L[best];
  return best;
}
