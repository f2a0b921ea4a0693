// Test helper: what the export and transfer fixtures share: the problem record bound to its
// mesh, domain and output folder, and the field u = x^2 + y^2 as an export value.
#pragma once

#include <string>

#include "domain/Domain.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "problem/PDEData.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

// Points the record at its mesh and domain and makes the exports write into `dir`.
inline void bind_export_record(PDEData& pde, const char* name, const TempDir& dir, CompMesh& mesh, Domain& domain) {
  pde.problem_name = name;
  pde.output_folder.assign_text((dir.path() + "/").c_str());
  pde.mesh = &mesh;
  pde.domain = &domain;
}

// Adds the value u = x^2 + y^2, named "u", to the export.
inline void push_square_field(DataExport& out) {
  using namespace tb;
  out.exprs.push(bin(treeop::addop, bin(treeop::mulop, coord(1), coord(1)), bin(treeop::mulop, coord(2), coord(2))));
  out.expr_names.push(BString("u"));
}
