// One-dimensional plot meshes: the validation entry of lineouts and 1D problems, and the
// chain of equal segments along a straight path, clipped to the mesh, tied to the cells that
// hold it, with nodes placed exactly where the path crosses from one region into another.
#include <cmath>
#include <memory>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "geometry/DPoint.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"
#include "symbolic/Metric.h"

namespace {

DPoint3 midpoint(const DPoint3& a, const DPoint3& b) {
  return DPoint3{0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z)};
}

// The point of segment [a, b] nearest to p, and its distance from a.
DPoint3 segment_nearest_point(const DPoint3& a, const DPoint3& b, const DPoint3& p, double& along) {
  const double L = DPoint::distance(a, b);
  const DPoint3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  double s = L > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / L : 0;
  // A point that projects beyond an end is held at that end: on a segment from 0 to 10 along x, a
  // point at x = 12 gives s = 10 and so b itself. A segment of zero length gives a, with distance
  // 0.
  s = std::max(0.0, std::min(L, s));
  along = s;
  const double f = L > 0 ? s / L : 0;
  return DPoint3{a.x + f * d.x, a.y + f * d.y, a.z + f * d.z};
}

constexpr const char* distance_label = "Distance";
constexpr const char* validate_1d_name = "PlotBase::validate_1d_plotmesh";

// The centre of a cell's vertices: a point inside it to bisect towards from outside.
DPoint3 centroid(const CoreMesh& mesh, int cell) {
  DPoint3 c{0, 0, 0};
  const int nv = mesh.dim + 1;
  for (int k = 1; k <= nv; ++k) {
    const DPoint3& q = mesh.pos[mesh.nodix(cell, k)];
    c = DPoint3{c.x + q.x / nv, c.y + q.y / nv, c.z + q.z / nv};
  }
  return c;
}

// Gives 0 for a number that names no cell, the value used throughout for a place outside the mesh.
int region_of(const CoreMesh& mesh, int cell) { return cell >= 1 && cell <= mesh.ncells ? mesh.cellreg[cell] : 0; }

// Pen codes of a chain mesh: 1 inside, 2 where a chain starts, 3 where it ends.
void set_pen_codes(PlotMesh& m) {
  // Neighbour 2 of a segment lies beyond its first node and neighbour 1 beyond its second, so a
  // missing one marks a chain's start or end. A segment standing alone gets both codes, 2 and 3.
  m.linemark.resize(m.nnodes, m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) m.linemark[n] = 1;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    if (m.nabor(c, 2) == 0) m.linemark[m.nodix(c, 1)] = 2;
    if (m.nabor(c, 1) == 0) m.linemark[m.nodix(c, 2)] = 3;
  }
}

}  // namespace

// Bisects between U, which lies in the given region, and V, which does not, for the place where
// the region ends; region 0 means outside the mesh. The parameters a and b are halved along with
// the points. All four are references and are moved, so the caller's own variables change.
bool plotbase::bracket_1d(DPoint3& work, double& parameter, int& cell, CoreMesh& source, int hint_u,
                          int hint_v, double& a, double& b, DPoint3& U, DPoint3& V, int region,
                          Evaluator* eval) {
  TRACE_ROUTINE("plotbase::bracket_1d");
  // With region 0 the end U is outside and has no cell to start from, so the walk begins at V's
  // cell.
  int last = region < 1 ? hint_v : hint_u;
  const double d0 = DPoint::distance(U, V);
  DPoint3 M = U;
  double m = a;
  int found = 0;
  // Ten halvings narrow the interval to 1/1024 of its first length: a segment of length 1 ends up
  // about 0.001 long.
  for (int step = 1; step <= 10; ++step) {
    M = midpoint(U, V);
    m = 0.5 * (a + b);
    found = last > 0 ? source.walk_to_point(M, last, *eval->point, 1e-6) : 0;
    // A midpoint outside the mesh does not replace the last good cell, so the next walk still has
    // somewhere to start.
    if (found > 0) last = found;
    const int r = found > 0 ? source.cellreg[found] : 0;
    if (r == region) {
      U = M;
      a = m;
    } else {
      V = M;
      b = m;
    }
    if (DPoint::distance(U, V) <= 1e-6 * d0) break;
  }
  // The result is the last midpoint tried, so its cell may be on either side of the crossing and
  // is not positive if that point was outside.
  work = M;
  parameter = m;
  cell = found;
  return DPoint::distance(U, V) < 1e-6 * d0;
}

bool plotbase::bracket_1d(DPoint3& work, double& parameter, int& cell, CoreMesh& source, const PlotMesh& plot,
                          int u, int v, Evaluator* eval) {
  // Copies: the bisection moves its ends, and the nodes must keep theirs.
  DPoint3 U = plot.refpos[u], V = plot.refpos[v];
  double a = plot.pos[u].x, b = plot.pos[v].x;
  // The parameters are the plot abscissas and the points the 3D places, so one search yields both
  // for the crossing. The region sought is that of node u.
  return bracket_1d(work, parameter, cell, source, plot.kmap[u], plot.kmap[v], a, b, U, V, plot.rmap[u], eval);
}

// Returns at once while the mesh is valid; otherwise drops it and builds anew. An error of the
// build is stored inside the guard and thrown again after it, with pvalid cleared, so that the
// next call starts over.
bool PlotBase::validate_1d_plotmesh(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::validate_1d_plotmesh");
  if (pvalid) return true;
  delete pmesh;
  pmesh = nullptr;
  bool result = false, failed = false;
  RTException error;
  try {
    // As for 2D meshes: the body keeps its own errors, so what leaves the guard is a signal,
    // after which the heap cannot be trusted and the run ends.
    platform::guarded(validate_1d_name, [&] {
      try {
        result = build_1d_plotmesh(mesh, eval);
      } catch (const RTException& e) {
        error = e;
        failed = true;
      }
    });
  } catch (const RTException& e) {
    pvalid = 0;
    throw RTException(e.message() ? e.message() : validate_1d_name, stop_now);
  }
  if (failed) {
    pvalid = 0;
    throw error;
  }
  return result;
}

// Sets the path and its box, lets one of three builders make the chain, then chooses the axis
// label. Returns false, without an error, when fewer than two nodes result.
bool PlotBase::build_1d_plotmesh(CoreMesh& mesh, Evaluator* eval) {
  fitbox.clear();
  if (mesh.problem) pdelink = mesh.problem;
  refmesh = &mesh;
  auto span_mesh_x = [&] {
    eleng = DPoint::distance(epoint1, epoint2);
    fitbox = DRect2{epoint1.x, 0, epoint2.x, 0};
    zoombox = DRect3{epoint1.x, 0, 0, epoint2.x, 0, 0};
    axistag = 1;
  };
  double xlo = 1e300, xhi = -1e300;
  if (mesh.dim == 1)
    for (int n = 1; n <= mesh.pos.length && n <= mesh.nnodes; ++n) {
      xlo = std::min(xlo, mesh.pos[n].x);
      xhi = std::max(xhi, mesh.pos[n].x);
    }
  if (fromto) {
    fromtopoints(fromtree, totree, plotwhere, eval);
    if (mesh.dim == 1) {
      // A path given by its end points is cut back to the extent of a 1D mesh before length and
      // boxes are taken from it.
      if (epoint1.x < xlo) epoint1.x = xlo;
      if (epoint2.x > xhi) epoint2.x = xhi;
      span_mesh_x();
    }
  } else if (mesh.dim == 1) {
    edir = DPoint3{1, 0, 0};
    epoint1 = DPoint3{xlo, 0, 0};
    epoint2 = DPoint3{xhi, 0, 0};
    span_mesh_x();
  }
  if (onloop != 0)
    trace_loop(mesh, eval);
  else if (gridplot)
    plotgrid_1d(mesh);
  else
    skewer_cells_overlay(mesh, eval);
  pvalid = pmesh && pmesh->nnodes > 1;
  if (!pvalid) return false;
  PDEData* p = pdelink;
  if (p && p->metric && p->metric->family == Metric::Cylindrical) off_axis1();
  // The label is the problem's own coordinate name when it has one for this axis, else X, Y or Z.
  // Tag 8 leaves the label as it is, and other tags get the distance label.
  if (axistag >= 1 && axistag <= 3) {
    static const char* fixed[] = {"", "X", "Y", "Z"};
    axlabel.assign_text(p && axistag <= p->coordinate_names.length() ? p->coordinate_names[axistag].c_str()
                                                                     : fixed[axistag]);
  } else if (axistag != 8) {
    axlabel.assign_text(distance_label);
  }
  if (p && !p->console) p->progress.increment();
  return true;
}

// Lays the chain over a copy of the mapped cells in a fixed order: make the segments, pull nodes
// onto region changes, sort, set pen codes. Splitting adds nodes out of order, hence the sort, and
// the pen codes come last because sorting does not carry them.
void PlotBase::skewer_cells_overlay(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::skewer_cells_overlay");
  map_lineplot_cells(mesh);
  std::unique_ptr<PlotMesh> source(copy_pmesh(mesh, false));
  if (source->nnodes == 0) {
    // The empty copy itself becomes the plot mesh, and the caller then finds it without nodes and
    // not valid.
    pmesh = source.release();
    return;
  }
  source->finder.build_finder(*source, "Skewer_Cells_Overlay");
  pmesh = new PlotMesh(pdelink, 1, mesh.domain);
  pmesh->source_mesh = &mesh;
  pmesh->refdim = mesh.dim;
  overlay_1d(*pmesh, *source, eval);
  pull_boundaries_1d(*pmesh, *source, eval);
  order_pnodes(*pmesh, true);
  set_pen_codes(*pmesh);
  // The evaluator's element must not be left on the sub-mesh that goes now.
  if (eval->cell->mesh == source.get() && mesh.ncells > 0) {
    // The copy is destroyed when this function returns, so the evaluator is put on the first live
    // cell of the computational mesh.
    int c = 1;
    while (c < mesh.ncells && !mesh.cell_live(c)) ++c;
    mesh.load_element(*eval->cell, c);
  }
}

void PlotBase::overlay_1d(PlotMesh& P, PlotMesh& S, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::overlay_1d");
  const CoreMesh* comp = refmesh ? refmesh : S.source_mesh;
  const int order = comp && comp->basis ? comp->basis->Ord : std::max(1, S.order);
  // Each plot interval is divided by the order of the basis: order 2 and 101 points give 202
  // segments and up to 203 nodes.
  const int N = order * npointx;
  if (N <= 1) return;
  BasisPoint& at = *eval->point;
  // The code below reads a positive result as the cell holding the point, a negative one as the
  // nearest cell to a point outside, and 0 as nothing found.
  auto locate = [&](const DPoint3& p, int region, double tolerance) {
    return S.finder.find_cell(S, at, p, false, region, tolerance);
  };
  DPoint3 work;
  double parameter = 0;
  int cell = 0;

  // Clip the start to the mesh: bisect from the FROM point towards the nearest cell.
  DPoint3 A = epoint1;
  int start = locate(A, 0, 1e-4);
  if (start == 0) return;
  if (start < 0) {
    const int k = -start;
    double h = 0;
    // The path point nearest to that cell's centroid serves as the inner end of the bisection,
    // with h its distance from the start.
    DPoint3 D = segment_nearest_point(epoint1, epoint2, centroid(S, k), h);
    double a = 0, b = h;
    // The search moves epoint1 itself as it closes in; the clipped start is taken from work.
    plotbase::bracket_1d(work, parameter, cell, S, k, k, a, b, epoint1, D, 0, eval);
    A = work;
  }
  const int R = region_of(S, std::abs(start));

  // Clip the end the same way, inside the start's region.
  DPoint3 B = epoint2;
  const int end = locate(B, R, 1e-4);
  if (end < 0) {
    const int k = -end;
    double h = 0;
    DPoint3 D = segment_nearest_point(epoint1, epoint2, centroid(S, k), h);
    double a = h, b = eleng;
    plotbase::bracket_1d(work, parameter, cell, S, k, k, a, b, D, epoint2, region_of(S, k), eval);
    B = work;
  }

  const double L = DPoint::distance(A, B);
  if (L == 0) return;
  P.dokmap = true;
  const double step = L / N;
  P.more_nodes(0, N + 1);
  P.more_cells(0, N);
  auto add_node = [&](double s, const DPoint3& ref) {
    const int n = P.new_node(DPoint3{s, 0, 0}, 0);
    // The node has two places: its abscissa is the distance from the clipped start, and refpos is
    // the point where values are taken.
    P.refpos[n] = ref;
    const int f = locate(ref, R, 0.001);
    P.kmap[n] = f;
    // A node outside keeps the search's non-positive result in kmap and region 0 in rmap, by which
    // pull_boundaries_1d finds it.
    P.rmap[n] = f >= 1 ? region_of(S, f) : 0;
    if (f >= 1) boxer1(ref, s);
    return n;
  };
  int previous = add_node(0, A);
  int previous_segment = 0;
  double s = 0;
  for (int k = 1; k <= N; ++k) {
    s += step;
    const double f = s / L;
    const DPoint3 ref{A.x * (1 - f) + B.x * f, A.y * (1 - f) + B.y * f, A.z * (1 - f) + B.z * f};
    const int n = add_node(s, ref);
    // With one end inside, the segment is still made, and its outer node is moved to the edge
    // later.
    if (P.kmap[previous] < 1 && P.kmap[n] < 1) {
      // Both ends outside (a hole): the chain breaks here.
      previous_segment = 0;
    } else {
      const int seg = P.make_segment(previous, n, R);
      // The link forward is set when the following segment is made; until then neighbour 1 is 0,
      // which also marks the end of a chain.
      if (previous_segment > 0) P.nabor(previous_segment, 1) = seg;
      P.nabor(seg, 2) = previous_segment;
      P.nabor(seg, 1) = 0;
      const int mid = locate(midpoint(P.refpos[previous], ref), R, 0.001);
      if (mid != 0) {
        // The cell numbers found belong to the copy; its refcell turns them into those of the
        // computational mesh. A midpoint just outside takes the nearest cell, hence the absolute
        // value.
        P.refcell[seg] = S.refcell[std::abs(mid)];
        P.cellreg[seg] = S.cellreg[std::abs(mid)];
        P.cellmat[seg] = S.cellmat[std::abs(mid)];
      }
      // The node keeps the cell and region of its own place (not the segment's): a region
      // change between two nodes is then always inside the segment joining them, where the
      // crossing search looks for it, and a chain end in a hole is pulled onto its edge.
      previous_segment = seg;
    }
    previous = n;
    if (pdelink && (k & 4095) == 0) pdelink->tick();
  }
  // Nodes inside a hole belong to no segment and are removed before the mesh is compressed.
  for (int n = 1; n <= P.nnodes; ++n)
    if (P.nodecells[n].length == 0) P.delete_node(n);
  P.mesh_compress(23, 0);
}

// Puts a node at each region change it finds between the two ends of a segment. An outer end not
// yet moved is shifted to the crossing; otherwise the segment is split there. The places are
// collected in axismarks, with the first and last node of the chain.
void PlotBase::pull_boundaries_1d(PlotMesh& P, PlotMesh& S, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::pull_boundaries_1d");
  axismarks.length = 0;
  if (P.nnodes < 1) return;
  axismarks.push(1);
  auto move_to_crossing = [&](int node, double s, const DPoint3& X) {
    P.pos[node].x = s;
    P.refpos[node] = X;
    // A boundary number other than 0 also says that the node has been moved, so a second segment
    // sharing it is split and does not move it again.
    P.nbdid[node] = 1;
    P.nodekind[node] = 2;
    if (!axismarks.find(node)) axismarks.push(node);
  };
  // The count is taken before the loop, so segments added by splitting are not searched again.
  const int cells = P.ncells;
  int last = 0;
  for (int i = 1; i <= cells; ++i) {
    if (!P.cell_live(i)) continue;
    last = i;
    const int u = P.nodix(i, 1), v = P.nodix(i, 2);
    if (P.rmap[u] == P.rmap[v]) continue;
    DPoint3 X;
    double s = 0;
    int c = 0;
    plotbase::bracket_1d(X, s, c, S, P, u, v, eval);
    if (P.rmap[u] == 0 && P.nbdid[u] == 0) {
      move_to_crossing(u, s, X);
    } else if (P.rmap[v] == 0 && P.nbdid[v] == 0) {
      move_to_crossing(v, s, X);
    } else {
      const int m = CoreRefine::split_cell1(P, i);
      P.kmap[m] = c;
      P.rmap[m] = c >= 1 ? region_of(S, c) : 0;
      move_to_crossing(m, s, X);
      // The halves lie on either side of the crossing: each takes the cell that holds its
      // own midpoint, so that no value is taken from the other region's cell.
      for (int half : {i, P.nabor(i, 1)}) {
        if (half <= 0) continue;
        const DPoint3 mid = midpoint(P.refpos[P.nodix(half, 1)], P.refpos[P.nodix(half, 2)]);
        const int f = S.finder.find_cell(S, *eval->point, mid, false, 0, 0.001);
        if (f != 0) {
          P.refcell[half] = S.refcell[std::abs(f)];
          P.cellreg[half] = S.cellreg[std::abs(f)];
          P.cellmat[half] = S.cellmat[std::abs(f)];
        }
      }
    }
  }
  if (last > 0 && !axismarks.find(P.nodix(last, 2))) axismarks.push(P.nodix(last, 2));
}

// Renumbers the nodes by rising abscissa and rewrites the references to them in cells and
// axismarks. With carry the flags, boundary data and cell maps move too; without it they stay in
// place, as for the grid plot, whose nodes have just been made alike.
void PlotBase::order_pnodes(PlotMesh& P, bool carry) {
  TRACE_ROUTINE("PlotBase::order_pnodes");
  const int n = P.nnodes;
  if (n <= 0) return;
  DVector x(n);
  for (int i = 1; i <= n; ++i) x[i] = P.pos[i].x;
  LVector order;
  x.sort_index(order);
  LVector renumber(n);
  // order gives the old number at each rank and renumber the reverse: abscissas 2, 0, 1 give order
  // 2, 3, 1, so old node 1 becomes 3.
  for (int i = 1; i <= n; ++i) renumber[order[i]] = i;
  // The entries are permuted from copies, since writing in place would overwrite values still to
  // be read.
  DPoint3Vector pos, refpos;
  pos.copy(P.pos);
  refpos.copy(P.refpos);
  BVector flags, kind;
  flags.copy(P.nodeflags);
  kind.copy(P.nodekind);
  LVector bdid, kmap, rmap;
  bdid.copy(P.nbdid);
  if (P.dokmap) {
    kmap.copy(P.kmap);
    rmap.copy(P.rmap);
  }
  for (int i = 1; i <= n; ++i) {
    const int o = order[i];
    P.pos[i] = pos[o];
    P.refpos[i] = refpos[o];
    // The lists hold cells of the old numbering, so they are emptied here and filled again in the
    // loop over the cells.
    P.nodecells[i].length = 0;
    if (carry) {
      P.nodeflags[i] = flags[o];
      P.nodekind[i] = kind[o];
      P.nbdid[i] = bdid[o];
      if (P.dokmap) {
        P.kmap[i] = kmap[o];
        P.rmap[i] = rmap[o];
      }
    }
  }
  for (int c = 1; c <= P.ncells; ++c) {
    if (!P.cell_live(c)) continue;
    for (int k = 1; k <= 2; ++k) {
      P.nodix(c, k) = renumber[P.nodix(c, k)];
      P.new_nodecell(P.nodix(c, k), c);
    }
  }
  for (int i = 1; i <= axismarks.length; ++i)
    if (axismarks[i] >= 1 && axismarks[i] <= n) axismarks[i] = renumber[axismarks[i]];
}

void PlotBase::plotgrid_1d(const CoreMesh& mesh) {
  TRACE_ROUTINE("PlotBase::plotgrid_1d");
  pmesh = new PlotMesh(pdelink, 1, mesh.domain);
  PlotMesh& P = *pmesh;
  P.set_dim_order(1, 1, 1);
  P.source_mesh = &mesh;
  P.refdim = 1;
  P.more_nodes(0, mesh.nnodes);
  P.more_cells(0, mesh.ncells);
  // Every node is copied, in order, into an empty mesh, so that the numbers agree and the segments
  // below can use the computational node numbers directly.
  for (int i = 1; i <= mesh.nnodes; ++i) {
    const int n = P.new_node(mesh.pos[i], 0);
    P.refpos[n] = mesh.pos[i];
  }
  // Neighbour entries name computational cells; dead cells are not copied, so they are
  // translated to the segments' numbers (0 for a dead neighbour).
  LVector segment(mesh.ncells);
  for (int i = 1; i <= mesh.ncells; ++i) {
    if (!mesh.cell_live(i)) continue;
    segment[i] = P.make_segment(mesh.nodix(i, 1), mesh.nodix(i, 2), mesh.cellreg[i]);
    P.cellmat[segment[i]] = mesh.cellmat[i];
    P.refcell[segment[i]] = i;
  }
  // Keeps the sign of a negative entry and turns a number outside the table into 0.
  auto mapped = [&](int n) {
    const int a = std::abs(n);
    const int m = a >= 1 && a <= segment.length ? segment[a] : 0;
    return n < 0 ? -m : m;
  };
  // A second pass, because a neighbour may get its segment number after the cell that names it.
  for (int i = 1; i <= mesh.ncells; ++i) {
    if (segment[i] == 0) continue;
    P.nabor(segment[i], 1) = mapped(mesh.nabor(i, 1));
    P.nabor(segment[i], 2) = mapped(mesh.nabor(i, 2));
  }
  order_pnodes(P, false);
  set_pen_codes(P);
}

// Raises one coordinate of the evaluation points to at least the domain's fuzz, so a point at 0 is
// evaluated at e. The drawn abscissas in pos do not change.
void PlotBase::off_axis1() {
  PDEData* p = pdelink;
  if (!pmesh || !p || !p->metric) return;
  const double e = refmesh && refmesh->domain ? refmesh->domain->tolerances.fuzz : 0.0;
  PlotMesh& m = *pmesh;
  const int code = p->metric->kind;
  for (int n = 1; n <= m.refpos.length; ++n) {
    if (code == 5) m.refpos[n].y = std::max(m.refpos[n].y, e);
    if (code == 6) m.refpos[n].x = std::max(m.refpos[n].x, e);
  }
}

void PlotBase::off_axis2(int code) {
  if (!pmesh) return;
  const double e = refmesh && refmesh->domain ? refmesh->domain->tolerances.fuzz : 0.0;
  PlotMesh& m = *pmesh;
  auto lift = [e](double& v) {
    // Values near zero on either side become +e, and larger ones keep their sign: with e = 0.001,
    // -0.0004 becomes 0.001 while -0.5 stays. Codes 5 and 6 instead raise every negative value to
    // e.
    if (std::fabs(v) < e) v = e;
  };
  for (int n = 1; n <= m.nnodes; ++n) {
    DPoint3& q = m.refpos[n];
    switch (code) {
      case 5: q.y = std::max(q.y, e); break;
      case 6: q.x = std::max(q.x, e); break;
      case 7: lift(q.y), lift(q.z); break;
      case 8: lift(q.x), lift(q.z); break;
      default: return;
    }
  }
}
