// Simplifier throughput on hand-built trees shaped like the weak form of a three-variable
// nonlinear system: coefficient functions k(u, v, w), products of sums and long left-deep sums
// of such terms, at 1x, 2x, 5x and 10x the number of terms. The reference in the same binary
// copies and frees the same trees, so the figures read as ratios (and the growth from 1x to
// 10x shows whether a pass re-walks what it already settled). The differentiator runs on the
// same equations before they meet the basis (the Jacobian's input), by each variable.
#include <benchmark/benchmark.h>

#include "expr/Tree.h"
#include "problem/PDEData.h"
#include "support/TreeBuild.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {

Tree* u() { return var("u", 1); }
Tree* v() { return var("v", 2); }
Tree* w() { return var("w", 3); }

// k(u, v, w) = 1 + u*u + c*(v*w) + 0*w, written the way expansion leaves it.
Tree* coefficient(int i) {
  return add(add(add(mul(num(1), num(1)), mul(u(), u())), mul(num(0.5 * i), mul(v(), w()))),
             mul(num(0), w()));
}

// One weak-form term: k * (dx(u) * dx(phi)) + (u + v)*(w - 1) * phi, with neutral elements
// that the simplifier removes.
Tree* term(int i) {
  Tree* phi = tagged(Tree::make(febasis, 5), XCoord);
  Tree* grad = mul(tagged(u(), XCoord), phi);
  Tree* diffusion = mul(coefficient(i), mul(num(1), grad));
  Tree* reaction = mul(mul(add(u(), v()), sub(w(), num(1))), Tree::make(febasis, 5));
  return sub(add(diffusion, reaction), mul(num(2), mul(num(3), sub(u(), num(0)))));
}

// A left-deep sum of n terms.
Tree* weak_form(int n) {
  Tree* sum = term(1);
  for (int i = 2; i <= n; ++i) sum = add(sum, term(i));
  return sum;
}

// The equation of one term before the weak form: k * dx(u) + (u + v)*(w - 1) - 2*(3*(u - 0)).
Tree* equation_term(int i) {
  Tree* diffusion = mul(coefficient(i), mul(num(1), tagged(u(), XCoord)));
  Tree* reaction = mul(add(u(), v()), sub(w(), num(1)));
  return sub(add(diffusion, reaction), mul(num(2), mul(num(3), sub(u(), num(0)))));
}

Tree* equation(int n) {
  Tree* sum = equation_term(1);
  for (int i = 2; i <= n; ++i) sum = add(sum, equation_term(i));
  return sum;
}

struct Problem {
  PDEData data;
  Formulas formulas{&data};
  Modifier m{&data};
  Problem() { data.formulas = &formulas; }
};

constexpr int base_terms = 60;

void BM_Simplify(benchmark::State& state) {
  Problem p;
  Tree* master = weak_form(base_terms * static_cast<int>(state.range(0)));
  const int nodes = Tree::count_nodes(master);
  for (auto _ : state) {
    Tree* t = Tree::copy_tree(master);
    uint8_t flag = 0;
    t = Simplifier::simplify(p.m, t, flag);
    benchmark::DoNotOptimize(t);
    Free_Tree(&t);
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["nodes"] = nodes;
  Free_Tree(&master);
}

void BM_CopyAndFree(benchmark::State& state) {
  Tree* master = weak_form(base_terms * static_cast<int>(state.range(0)));
  const int nodes = Tree::count_nodes(master);
  for (auto _ : state) {
    Tree* t = Tree::copy_tree(master);
    benchmark::DoNotOptimize(t);
    Free_Tree(&t);
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["nodes"] = nodes;
  Free_Tree(&master);
}

// Derivative by variable range(1) of the simplified equation: input nodes per second, and the
// output size as a counter (the product rule copies operands, so both are reported).
void BM_Differentiate(benchmark::State& state) {
  Problem p;
  p.data.basis_slot = {0, 1, 2, 3};
  Tree* master = Simplifier::simplify(p.m, equation(base_terms * static_cast<int>(state.range(0))));
  const int nodes = Tree::count_nodes(master);
  const int variable = static_cast<int>(state.range(1));
  int out = 0;
  for (auto _ : state) {
    Tree* t = Differentiator::differentiate(p.m, Tree::copy_tree(master), -variable);
    out = Tree::count_nodes(t);
    benchmark::DoNotOptimize(t);
    Free_Tree(&t);
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.counters["nodes"] = nodes;
  state.counters["out_nodes"] = out;
  state.counters["out_rate"] =
      benchmark::Counter(static_cast<double>(out) * state.iterations(), benchmark::Counter::kIsRate);
  Free_Tree(&master);
}

}  // namespace

BENCHMARK(BM_Differentiate)
    ->ArgsProduct({{1, 2, 5, 10}, {1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Simplify)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndFree)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);
