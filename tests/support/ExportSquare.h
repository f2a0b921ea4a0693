// Test helper: a problem for the data exports: the unit square of 2 n^2 tri6 cells in two
// materials (left half material and region 1 "left", right half 2 "right"), the solution
// u = x^2 + y^2 held exactly by its P2 coefficients, an evaluator of u, coordinates, sums and
// products, and the export values "u" and "jump u" (u in region 1, u + 10 in region 2).
// The record is large: tests hold it on the heap.
#pragma once

#include <string>

#include "domain/Region.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/DataExport.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/DomainRecords.h"
#include "support/ExportRecord.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

// Evaluates variable 1 as the field of `u` in the loaded cell.
struct FieldEvaluator : Evaluator {
  const DVector* u = nullptr;
  DVector slice;
  double eval(const Tree* t) override {
    if (!t) return 0;
    switch (t->op) {
      case treeop::realval: return t->val;
      case treeop::varble:
        cell->coef_slice(slice, *u);
        return point->value(slice);
      case treeop::coordop: return t->index == 1 ? point->point.x : t->index == 2 ? point->point.y : point->point.z;
      case treeop::addop: return eval(t->left) + eval(t->right);
      case treeop::mulop: return eval(t->left) * eval(t->right);
      default: return 0;
    }
  }
};

inline double exact_u(const DPoint3& p) { return p.x * p.x + p.y * p.y; }

struct ExportSquare {
  TempDir dir;
  NumberedSquare square;
  DomainRecords records;
  PDEData& pde = square.pde;
  CompMesh& mesh = square.mesh;
  PlotBase base{&pde, 1};
  FieldEvaluator eval;
  // n cells along each side (even, so the material interface x = 1/2 is a mesh line); one
  // material when `split` is false.
  explicit ExportSquare(int n = 4, bool split = true) : square(n, 2) {
    bind_export_record(pde, "sq", dir, mesh, records.domain);
    pde.title = BString("two materials");
    pde.dimension = 2;
    Domain& d = records.domain;
    d.dimension = 2;
    const int materials = split ? 2 : 1;
    d.nmaterials = materials;
    for (int m = 1; m <= materials; ++m) {
      const char* name = m == 1 ? "left" : "right";
      const int r = records.regions.add_region(includereg, 0, 0);
      records.regions[r].material = m;
      records.regions[r].name = BString(name);
      d.regionnames.push_text(name);
    }
    for (int c = 1; c <= mesh.ncells; ++c) {
      const double cx = (mesh.pos[mesh.nodix(c, 1)].x + mesh.pos[mesh.nodix(c, 2)].x + mesh.pos[mesh.nodix(c, 3)].x) / 3;
      const int m = split && cx > 0.5 ? 2 : 1;
      mesh.cellmat[c] = m;
      mesh.cellreg[c] = m;
    }
    mesh.bounding_box();
    represent(square, exact_u);
    eval.u = &square.u;
  }
  // An export of the given kind on the square's plot domain with the values "u" and "jump u".
  void add_values(DataExport& e) const {
    using namespace tb;
    e.plotbase = const_cast<PlotBase*>(&base);
    e.list_index = 1;
    e.exprs.push(var("u"));
    e.expr_names.push(BString("u"));
    e.exprs.push(var("u"));
    e.expr_names.push(BString("jump u"));
    const int row = e.region_exprs.push();
    e.region_exprs[row].push(var("u"));
    e.region_exprs[row].push(var("u"));
    const int jump = e.region_exprs.push();
    e.region_exprs[jump].push(var("u"));
    e.region_exprs[jump].push(bin(treeop::addop, var("u"), num(10)));
  }
  std::string file(const std::string& name) const { return TempDir::read_file(dir.file(name)); }
};
