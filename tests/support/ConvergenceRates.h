// Test helper: the errors of one problem on a sequence of refined meshes (n cells along a
// side) and the convergence slopes between the two finest, each row printed to the
// test log as it is added, with the expected orders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/FieldErrors.h"

struct ConvergenceRates {
  struct Row {
    double n, l2, h1, estimate;
  };
  std::string label;
  std::vector<Row> rows;

  explicit ConvergenceRates(std::string name) : label(std::move(name)) {}
  // n: cells along a side, or any measure proportional to 1/h.
  void add(double n, int unknowns, const FieldErrors& e, double estimate) {
    rows.push_back(Row{n, e.l2, e.h1, estimate});
    printf("%s n %.4g: unknowns %d L2 %.3e H1 %.3e estimate %.3e\n", label.c_str(), n, unknowns, e.l2, e.h1,
           estimate);
  }
  // log(e_coarse / e_fine) / log(n_fine / n_coarse) of the field over the finest pair.
  double slope(double Row::*field) const {
    if (rows.size() < 2) return 0;
    const Row &a = rows[rows.size() - 2], &b = rows.back();
    return std::log(a.*field / b.*field) / std::log(b.n / a.n);
  }
  // Prints the slopes and expects L2 at order + 1 and H1 at order within the tolerance, and
  // the estimate falling at least at the H1 rate.
  void expect_orders(int order, double tolerance) const {
    printf("%s slopes: L2 %.2f H1 %.2f estimate %.2f\n", label.c_str(), slope(&Row::l2), slope(&Row::h1),
           slope(&Row::estimate));
    EXPECT_NEAR(slope(&Row::l2), order + 1, tolerance) << label;
    EXPECT_NEAR(slope(&Row::h1), order, tolerance) << label;
    EXPECT_GT(slope(&Row::estimate), order - tolerance) << label;
  }
};
