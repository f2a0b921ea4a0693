// Creep: abstract downhill-simplex (Nelder-Mead) minimiser of a function of n real variables.
// A derived class supplies the objective; minimize creeps a simplex of n + 1 points downhill.
#pragma once

#include <cstdint>
#include "vector/DVector.h"
#include "vector/DVector2.h"

class Creep {
public:
  Creep() = default;
  Creep(const Creep&) = delete;
  Creep& operator=(const Creep&) = delete;

  // The function minimised.
  virtual double objective(const DVector& point) = 0;

  // Starts a simplex spanning step/2 on each side of x and moves it downhill until the spread
  // of the values is at most ftol, the worst-to-best distance at most xtol, or evals reaches
  // max_evals (tested after each move, so at least one pass runs). x receives the best vertex
  // of the last test; returns the final spread. An empty x raises.
  double minimize(DVector& x, int max_evals, double step, double ftol, double xtol);

  // Objective evaluations of the current minimisation, counting from 1.
  int32_t evals = 0;
  // After minimize: worst-to-best vertex distance, worst minus best value, best value, all as
  // of the last test.
  double size = 0;
  double spread = 0;
  double best = 0;
  DVector values;
  DVector centroid, reflected, expanded, contracted;
  // The simplex: n + 1 vertices of n coordinates.
  DVector2 vertices;

  static constexpr const char* empty_point = "Creep::minimize: empty start point";

protected:
  ~Creep() = default;

private:
  double evaluate(const DVector& point);
};
