// Test helper: the line [0, 1] in two line3 cells over a domain of two joints and one region
// ("rod"), written as a transfer file of u = x^2 (held exactly by the quadratic coefficients).
#pragma once

#include <string>

#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

struct TransferRod {
  TempDir dir;
  PDEData pde;
  CompMesh line{&pde};
  DomainRecords records;
  TransferRod() {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    pde.problem_name = "rod";
    pde.dimension = 1;
    pde.output_folder.assign_text((dir.path() + "/").c_str());
    line.set_basis(1, 2, 1);
    for (int i = 0; i <= 2; ++i) line.new_node(DPoint3{i * 0.5, 0, 0}, 0);
    for (int i = 1; i <= 2; ++i) line.make_segment(i, i + 1, 1);
    line.resolve_nabors1();
    line.build_coefficients();
    for (int c = 1; c <= line.ncells; ++c) line.cellmat[c] = 1;
    records.domain.dimension = 1;
    records.domain.nmaterials = 1;
    records.joints.add_joint(DPoint3{0, 0, 0}, 0);
    records.joints.add_joint(DPoint3{1, 0, 0}, 0);
    const int r = records.regions.add_region(includereg, 0, 0);
    records.regions[r].material = 1;
    records.regions[r].name = BString("rod");
    pde.mesh = &line;
    pde.domain = &records.domain;
  }
  // Writes the file `name` into dir and returns its text.
  std::string write(const char* name) {
    DataExport out(kind_transfer, &pde);
    out.noheader = 1;
    out.file_spec = BString(name);
    using namespace tb;
    out.exprs.push(bin(treeop::mulop, coord(1), coord(1)));
    out.expr_names.push(BString("u"));
    CoordinateEvaluator eval;
    out.transfer_export(&eval);
    return TempDir::read_file(dir.file(name));
  }
};
