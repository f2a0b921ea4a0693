// The problem's main evaluator, as the symbolic analysis calls it: the value of a constant
// tree and the unbound-argument mark. The numeric evaluation supplies the real evaluator;
// until then tests bind their own derived from this one.
#pragma once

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
  // The evaluation point, set directly before each evaluation at a point.
  double x = 0, y = 0, z = 0;
};
