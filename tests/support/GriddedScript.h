// Test helper: a parsed script whose mesh the grid driver makes (or imports from the
// record's transfer slots), numbered as the grid stage numbers it, and written as the grid
// stage's dump (the mesh import's and the transfer evaluation's tests).
#pragma once

#include <memory>
#include <string>

#include "domain/Domain.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "plot/DataExport.h"
#include "problem/PDEData.h"
#include "support/CoordinateEvaluator.h"
#include "support/ExportRecord.h"
#include "support/ScriptRun.h"
#include "support/TempDir.h"

struct GriddedScript {
  ScriptRun s;
  std::unique_ptr<CompMesh> mesh;
  std::string parse;
  GriddedScript(const std::string& script, int order) {
    Basis::init_tables();
    Quadrature::build_table();
    parse = s.run(script);
    PDEData& p = s.problem;
    p.quiet = true;
    p.working_order = order;
    p.geometric_order = 0;
    mesh = std::make_unique<CompMesh>(&p);
    mesh->domain = p.domain;
    p.mesh = mesh.get();
  }
  // The grid stage's state; PDEStart when the parse left no domain.
  int grid() {
    if (!s.problem.domain) return PDEStart;
    Domain& d = *s.problem.domain;
    // The basis the grid stage sets before meshing.
    mesh->set_basis(s.problem.dimension, s.problem.working_order, s.problem.geometric_order);
    int state;
    if (s.problem.dimension == 1) {
      d.build_1d_domain();
      state = MeshGeneration::grid1d(*mesh);
    } else {
      d.build_2d_domain();
      state = MeshGeneration::grid2d(*mesh);
      mesh->build_jnodelist();
      mesh->build_enodelist();
    }
    mesh->build_coefficients();
    return state;
  }
  // The mesh as the grid stage dumps it; the file's text.
  std::string write(TempDir& dir, const char* name) { return export_file(dir, name, kind_restart, false); }
  // A TRANSFER file of the mesh with the field u = x^2 + y^2; the file's text.
  std::string write_field(TempDir& dir, const char* name) { return export_file(dir, name, kind_transfer, true); }

private:
  std::string export_file(TempDir& dir, const char* name, int kind, bool with_field) {
    PDEData& p = s.problem;
    p.problem_name = "m";
    p.output_folder.assign_text((dir.path() + "/").c_str());
    DataExport out(kind, &p);
    out.noheader = 1;
    out.file_spec = BString(name);
    if (with_field) push_square_field(out);
    CoordinateEvaluator eval;
    out.transfer_export(with_field ? &eval : nullptr);
    return TempDir::read_file(dir.file(name));
  }
};

