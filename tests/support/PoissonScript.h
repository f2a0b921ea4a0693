// Test helper: a meshed and analysed problem made from a script: the script is parsed, its
// 2D domain built, the unit square meshed structured (2 n^2 triangles, boundary ids from the
// domain's line edges and joints) or the domain meshed by the grid driver (any 2D shape), or a
// mesh made by a caller's maker; numbered for the order, given a solution set "uset" and
// analysed. Residual, matrix and Newton tests start from it.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "sparse/SolverStrategy.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"
#include "support/ThreadLog.h"
#include "symbolic/Formulas.h"

struct PoissonScript {
  PDEData problem;
  PDEParserData data{&problem};
  PDEParser parser{data};
  std::unique_ptr<PDEData> slot{&problem};  // the evaluators' problem slot (not owning)
  std::unique_ptr<CompMesh> mesh;
  std::unique_ptr<SolutionSet> uset;
  SolverStrategy strategy;
  MasterMatrix master;
  std::string error;  // "" when every step succeeded

  ~PoissonScript() {
    ThreadWorkspace::of_thread(-1).bind(nullptr);
    (void)slot.release();
    problem.scopes.release(true);
  }
  PoissonScript(const PoissonScript&) = delete;
  PoissonScript& operator=(const PoissonScript&) = delete;

  // Makes the mesh of the parsed problem: sets the dimension and `mesh` (domain, basis, boundary
  // ids, neighbours and side lists); sets `error` when it fails. Numbering and analysis follow.
  using MeshMaker = std::function<void(PoissonScript&)>;

  // The square must be the script's domain, its edges straight lines.
  PoissonScript(const std::string& script, int n, int order)
      : PoissonScript(script, order, [n, order](PoissonScript& s) { s.square_mesh(n, order); }) {}

  // The script's domain meshed by the grid driver with straight cells.
  static MeshMaker generated() {
    return [](PoissonScript& s) { s.generated_mesh(); };
  }

  // before_parse, when given, prepares the parser (a section the parser does not read yet).
  PoissonScript(const std::string& script, int order, const MeshMaker& make_mesh,
                const std::function<void(PDEParserData&)>& before_parse = {}) {
    Basis::init_tables();
    Quadrature::build_table();
    problem.quiet = true;
    problem.scopes.nest();
    {
      ThreadLog quiet(nullptr);
      if (!data.initialize("s.pde", script.c_str())) {
        error = "script";
        return;
      }
      data.require_end = 1;
      if (before_parse) before_parse(data);
      error = raised([&] { parser.parse(); });
    }
    if (!error.empty()) return;
    if (!problem.domain) {
      error = "domain";
      return;
    }
    // Periodic maps are evaluated while the domain is built.
    if (problem.domain->map_count() > 0) {
      problem.handle = &slot;
      Control::bind_evaluator(&problem);
    }
    problem.working_order = order;
    make_mesh(*this);
    if (error.empty() && !mesh) error = "mesh";
    if (!error.empty()) return;
    CompMesh& M = *mesh;
    M.build_coefficients();
    problem.mesh = &M;
    uset = std::make_unique<SolutionSet>(problem.variable_count, problem.global_count, false);
    for (int v = 1; v <= problem.variable_count; ++v) {
      uset->nodal[v].resize(M.meshdof, M.meshdof);
      uset->nodal[v].fill(0.0);
    }
    problem.current_solution = uset.get();
    problem.working_order = order;
    Control::order_selection(&problem);
    Control::set_quadratures(&problem);
    ThreadWorkspace::of_thread(-1).bind(&slot);
    ThreadLog quiet(nullptr);
    error = raised([&] { problem.formulas->analyze_eq(); });
    if (!error.empty()) return;
    // One equation set of every variable with its own equation.
    problem.group_variables.length = problem.group_equations.length = 0;
    for (int j = 1; j <= problem.equations.count; ++j) {
      problem.group_variables.push(problem.equations[j]->variable);
      problem.group_equations.push(j);
    }
    master.set_strategy(strategy);
    problem.master = &master;
  }

  // A team of n service threads bound to the problem (the caller keeps it while it is used).
  std::unique_ptr<ServiceThreadVector> team(int n) {
    auto t = std::make_unique<ServiceThreadVector>(n, stdout, stdout);
    t->parallel_service(
        [](void* s, int, int, int, ThreadIndex index) {
          ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(s));
        },
        &slot, 0, "bind");
    return t;
  }

  // The interpolant of f for variable v: node coefficients take f at the node; a quadratic
  // side (2D) or leg (3D) coefficient (the hierarchical bubble 4 la lb) takes f at the midpoint
  // less the mean of the ends, which is exact for polynomials of degree 2; higher ones take 0.
  void set_solution(int v, const std::function<double(double, double, double)>& f) {
    CompMesh& M = *mesh;
    const int midpoint_kind = M.dim == 3 ? 3 : 2;
    auto at = [&](int n) { return f(M.pos[n].x, M.pos[n].y, M.pos[n].z); };
    for (int c = 1; c <= M.meshdof; ++c) {
      const int kind = M.ucofflags[c] & 7, e = M.ucofindex[c];
      double value = 0;
      if (kind == 1) value = at(e);
      if (kind == midpoint_kind) {
        int a = 0, b = 0;
        if (M.dim == 3)
          M.leg_endpoints(a, b, e);
        else
          M.side_endpoints(a, b, e);
        const DPoint3 mid = 0.5 * (M.pos[a] + M.pos[b]);
        value = f(mid.x, mid.y, mid.z) - (at(a) + at(b)) / 2;
      }
      uset->nodal[v][c] = value;
    }
  }
  void set_solution(int v, const std::function<double(double, double)>& f) {
    set_solution(v, [&f](double x, double y, double) { return f(x, y); });
  }
  // Maps the unknowns and assembles the unreduced, unscaled residual (into the master's RHS)
  // at the interpolant of f as variable 1; the error text, "" on success.
  std::string residual_at(const std::function<double(double, double)>& f) {
    Loading::map_active_coefficients(problem);
    Loading::map_master(problem);
    set_solution(1, f);
    return raised([&] { Residual::build_residual(problem, *uset, false, false, 0); });
  }

  // The unit square of the domain, 2 n^2 structured triangles.
  void square_mesh(int n, int order) {
    Domain& d = *problem.domain;
    int built = 0;
    error = raised([&] { built = d.build_2d_domain(); });
    if (error.empty() && built != 1) error = "domain";
    if (!error.empty()) return;
    problem.dimension = 2;
    mesh = std::make_unique<CompMesh>(&problem);
    CompMesh& M = *mesh;
    M.domain = &d;
    fill_square(M, n);
    M.set_basis(2, order, 1);
    M.resolve_nabors2();
    M.build_side_lists(order == 3);
    // Each cell takes the region its centroid lies in (the later region on shared ground).
    for (int c = 1; c <= M.ncells; ++c) {
      DPoint3 g;
      for (int k = 1; k <= 3; ++k) {
        g.x += M.pos[M.nodix(c, k)].x / 3;
        g.y += M.pos[M.nodix(c, k)].y / 3;
      }
      if (const int r = d.find_region(g)) M.cellreg[c] = r;
    }
    mark_boundary(M, d);
  }

  // The domain meshed as the grid stage meshes it (its NGRID), cells kept straight so that
  // polynomials of the basis order are represented exactly.
  void generated_mesh() {
    Domain& d = *problem.domain;
    problem.dimension = 2;
    problem.geometric_order = 1;
    mesh = std::make_unique<CompMesh>(&problem);
    mesh->domain = &d;
    problem.mesh = mesh.get();
    mesh->set_basis(2, problem.working_order, 1);
    int state = 0;
    {
      ThreadLog quiet(nullptr);
      error = raised([&] {
        d.build_2d_domain();
        state = MeshGeneration::grid2d(*mesh);
      });
    }
    if (error.empty() && state != PDEGridded) error = "mesh";
    if (!error.empty()) return;
    mesh->build_jnodelist();
    mesh->build_enodelist();
  }

private:
  static bool on_segment(const DPoint3& p, const DPoint3& a, const DPoint3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
    const double cross = (p.x - a.x) * dy - (p.y - a.y) * dx;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (L * L);
    return std::fabs(cross) <= 1e-9 * L && t >= -1e-9 && t <= 1 + 1e-9;
  }
  // Joint nodes, edge nodes and boundary sides take the numbers of the domain's joints and
  // line edges they lie on.
  static void mark_boundary(CompMesh& M, const Domain& d) {
    for (int n = 1; n <= M.nnodes; ++n) {
      for (int j = 1; j <= d.joints->count; ++j)
        if (std::hypot(M.pos[n].x - (*d.joints)[j].position.x, M.pos[n].y - (*d.joints)[j].position.y) < 1e-9) {
          M.nodekind[n] = EntityKind::Joint;
          M.nbdid[n] = j;
        }
      if (M.nodekind[n] == EntityKind::Joint) continue;
      for (int e = 1; e <= d.edges->count; ++e) {
        const Edge& edge = (*d.edges)[e];
        if (edge.alive() && on_segment(M.pos[n], (*d.joints)[edge.start].position, (*d.joints)[edge.end].position)) {
          M.nodekind[n] = EntityKind::Edge;
          M.nbdid[n] = e;
        }
      }
    }
    for (int s = 1; s <= M.nsides; ++s) {
      int a = 0, b = 0;
      M.side_endpoints(a, b, s);
      for (int e = 1; e <= d.edges->count; ++e) {
        const Edge& edge = (*d.edges)[e];
        const DPoint3 &p = (*d.joints)[edge.start].position, &q = (*d.joints)[edge.end].position;
        if (edge.alive() && on_segment(M.pos[a], p, q) && on_segment(M.pos[b], p, q)) {
          M.sbdid[s] = e;
          M.sidekind[s] = EntityKind::Edge;
        }
      }
    }
  }
};
