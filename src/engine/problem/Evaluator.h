// The problem's main evaluator, as the symbolic analysis calls it: the value of a constant
// tree and the unbound-argument mark. The numeric evaluation supplies the real evaluator;
// until then tests bind their own derived from this one.
#pragma once

#include <cmath>

class Tree;

class Evaluator {
public:
  virtual ~Evaluator() = default;
  // Scalar value of a tree at the current point; constant trees need no point.
  virtual double eval(const Tree* tree) = 0;

  // Set by an evaluation that met a function argument outside any call frame (which gives 0).
  bool unbound_argument = false;
  // Compartment whose parameter definitions the evaluation reads.
  int compartment = 0;

  // Scale k of the smoothed switches (Fuzz): k = 1/b, b = (pi/4)E - sqrt(((pi/4)E)^2 - E/2)
  // with E = 10, about 3.0765855; computed once, shared by the evaluation and the
  // differentiator so that a switch and its derivative use one transition width.
  static double fuzz_scale() {
    static const double k = [] {
      const double e = 10, q = std::atan(1.0) * e;
      return 1 / (q - std::sqrt(q * q - e / 2));
    }();
    return k;
  }
  // The evaluation point, set directly before each evaluation at a point.
  double x = 0, y = 0, z = 0;
};
