// The simplex (Nelder-Mead) search of an optimisation run. It hands out one point per step,
// takes the objective value found there and moves the simplex; it knows nothing of solving.
// The simplex lives in normalised coordinates (value / scale of each variable); the points it
// hands out are in the variables' own units, clamped to the declared bounds. Indices of
// vertices and variables are 1-based, as in the job's messages; storage is 0-based.
#pragma once

#include <cstdint>
#include <vector>

class Optimizer {
public:
  // One optimisation variable as its declaration gives it.
  struct Variable {
    int symbol = 0;           // parameter number
    double initial = 0;       // start value
    double scale = 1;         // step, the unit of the normalised coordinate; never 0
    double lower = -1e300;    // bounds; open unless the declaration gives a range
    double upper = 1e300;
    bool bounded = false;
  };

  Optimizer() = default;

  // Forgets the search and the declarations, keeping storage (start of every run).
  void clear();
  // Appends a declared variable (before start).
  void declare(const Variable& variable);
  // Builds the first simplex around the initial values and starts phase 1.
  void start(double value_tolerance, double point_tolerance);
  // Ranks the vertices and computes the next point into current_point (and out).
  void next_point(std::vector<double>& out);
  // The objective value of the last point handed out.
  void feed(double value);
  // The search has ended: the values or the simplex have shrunk below their tolerances, or
  // the same clamped point has come back three times. Never while the vertices are still
  // being evaluated, whose values are not yet known.
  bool converged() const;
  // The best vertex, in the variables' units.
  std::vector<double> best_point() const;

  bool started() const { return started_ != 0; }
  int phase() const { return phase_; }
  int variable_count() const { return n_; }
  const std::vector<Variable>& variables() const { return variables_; }
  double best_value() const { return best_value_; }
  double worst_value() const { return worst_value_; }
  double spread() const { return spread_; }
  int stall_count() const { return stall_count_; }
  // Values given to the variables, in their units.
  std::vector<double> current_point;

private:
  void rank();
  std::vector<double> scaled(const std::vector<double>& normalised) const;
  void clamp_and_count(std::vector<double>& out);
  void replace_worst(const std::vector<double>& vertex, double value);

  // Coefficients of the moves.
  static constexpr double reflection = 0.9, contraction = 0.6, expansion = 1.8, shrink = 0.5;
  static constexpr double reflect_centroid = 1 + reflection;     // 1.9
  static constexpr double contract_centroid = 1 - contraction;   // 0.4
  static constexpr double expand_centroid = 1 - expansion;       // -0.8
  static constexpr double shrink_best = 0.5;
  static constexpr double initial_step = 0.5;

  int worst_ = 0, best_ = 0, second_ = 0;  // 1-based vertex indices of the ranking
  int n_ = 0, vertex_count_ = 0;
  int next_ = 0;         // next vertex to evaluate in phase 1, counting down
  int skip_ = 0;         // the vertex phase 1 does not evaluate again (0 none)
  int stall_count_ = 0;  // consecutive repeats of the same clamped point
  double spread_ = 0;    // squared distance of the worst from the best vertex
  double value_tolerance_ = 0, point_tolerance2_ = 0;
  double worst_value_ = 0, best_value_ = 0, second_value_ = 0;
  double reflected_value_ = 0, expanded_value_ = 0, contracted_value_ = 0;
  int started_ = 0;
  int phase_ = 0;           // 1 evaluate vertices, 2 reflect, 3 expand, 4 contract
  bool evaluated_ = false;  // every vertex has had its value once
  std::vector<double> values_;
  std::vector<double> centroid_, reflected_, expanded_, contracted_;
  std::vector<double> previous_;
  bool has_previous_ = false;
  std::vector<std::vector<double>> vertices_;
  std::vector<Variable> variables_;
};
