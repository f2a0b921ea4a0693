// Test helper: the unit square in two cells (or n x n squares of two cells) with its domain
// records, written as a transfer file of u = x^2 + y^2 and the constant k = 3, or of the mesh
// alone (the reader's, the transfer statements' and the plot viewer's tests).
#pragma once

#include <string>

#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "support/CompMeshFixtures.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "support/ExportRecord.h"
#include "support/TempDir.h"

// The unit square in 2 n^2 cells of the given order; cell 2 may be a second material.
struct TransferSquare {
  TempDir dir;
  NumberedSquare square;
  DomainRecords records;
  PDEData& pde = square.pde;
  CompMesh& mesh = square.mesh;
  TransferSquare(int order, int materials, int n = 1) : square(n, order) {
    bind_export_record(pde, "sq", dir, mesh, records.domain);
    records.domain.dimension = 2;
    records.domain.nmaterials = materials;
    const DPoint3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const DPoint3& c : corners) records.joints.add_joint(c, 0);
    for (int j = 1; j <= 4; ++j) records.edges.new_edge(j, j % 4 + 1, BString("outer"));
    for (int m = 1; m <= materials; ++m) {
      const int r = records.regions.add_region(includereg, 0, 0);
      records.regions[r].material = m;
    }
    for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = c <= materials ? c : 1;
    mesh.borders.Resize(1, 1);
    LDVector& border = mesh.borders[1];
    border.resize(4, 4);
    const double scales[4] = {0.5, 0.5, 0.25, 0.125};
    for (int i = 1; i <= 4; ++i) {
      border.keys[i] = i;
      border.values[i] = scales[i - 1];
    }
  }
  // Writes the file of the values (names and trees) and returns its text.
  std::string write(const char* name, bool with_field) {
    DataExport out(kind_transfer, &pde);
    out.noheader = 1;
    out.file_spec = BString(name);
    if (with_field) {
      push_square_field(out);
      out.exprs.push(tb::num(3));
      out.expr_names.push(BString("k"));
    }
    CoordinateEvaluator eval;
    out.transfer_export(&eval);
    return TempDir::read_file(dir.file(name));
  }
};

