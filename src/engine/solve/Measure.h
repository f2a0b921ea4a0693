// Variable ranges: per variable the mean magnitude, extremes and error scale of the current
// solution, recomputed before every assembly and error measure; the error scales normalise
// the spatial errors and, with the means, feed the scaling of the master matrix.
#pragma once

#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector2.h"

class PDEData;
class SolutionSet;

// The four range vectors of the problem record.
struct VariableRanges {
  DVector field_scales, global_scales;  // error scales of the field and global variables
  DVector field_means, global_means;    // their mean magnitudes
};

class Measure {
public:
  // Field ranges from the set's field vectors over the problem mesh's node coefficients, then
  // global ranges from its global values.
  static void get_range(PDEData& problem, const SolutionSet& set);
  // The same with the node coefficient table given: node_layers[k][j] is the coefficient of
  // node j in coefficient layer k, for nodes 1..nodes (0: every node the table holds).
  static void get_range(PDEData& problem, const SolutionSet& set, const LVector2& node_layers, int nodes = 0);
  static void get_urange(PDEData& problem, const DVector2& field, const LVector2& node_layers, int nodes = 0);
  static void get_grange(PDEData& problem, const DVector& globals);
};
