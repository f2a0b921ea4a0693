// The 2D mesh driver: a domain whose boundary nodes are placed becomes a finished mesh (front
// mesher or surface table, smoothing, basis, sides, curved-side bulges, images, domain
// lists), and the boundary paths the 3D clean-up puts mid-leg nodes on.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "geometry/DRect2.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront2d.h"
#include "numerics/DLinearTable.h"
#include "plot/DoPlot.h"
#include "plot/PlotPanel.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace {

FILE* thread_log() { return find_thread_record(-1)->log_file; }

// The run-status picture of a mesh the driver made. Only the job's own mesh is pictured: the
// surface meshes of a layered build are released before its final picture replaces theirs,
// and a remembered picture is redrawn later.
void show_status(CompMesh& mesh, int mode, const char* title) {
  if (mesh.problem && mesh.problem->mesh == &mesh) DoPlot::status_mesh(*mesh.problem, &mesh, mode, title, 0, 0, 0, 0, 0);
}

// A "Timing: <label> ms=<n>" line in the job's debug file for one step of the mesh build,
// when the run times itself.
class StepTiming {
 public:
  // A null problem turns the timing off even when the global switch is on.
  StepTiming(const PDEData* p, const char* label)
      : label_(label), on_(p && (p->timing || global_data().timing)), start_(std::chrono::steady_clock::now()) {}
  // The line is written on leaving the scope, so the scope is what gets measured, early returns
  // included. Without a thread record or a debug file nothing is written.
  ~StepTiming() {
    ThreadRecord* r = on_ ? find_thread_record(-1) : nullptr;
    if (!r || !r->debug_file) return;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    fprintf(r->debug_file, "Timing: %s ms=%.1f\n", label_, ms);
  }
  StepTiming(const StepTiming&) = delete;
  StepTiming& operator=(const StepTiming&) = delete;

 private:
  const char* label_;
  bool on_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

void CompMesh::print_bc_sets(FILE* file) const {
  if (!problem || !problem->formulas || !file) return;
  BStringVector names;
  for (int v = 1; v <= problem->variables.count(); ++v) names.push(problem->variables[v].name);
  problem->formulas->bcs.print_sets(file, names);
}

void CompMesh::set_materials() {
  if (!domain) return;
  for (int c = 1; c <= ncells; ++c) {
    const int r = cellreg[c];
    // A region number outside the map stands for its own material: with a map of length 3, region
    // 2 gives matmap[2] and region 5 gives material 5.
    cellmat[c] = r >= 1 && r <= domain->matmap.length ? domain->matmap[r] : r;
  }
}

// Makes the cells from the surface table or with the front, then runs a shared tail of basis,
// sides, bulges, periodic images, contact splits and node lists. The tail's order matters, as
// later steps read what earlier ones number. False comes back only from the front path, when the
// front fails or the check reports something, and then none of the tail has run.
bool CompMesh::newmesh2(const char* title, int kind, int /*flag*/, int surface, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::newmesh2");
  const int level = debug_compmesh;
  keepscale = 1;
  if (domain && domain->reads_table()) {
    tablemesh();
  } else {
    if (!problem || !domain) Exec_Error(no_mesh_domain);
    auto front = std::make_unique<NodeFront2d>(*problem, this, domain, 1e36, 4);
    bool meshed;
    {
      const StepTiming timing(problem, "Mesh Front");
      meshed = front->meshgen(title, surface, evaluator);
    }
    if (!meshed) {
      if (FILE* log = thread_log()) {
        fputs(meshgen_failed, log);
        trace_chain_print(find_thread_record(-1)->trace, log, 10);
      }
      return false;
    }
    set_materials();
    // RELAX2 of zero skips only the smoothing; the check below still runs on the front's own mesh.
    if (problem->settings.RELAX2 != 0) {
      const StepTiming timing(problem, "Mesh Relax");
      front->relax_hooks(kind, evaluator);
    }
    std::string text;
    {
      const StepTiming timing(problem, "Mesh Check");
      text = check_mesh(after_relax_hooks, 9, level);
    }
    hookrelax = 0;
    // An unattended run must not go on with a broken mesh: the check's text goes to the log
    // and the driver fails.
    if (!text.empty()) {
      if (FILE* log = thread_log()) fprintf(log, "%s\n%s\n", after_relax_hooks, text.c_str());
      return false;
    }
    if (problem->settings.print_grid || level > 1) {
      if (FILE* log = thread_log()) {
        print_mesh(log, "RELAXED", 0);
        print_bc_sets(log);
      }
    }
  }
  if (level != 0) show_status(*this, 0, title);
  if (keepimages) {
    nodeimage.release();
    keepimages = 0;
  }
  set_basis(2, problem ? problem->working_order : 1, problem ? problem->geometric_order : 0);
  // This timer lives to the end of the method, so its figure also holds the final picture and the
  // opening of the status display.
  const StepTiming timing(problem, "Mesh Sides and Lists");
  // Sides come before midsides2, which stores bulges by side number and does nothing without valid
  // sides.
  build_side_lists(problem && problem->dimension == 2 && problem->settings.ORDER > 2);
  // A first-order plane basis drops the curved flag and so skips the bulges.
  if (gbasis && gbasis->Dim == 2 && gbasis->Ord == 1)
    curved = 0;
  else if (curved)
    midsides2();
  if (domain && domain->map_count() > 0) map_2d_periodics();
  // Splitting gives a joint a second node, so it has to come before the joint lists are gathered.
  if (problem && problem->has_contact) split_jumps();
  // The edge chains start and stop at the nodes in jnodelist; with that list empty they would not
  // be built at all.
  build_jnodelist();
  build_enodelist();
  // The finished plane mesh, in the first stage or whenever a stage makes its mesh again,
  // with the status display opened on it.
  if (surface == 0 && problem && (problem->stage <= 1 || problem->STAGEGRID)) {
    show_status(*this, 0, title);
    PDEPanel::explode(problem, 0);
  }
  return true;
}

// The bounds and the picture are brought up to date whether or not the mesh was made; the caller
// learns of a failure from the result.
bool CompMesh::grid_surface(int surface, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::grid_surface");
  char title[160];
  if (domain && !domain->name.empty())
    snprintf(title, sizeof title, "Surface %d '%s' Mesh", surface, domain->name.c_str());
  else
    snprintf(title, sizeof title, "Surface %d Mesh", surface);
  const bool made = newmesh2(title, 1, 0, surface, evaluator);
  if (domain) {
    for (int n = 1; n <= nnodes; ++n)
      if (node_live(n)) domain->tolerances.bounds.include_point(pos[n]);
    domain->tolerances.bounds.update();
  }
  show_status(*this, 3, title);
  return made;
}

// Lays a node on each table grid point that falls in a region and cuts the grid squares between
// them into triangles, so the outline follows grid lines.
void CompMesh::tablemesh() {
  TRACE_ROUTINE("CompMesh::tablemesh");
  if (!domain || !domain->surface_table) Exec_Error(no_surface_table_grid);
  DLinearTable& table = const_cast<DLinearTable&>(*domain->surface_table);
  if (table.dimension != 2) Exec_Error(no_surface_table_grid);
  table.check();
  const DVector &X = table.X, &Y = table.Y;
  const int nx = X.length, ny = Y.length;
  // Local grid spacing: the mean of the intervals on both sides (one at the ends).
  auto spacing = [](const DVector& K, int i) {
    const int n = K.length;
    // The ends read K[2] and K[n - 1], so an axis needs two points. For K = 0, 1, 3 the spacings
    // are 1, 1.5 and 2.
    if (i == 1) return K[2] - K[1];
    if (i == n) return K[n] - K[n - 1];
    return 0.5 * (K[i + 1] - K[i - 1]);
  };
  LVector2 nodemap, regmap;
  nodemap.Resize(ny, ny);
  regmap.Resize(ny, ny);
  const int base = nnodes;
  for (int i = 1; i <= ny; ++i) {
    nodemap[i].resize(nx, nx);
    regmap[i].resize(nx, nx);
    const double hy = spacing(Y, i);
    for (int j = 1; j <= nx; ++j) {
      const double hx = spacing(X, j);
      DPoint3 p{X[j], Y[i], 0};
      p.z = table.interpolate({p.x, p.y, 0});
      const int r = domain->find_region(p, 0.01 * hx, 0.01 * hy);
      regmap[i][j] = r;
      nodemap[i][j] = 0;
      if (r <= 0) continue;
      // The scale is the diagonal of the local grid spacing: hx 3 and hy 4 give 5, and make_node
      // then gets a tolerance of 0.005.
      const double h = std::sqrt(hx * hx + hy * hy);
      const int n = make_node(p, base, 0.001 * h);
      nodemap[i][j] = n;
      if (nbdid[n] == 0) {
        nbdid[n] = r;
        nodescale[n] = h;
      }
    }
  }
  auto triangle = [&](int a, int b, int c) {
    // Corners may sit on a border between regions, so the centroid decides.
    const DPoint3 g = (1.0 / 3) * (pos[a] + pos[b] + pos[c]);
    make_triangle(a, b, c, domain->find_region(g));
  };
  for (int i = 2; i <= ny; ++i)
    for (int j = 1; j < nx; ++j) {
      // The square is cut from a to c. If b is missing, a, c, d still makes a triangle; if a or c
      // is missing, the square gives none.
      const int a = nodemap[i - 1][j], b = nodemap[i - 1][j + 1], c = nodemap[i][j + 1], d = nodemap[i][j];
      if (a > 0 && b > 0 && c > 0) triangle(a, b, c);
      if (a > 0 && c > 0 && d > 0) triangle(a, c, d);
    }
  resolve_nabors2();
  set_materials();
  const std::string text = check_mesh("AFTER TABLEMESH", 9, debug_compmesh);
  if (!text.empty())
    if (FILE* log = thread_log()) fprintf(log, "AFTER TABLEMESH\n%s\n", text.c_str());
}

// A bulge is the offset from the middle of a side to the curve. For the side from (1,0) to (0,1)
// of the unit circle the middle is (0.5,0.5); a curve point of about (0.707,0.707) gives a bulge
// of about (0.207,0.207).
void CompMesh::midsides2() {
  TRACE_ROUTINE("CompMesh::midsides2");
  if (!domain || !domain->edges || !validsides) return;
  const EdgeList& edges = *domain->edges;
  if (bulge.length < nsides) bulge.resize(nsides, std::max(nsides, sidelimit));
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int s = sidix(c, k);
      if (s < 1 || s > nsides || sbdid[s] <= 0) continue;
      // Between cells 4 and 7 the side is done from cell 4 and skipped from cell 7; nb of 0, an
      // outer side, is done too.
      const int nb = nabor(c, k);
      if (nb < 0 || (nb > 0 && nb <= c)) continue;  // each shared side once; images are not curved here
      const int e = sbdid[s];
      if (e > edges.count || edges[e].type == line_edge) continue;
      int a = 0, b = 0;
      side_nodes2(a, b, c, k);
      const DPoint3 mid = 0.5 * (pos[a] + pos[b]);
      DPoint3 p = mid;
      if (project_to_curve)
        project_to_curve(e, p);
      else
        edges[e].project_to_curve(p);
      bulge[s] = DPoint3{p.x - mid.x, p.y - mid.y, 0};
      // A side with a bulge is curved: its cells map through the curved geometry.
      if (bulge[s].x != 0 || bulge[s].y != 0) {
        sideflags[s] |= SideFlag::WARPED;
        cellflags[c] |= CellFlag::WARPED;
        if (nb > 0) cellflags[nb] |= CellFlag::WARPED;
      }
    }
  }
}

// Fills px with eight points, a first and b last, and dist with the running chord length, so
// dist[8] is the length of the whole path. Without a valid edge the points stay on the straight
// line.
void CompMesh::trace_path(int a, int b, int e, DVector& dist, DPoint3Vector& px, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::trace_path");
  px.resize(8, 17);
  dist.resize(8, 17);
  px.name = "px";
  dist.name = "dist";
  px[1] = pos[a];
  dist[1] = 0;
  const bool on_edge = domain && domain->edges && e >= 1 && e <= domain->edges->count;
  for (int k = 1; k <= 6; ++k) {
    const double t = k / 7.0;
    // Points start from the straight line, not from the lifted point before, so one point's shift
    // does not carry over to the next.
    DPoint3 p = (1 - t) * pos[a] + t * pos[b];
    if (on_edge) {
      const Edge& edge = (*domain->edges)[e];
      if (edge.type != arc3_edge) {
        domain->lift_to_edge(e, p, evaluator);
      } else if (domain->faces) {
        // A side-wall edge lies where its side walls meet: the point goes onto each of
        // their surfaces in turn.
        const double scale = a <= nodescale.length ? nodescale[a] : 0.0;
        for (int i = 1; i <= edge.faces.length; ++i) {
          const int f = std::abs(edge.faces[i]);
          if (f < 1 || f > domain->faces->count) continue;
          const Face& face = (*domain->faces)[f];
          if (face.alive && face.kind == sidewall_face)
            domain->push_to_surface(p, face.function, face.gradient, evaluator, scale);
        }
      }
    }
    px[k + 1] = p;
  }
  px[8] = pos[b];
  for (int k = 1; k <= 7; ++k) dist[k + 1] = dist[k] + DPoint::length(px[k + 1] - px[k]);
}

// Returns the point half way along the traced path by length, not by parameter; dist and px stay
// filled for the caller. With dist[4] = 3, dist[5] = 5 and dist[8] = 8, half is 4 and the result
// lies midway between px[4] and px[5].
DPoint3 CompMesh::push_to_edge_3d(int a, int b, int e, DVector& dist, DPoint3Vector& px, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::push_to_edge_3d");
  if (dim != 3) Exec_Error(push_not_3d);
  trace_path(a, b, e, dist, px, evaluator);
  const double half = 0.5 * dist[8];
  for (int k = 1; k < 8; ++k)
    if (dist[k + 1] >= half) {
      const double span = dist[k + 1] - dist[k];
      const double t = span > 0 ? (half - dist[k]) / span : 0.0;
      return (1 - t) * px[k] + t * px[k + 1];
    }
  return px[8];
}

void CompMesh::show_near_nodes(Drawing& d, int a, int b, const char* x_label, const char* y_label) {
  TRACE_ROUTINE("CompMesh::show_near_nodes");
  // The box starts inside out, so a box still inverted later means that no node was taken.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  auto take = [&](int n) {
    if (n < 1 || n > pos.length) return;
    lo[0] = std::min(lo[0], pos[n].x), hi[0] = std::max(hi[0], pos[n].x);
    lo[1] = std::min(lo[1], pos[n].y), hi[1] = std::max(hi[1], pos[n].y);
  };
  for (int n : {a, b}) {
    take(n);
    if (n < 1 || n > nodecells.length) continue;
    const LVector& cells = nodecells[n];
    for (int k = 1; k <= cells.length; ++k) {
      const int c = cells[k];
      if (c < 1 || c > ncells || !cell_live(c)) continue;
      for (int i = 1; i <= nvert; ++i) take(nodix(c, i));
    }
  }
  if (lo[0] > hi[0]) return;  // neither node exists
  // The window is a square with five times the larger extent as its side: an extent of 2 by 1
  // gives half 5 and a 10 by 10 view.
  const double half = 2.5 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const double cx = 0.5 * (lo[0] + hi[0]), cy = 0.5 * (lo[1] + hi[1]);
  show_mesh(d, DRect2{cx - half, cy - half, cx + half, cy + half}, x_label, y_label, cellreg, false);
  if (domain) domain->show_domain(d, domain->xy_box(), 0, false);
}
