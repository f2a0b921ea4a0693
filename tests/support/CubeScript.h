// Test helper: a meshed and analysed 3D problem whose equations come from a script and whose
// domain is made of records: the unit cube (one region, material 1) cut into 6 n^3 Kuhn
// tetrahedra, every outer side on face 1, which carries VALUE(u) = the given tree. The
// script holds no BOUNDARIES section. Solver, order and measure tests start from it; the
// record is large, so tests hold it on the heap.
#pragma once

#include <memory>
#include <string>

#include "domain/Face.h"
#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "solve/MasterMatrix.h"
#include "sparse/SolverStrategy.h"
#include "support/DomainRecords.h"
#include "support/MeshedAnalysis.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"
#include "support/ThreadLog.h"
#include "symbolic/Formulas.h"

struct CubeScript {
  PDEData problem;
  PDEParserData data{&problem};
  PDEParser parser{data};
  std::unique_ptr<PDEData> slot{&problem};  // the evaluators' problem slot (not owning)
  DomainRecords records;
  std::unique_ptr<CompMesh> mesh;
  std::unique_ptr<SolutionSet> uset;
  SolverStrategy strategy;
  MasterMatrix master;
  std::string error;  // "" when every step succeeded

  ~CubeScript() {
    ThreadWorkspace::of_thread(-1).bind(nullptr);
    (void)slot.release();
    problem.scopes.release(true);
  }
  CubeScript(const CubeScript&) = delete;
  CubeScript& operator=(const CubeScript&) = delete;

  // The script declares COORDINATES CARTESIAN3, one variable and its equation; `value` (owned
  // from here on) is the boundary value of variable 1 on the whole surface.
  CubeScript(const std::string& script, Tree* value, int n, int order) {
    Basis::init_tables();
    Quadrature::build_table();
    problem.quiet = true;
    problem.scopes.nest();
    {
      ThreadLog quiet(nullptr);
      if (!data.initialize("cube.pde", script.c_str())) {
        Free_Tree(&value);
        error = "script";
        return;
      }
      data.require_end = 1;
      data.has_boundaries = 1;  // the domain is the records below
      error = raised([&] { parser.parse(); });
    }
    if (!error.empty() || problem.dimension != 3) {
      Free_Tree(&value);
      if (error.empty()) error = "not 3D";
      return;
    }
    Domain& d = records.domain;
    d.dimension = 3;
    d.nmaterials = 1;
    records.regions[records.regions.add_region(includereg, 0, 0)].material = 1;
    BCTable& table = problem.formulas->bcs;
    NVector set;
    const int entry = table.find_or_add_entry(value, bc_value, 1, 0);
    if (entry == 0 || table.entry(entry).value != value) Free_Tree(&value);
    set.push(static_cast<uint16_t>(entry));
    const int face = records.faces.add_face(1);
    records.faces[face].bcset = table.find_set(set);
    records.faces[face].regions[0] = 1;  // the cube lies on one side, nothing on the other
    problem.domain = &d;

    mesh = std::make_unique<CompMesh>(&problem);
    CompMesh& M = *mesh;
    M.domain = &d;
    fill_kuhn_cube(M, n);
    M.set_basis(3, order, 1);
    M.resolve_nabors3(0);
    M.build_side_lists(false);
    M.build_leg_lists(order == 3);
    // Outer sides, their legs and their nodes lie on face 1.
    for (int c = 1; c <= M.ncells; ++c) {
      M.cellmat[c] = 1;
      M.cellreg[c] = 1;
      for (int k = 1; k <= 4; ++k) {
        if (M.nabor(c, k) != 0) continue;
        M.set_side_bdid(c, k, face);
        for (int v = 1; v <= 4; ++v)
          if (v != k) {
            M.nodekind[M.nodix(c, v)] = EntityKind::Face;
            M.nbdid[M.nodix(c, v)] = face;
          }
      }
    }
    M.build_coefficients();
    M.bounding_box();
    error = analyse_meshed(problem, slot, M, order, uset, master, strategy);
  }
};
