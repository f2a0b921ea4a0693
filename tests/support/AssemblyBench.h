// Test helper for the assemblies of the coupled system: a problem in its slot (the job
// thread's workspace bound to it) with a numbered mesh of the unit square or cube, the rules
// of its order, field and global variables, equations whose analysed trees the test sets,
// a solution set, and a master matrix with every unknown mapped as an interior, global or
// constraint row; optionally a team of service threads.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "solve/MasterMatrix.h"
#include "support/IntegrationBench.h"
#include "support/MeshFixtures.h"
#include "vector/DVector.h"

struct AssemblyBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& p = *slot;
  CompMesh mesh{&p};
  DVector ucof;
  SolutionSet S;
  MasterMatrix M;
  std::unique_ptr<ServiceThreadVector> team;
  int nf = 1, ng = 0;

  // n x n squares (d = 2) or n^3 cubes (d = 3) of the given order; nf field variables and ng
  // globals, each with its own equation (equation k solves variable k), none with trees yet.
  AssemblyBench(int d, int n, int order, int fields = 1, int globals = 0) : nf(fields), ng(globals) {
    Basis::init_tables();
    Quadrature::build_table();
    p.quiet = true;
    p.dimension = d;
    if (d == 2)
      fill_square(mesh, n);
    else
      fill_kuhn_cube(mesh, n);
    mesh.set_basis(d, order, 1);
    if (d == 2) {
      mesh.resolve_nabors2();
      mesh.build_side_lists(order == 3);
    } else {
      mesh.resolve_nabors3(0);
      mesh.build_side_lists(false);
      mesh.build_leg_lists(order == 3);
    }
    ucof.name = "ucof";
    mesh.ucoflist.push(&ucof);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    p.mesh = &mesh;
    select_rules(p, d, order);
    p.variable_count = nf;
    p.global_count = ng;
    p.var_global_count = nf + ng;
    for (int v = 1; v <= nf + ng; ++v) {
      char name[16];
      snprintf(name, sizeof name, "u%d", v);
      p.variables.add(BString(name), v <= nf ? 1 : 2);
      const int e = p.equations.add(v <= nf ? FieldEquation : GlobalEquation);
      Equation& E = *p.equations[e];
      E.variable = v;
      E.volume_jacobian.resize(1);
      E.volume_jacobian[1].resize(nf + ng);
      E.time_jacobian_by_region.resize(1);
      E.time_jacobian_by_region[1].resize(nf + ng);
      E.space_jacobian.resize(ng);
      E.time_jacobian.resize(ng);
      p.group_variables.push(v);
      p.group_equations.push(e);
    }
    p.vcofnum.resize(nf, mesh.basis->Ndof);
    for (int v = 1; v <= nf; ++v) p.vcofnum[v] = mesh.basis->Ndof;
    S.setup(nf, ng, false, nullptr);
    for (int v = 1; v <= nf; ++v) S.nodal[v].resize(mesh.meshdof, 0);
    p.current_solution = &S;
    ThreadWorkspace::of_thread(current_thread_index(-1)).bind(&slot);
    p.master = &M;
    map_all();
  }
  ~AssemblyBench() {
    team.reset();
    ThreadWorkspace::of_thread(current_thread_index(-1)).bind(nullptr);
    p.master = nullptr;
    p.mesh = nullptr;
  }
  AssemblyBench(const AssemblyBench&) = delete;
  AssemblyBench& operator=(const AssemblyBench&) = delete;

  // Every (variable, coefficient) pair an interior row, coefficient by coefficient, for the
  // coefficients keep accepts (all without it); then one row per global and per constraint.
  void map_all(const std::function<bool(int)>& keep = {}) {
    const int nk = static_cast<int>(p.constraints.size());
    M.clear_maps();
    M.create_row_maps(nf, mesh.meshdof, ng, nk);
    for (int c = 1; c <= mesh.meshdof; ++c)
      if (!keep || keep(c))
        for (int v = 1; v <= nf; ++v) M.map_block('I', v, c);
    for (int g = 1; g <= ng; ++g) M.map_block('G', nf + g, g);
    for (int k = 1; k <= nk; ++k) M.map_block('K', nf + ng + k, k);
    M.map_matrix();
  }
  // A team of w workers, each bound to the problem (w <= 1: the loops run on the caller).
  void workers(int w) {
    team.reset();
    p.service_team = nullptr;
    if (w <= 1) return;
    team = std::make_unique<ServiceThreadVector>(w, stdout, stdout);
    team->parallel_service(
        [](void* data, int, int, int, ThreadIndex index) {
          ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(data));
        },
        &slot, 100, "bind");
    p.service_team = team.get();
  }
  // The node, the side midpoint or the cell centroid that carries coefficient c (2D).
  DPoint3 entity_point(int c) const {
    const int kind = mesh.ucofflags[c] & 7, e = mesh.ucofindex[c];
    if (kind == basis_node) return mesh.pos[e];
    DPoint3 q;
    int nodes[3] = {0, 0, 0}, count = 0;
    if (kind == basis_side) {
      mesh.side_endpoints(nodes[0], nodes[1], e);
      count = 2;
    } else if (kind == basis_cell) {
      for (int k = 0; k < 3; ++k) nodes[k] = mesh.nodix(e, k + 1);
      count = 3;
    }
    for (int k = 0; k < count; ++k) {
      q.x += mesh.pos[nodes[k]].x / count;
      q.y += mesh.pos[nodes[k]].y / count;
    }
    return q;
  }
  Equation& equation(int v) { return *p.equations[v]; }
  // Sets the volume Jacobian of equation e by variable v in region 1 (taken over).
  void jacobian(int e, int v, Tree* tree) { equation(e).volume_jacobian[1].set(v, tree); }
  // The assembled matrix as dense rows 1..nT (scaling removed).
  DMatrix dense() {
    M.remove_scaling();
    DMatrix A(M.nT, M.nT);
    A.Fill(0.0);
    for (int i = 1; i <= M.nT; ++i)
      for (int j = 1; j <= M.nT; ++j) A(i, j) = M.Tmx.get_element(i, j);
    return A;
  }
};
