// Test helper: a problem record with its analysis record, a test evaluator and a rewriting
// context on it, and symbol records for the parameters a test defines.
#pragma once

#include <deque>
#include <memory>

#include "problem/FitList.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "support/ParameterDefine.h"
#include "support/TestEvaluator.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

struct SymbolicFixture {
  PDEData problem;
  Formulas formulas{&problem};
  TestEvaluator evaluator{&problem};
  FitList fits;
  std::deque<IDRecord> symbols;
  Modifier m{&problem};

  SymbolicFixture() {
    problem.formulas = &formulas;
    problem.evaluator = &evaluator;
    problem.fits = &fits;
  }
  ~SymbolicFixture() { formulas.params.release(); }

  // Adds a parameter symbol of the kind and returns its number; the tree (owned by the
  // table) is its global definition when given.
  int define(const char* name, Tree* global, int kind = ParameterId) {
    return define_parameter(formulas, symbols, name, global, kind);
  }
  // A Parameter leaf referring to parameter p.
  Tree* ref(int p) {
    return Tree::make(treeop::param, p, &formulas.params.entry(p)->symbol->name);
  }
};
