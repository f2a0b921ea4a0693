// Test helper: evaluates analysed weak forms at one point with every quantity a free number:
// the variables with their first and second derivatives and time rates, the trial basis
// function (phi) with its derivatives, the test weight (psi) with its derivatives, the upwind
// weight, the direction cosines and the backward-difference weight. An Integral is its operand
// times its weight, so a residual form and its Jacobian can be compared by the Gateaux
// derivative: J(phi) = (R(u + eps phi) - R(u - eps phi)) / (2 eps).
#pragma once

#include <map>

#include "support/TestEvaluator.h"

class GateauxEvaluator : public TestEvaluator {
public:
  struct Field {
    double value = 0;
    double d[4] = {0, 0, 0, 0};                     // by coordinate 1-3
    double dd[4][4] = {};                           // [i][j], symmetric
    double rate = 0;                                // the time rate
  };
  explicit GateauxEvaluator(PDEData* problem = nullptr) : TestEvaluator(problem) {}

  std::map<int, Field> fields;  // by variable number, globals too
  Field phi;                    // the trial basis function (the direction)
  Field psi;                    // the test weight
  double upwind = 0.7;          // the upwind weight of <Vu> integrals
  double dt_weight = 1.3;        // the leading backward-difference weight
  double normal[4] = {0, 0.6, 0.8, 0};

  // Every field value of v moved by eps along phi (the rate by eps * dt_weight * phi).
  void perturb(int v, double eps) {
    Field& f = fields[v];
    f.value += eps * phi.value;
    for (int i = 1; i <= 3; ++i) {
      f.d[i] += eps * phi.d[i];
      for (int j = 1; j <= 3; ++j) f.dd[i][j] += eps * phi.dd[i][j];
    }
    f.rate += eps * dt_weight * phi.value;
  }

  // (R(u + eps phi) - R(u - eps phi)) / (2 eps) along variable v.
  double gateaux(const Tree* residual, int v, double eps = 1e-5) {
    const std::map<int, Field> saved = fields;
    perturb(v, eps);
    const double up = eval(residual);
    fields = saved;
    perturb(v, -eps);
    const double down = eval(residual);
    fields = saved;
    return (up - down) / (2 * eps);
  }

  double eval(const Tree* t) override {
    using namespace treeop;
    if (!t) return 0;
    switch (t->op) {
      case varble: case globalvar: return tagged(fields[t->index], t, false);
      case vardot: case globaldot: return tagged(fields[t->index], t, true);
      case febasis: return tagged(phi, t, false);
      case treeop::dotwate: return dt_weight;
      case integral: {
        const double operand = eval(t->left);
        if (t->index == 2) return operand * upwind;
        if (t->index == 0) return operand;
        return operand * tagged(psi, t, false);
      }
      case bintegral: {
        const double operand = eval(t->left);
        return operand * psi.value * (t->dc1 >= 1 && t->dc1 <= 3 ? normal[t->dc1] : 1);
      }
      default: return TestEvaluator::eval(t);
    }
  }

private:
  // The value, derivative or second derivative the node's coordinate tags select; a time tag
  // reads the rate.
  static double tagged(const Field& f, const Tree* t, bool rate) {
    if (rate || t->dc1 == TimeCoord) return f.rate;
    if (t->dc1 == 0) return f.value;
    if (t->dc2 == 0) return f.d[t->dc1];
    return f.dd[t->dc1][t->dc2];
  }
};
