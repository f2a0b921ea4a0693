// Test helper: a scalar evaluator of expression trees by the evaluator's scalar rules, for
// tests of the symbolic analysis (not the engine's evaluator). Variables and coordinates take
// the values the test sets; parameters read their definitions from the problem's table;
// segregation nodes (200-203) read as the sums they stand for, empty slots as 0.
#pragma once

#include <cmath>
#include <map>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "symbolic/Formulas.h"
#include "symbolic/Simplifier.h"

class TestEvaluator : public Evaluator {
public:
  explicit TestEvaluator(PDEData* problem = nullptr) : problem_(problem) {}

  std::map<int, double> variables;  // by variable number
  double coords[7] = {0, 0, 0, 0, 0, 0, 0};
  double lambda = 0;

  double eval(const Tree* t) override {
    using namespace treeop;
    if (!t) return 0;
    switch (t->op) {
      case realzero: return 0;
      case realval: return t->val;
      case coordop: return t->index >= 0 && t->index <= 6 ? coords[t->index] : 0;
      case varble: case vardot: case globalvar: case globaldot: {
        auto it = variables.find(t->index);
        return it == variables.end() ? 0 : it->second;
      }
      case Rlambda: case Lambda: return lambda;
      case Ilambda: return 0;
      case param: case stageparam: {
        if (!problem_ || !problem_->formulas) return 0;
        return eval(problem_->formulas->params.compartment_definition(t->index, compartment));
      }
      case fargop: unbound_argument = true; return 0;
      case kkkrhs: case kkktime: case kkkord: case kkkxyz: {
        double sum = 0;
        for (int k = 1; k <= t->nleaf; ++k) sum += eval(t->child(k));
        return sum;
      }
      case subdef: case subref: return eval(t->left);
      case ifthen: return eval(t->extra) != 0 ? eval(t->left) : eval(t->right);
      // Inside its transition (|C| <= 1/2) a switch blends A + (B - A)(C + 1/2).
      case swageif: case rampif: {
        const double a = eval(t->left), b = eval(t->right), c = eval(t->extra);
        return c < -0.5 ? a : c > 0.5 ? b : a + (b - a) * (c + 0.5);
      }
      default: break;
    }
    if (t->group == unops) return unary(t, eval(t->left));
    if (t->group == binops) return binary(t, eval(t->left), eval(t->right));
    if (t->group == derivops) return eval(t->left);  // tests read derivatives as their operand
    throw RTException("TestEvaluator: no rule", stop_exec);
  }

private:
  static double unary(const Tree* t, double x) {
    using namespace treeop;
    switch (t->op) {
      case negateop: return -x;
      case intpower: return std::pow(x, t->index);
      case square: return x * x;
      case treeop::sqrt: return x >= 0 ? std::sqrt(x) : -std::sqrt(-x);
      case treeop::abs: return std::fabs(x);
      case sinop: return std::sin(x);
      case cosop: return std::cos(x);
      case tanop: return std::tan(x);
      case expop: return x < -690.7755279 ? 0 : std::exp(x);
      case logop: return x > 1e-300 ? std::log(x) : std::log(1e-300);
      case recipop: return 1 / x;
      case signop: return x < 0 ? -1 : 1;
      case besjop: return std::cyl_bessel_j(t->index, x);
      case besyop: return std::cyl_neumann(t->index, x);
      case besiop: return std::cyl_bessel_i(t->index, x);
      case beskop: return std::cyl_bessel_k(t->index, x);
      case passive: case lognot: return t->op == passive ? x : x == 0;
      // The other functions by the simplifier's constant folding, the evaluator's rules.
      default: return Simplifier::funeval(t, x);
    }
  }
  static double binary(const Tree* t, double l, double r) {
    using namespace treeop;
    switch (t->op) {
      case addop: return l + r;
      case subop: return l - r;
      case mulop: return l * r;
      case divop:
        if (l == 0) return 0;
        if (std::fabs(r) <= std::fabs(l) * 1e-300) return r < 0 ? -1e37 * l : 1e37 * l;
        return l / r;
      case powerop: return std::pow(l, r);
      case minop: return std::isnan(l) || std::isnan(r) ? r : std::min(l, r);
      case maxop: return std::isnan(l) || std::isnan(r) ? l : std::max(l, r);
      case ltnop: return l < r;
      case leqop: return l <= r;
      case equop: return l == r;
      case neqop: return l != r;
      case geqop: return l >= r;
      case gtrop: return l > r;
      case atan2piop: return std::atan2(l, r) < 0 ? std::atan2(l, r) + 2 * M_PI : std::atan2(l, r);
      // A pulse in its derivative form (tagged) is a sum of impulses at its switches: 0 off them.
      case upulsef: return t->dc1 ? 0 : Simplifier::funeval2(t, l, r);
      default: return Simplifier::funeval2(t, l, r);
    }
  }

  PDEData* problem_;
};
