// Test helper: a problem with an analysis record and a bound evaluator, for the array, matrix
// and complex values: ARRAY and MATRIX parameters given element by element, trees marked with
// the value classes the classifier would give them, and the pool counts of the evaluator; the
// table rows of the value tests and the check of their error messages.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "eval/EvaluatorStore.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "support/ParameterDefine.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"

struct ValueBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  Formulas formulas{slot.get()};
  std::deque<IDRecord> symbols;
  Evaluator ev;
  int names = 0;
  ValueBench() {
    slot->formulas = &formulas;
    ev.bind(&slot);
  }
  ~ValueBench() { formulas.params.release(); }

  // A reference to a new ARRAY parameter of the elements.
  Tree* array(std::initializer_list<double> values) {
    const std::string n = "a" + std::to_string(++names);
    const int p = define_parameter(formulas, symbols, n.c_str(), nullptr, ArrayNameId);
    for (double v : values) formulas.params.entry(p)->elements.push(tb::num(v));
    return of(Tree::make(treeop::arrayref, p, tb::name(n)), Tree::Array);
  }
  // A reference to a new MATRIX parameter of the rows.
  Tree* matrix(std::initializer_list<std::initializer_list<double>> rows) {
    const std::string n = "m" + std::to_string(++names);
    const int p = define_parameter(formulas, symbols, n.c_str(), nullptr, MatrixNameId);
    ParamDef* def = formulas.params.entry(p);
    def->matrix.create(static_cast<int>(rows.size()));
    int i = 0;
    for (const auto& row : rows) {
      ++i;
      for (double v : row) def->matrix[i].push(tb::num(v));
    }
    return of(Tree::make(treeop::matrixref, p, tb::name(n)), Tree::Matrix);
  }
  // The node marked with a value class.
  static Tree* of(Tree* t, int valclass) {
    t->valclass = static_cast<uint8_t>(valclass);
    return t;
  }
  static Tree* un(int op, Tree* a, int valclass) { return of(tb::un(op, a), valclass); }
  static Tree* bin(int op, Tree* a, Tree* b, int valclass) { return of(tb::bin(op, a, b), valclass); }

  // The counts in use of every work pool of the evaluator, and their sizes.
  std::vector<size_t> pools() const {
    const EvaluatorStore& s = *ev.store;
    return {static_cast<size_t>(s.work_vectors_used), static_cast<size_t>(s.work_matrices_used),
            static_cast<size_t>(s.array_vectors_used), static_cast<size_t>(s.pivot_vectors_used),
            s.array_vectors.size(), s.pivot_vectors.size(), static_cast<size_t>(s.work_matrices.length)};
  }
};

// A row of a value table: what it shows, the tree it builds (owned by the test once built)
// and what evaluating it gives: the values, or the message of the error it raises.
template <class Want>
struct ValueCase {
  const char* what;
  std::function<Tree*()> tree;
  Want want;
};
using BadValueCase = ValueCase<const char*>;

// Each bad case's tree, handed to `evaluate`, raises "Error: <its message>\n".
template <class Cases, class Evaluate>
void expect_raised_messages(const Cases& cases, const Evaluate& evaluate) {
  for (const BadValueCase& c : cases) {
    tb::Owned t(c.tree());
    EXPECT_EQ(raised([&] { evaluate(t.t); }), std::string("Error: ") + c.want + "\n") << c.what;
  }
}
