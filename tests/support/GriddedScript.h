// Test helper: a parsed script whose mesh the grid driver makes (or imports from the
// record's transfer slots), numbered as the grid stage numbers it, and written as the grid
// stage's dump (the mesh import's and the transfer evaluation's tests). A 3D script's layered
// domain is built into its 3D domain first, in the grid stage's order, with the grid stage's
// defaults for the mesh controls the script left open.
#pragma once

#include <memory>
#include <string>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "plot/DataExport.h"
#include "problem/PDEData.h"
#include "support/CoordinateEvaluator.h"
#include "support/ExportRecord.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Modifier.h"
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
  ~GriddedScript() {
    if (ev && s.problem.evaluator == &ev->evaluator) s.problem.evaluator = nullptr;
  }
  GriddedScript(const GriddedScript&) = delete;
  GriddedScript& operator=(const GriddedScript&) = delete;
  // The grid stage's state; PDEStart when the parse left no domain.
  int grid() {
    if (!s.problem.domain) return PDEStart;
    Domain& d = *s.problem.domain;
    // The basis the grid stage sets before meshing.
    mesh->set_basis(s.problem.dimension, s.problem.working_order, s.problem.geometric_order);
    if (s.problem.dimension == 3) return grid3d();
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

  // The 3D grid stage up to the mesh driver: the layered domain built into the 3D domain and
  // the mesh set up for it; false when the parse left no layered domain.
  bool prepare3d() {
    PDEData& p = s.problem;
    if (!p.layered_domain) return false;
    if (!p.evaluator) {
      ev = std::make_unique<ScriptEvaluator>(p);
      p.evaluator = &ev->evaluator;
    }
    const int order = p.working_order;
    // Curved cells as the grid stage allows them: a quadratic basis or more.
    mesh->curvegrid = p.settings.CURVEGRID && order >= 2 ? 1 : 0;
    mesh->curveall = mesh->curvegrid ? p.settings.CURVEALL : 0;
    Control::sizes(&p);
    p.working_order = order;
    DomainSpec& spec = *p.layered_domain;
    Modifier context(&p, 0);
    spec.prepare_sheets(context, *p.evaluator);
    for (int k = 1; k <= spec.sheetdomains.count; ++k) spec.domain_surface(k, *p.evaluator);
    spec.tolerances.bounds.update();
    spec.sheet_continuity(*p.evaluator);
    mesh->domain = &spec.build_3d_domain(*p.evaluator);
    mesh->set_basis(3, p.working_order, p.geometric_order);
    return true;
  }

private:
  int grid3d() {
    if (!prepare3d()) return PDEStart;
    const int state = MeshGeneration::grid3d(*mesh);
    mesh->build_jnodelist();
    mesh->build_enodelist();
    mesh->build_coefficients();
    return state;
  }
  std::unique_ptr<ScriptEvaluator> ev;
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

