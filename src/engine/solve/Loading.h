// Coefficient mapping: which (variable, mesh coefficient) pairs are unknowns, which are given
// by explicit formulas and which do not exist, and the rows they take in the master matrix.
// The drivers run it before each assembly cycle of a new mesh or equation set.
#pragma once

#include <vector>

#include "vector/BitVector.h"
#include "vector/BitVector2.h"
#include "vector/LVector.h"

class PDEData;
class SparseMatrix;
class Tree;

// The classification of the coefficients, per field variable v (1-based) and coefficient c.
struct CoefficientClasses {
  BitVector2 active_coefficients, inactive_coefficients, explicit_coefficients;
  BitVector explicit_cell;  // cells touching an explicit definition
  // explicit_eq[v][c]: the formula of an explicit coefficient (index 0 unused), null else.
  std::vector<std::vector<const Tree*>> explicit_eq;
  LVector cofcount;  // active coefficients per variable
};

class Loading {
public:
  // The classification records of the problem record, made empty on first use.
  static CoefficientClasses& classes(PDEData& problem);
  // Classifies every coefficient of every field variable: explicit before active before
  // inactive, whatever the cell order. Nothing while the all-active or the mapped flag is set.
  static void map_active_coefficients(PDEData& problem);
  // Maps every unknown of the current equation set into the master matrix (interior, value
  // boundary, global and constraint rows) and finishes it.
  static void map_master(PDEData& problem);
  // The zero pattern of the coefficient coupling over the cells of a region (0 every cell, a
  // negative number a material): list gets the coefficients, map their positions.
  static void map_region_pattern(PDEData& problem, SparseMatrix& matrix, LVector& list, LVector& map, int region);

  static constexpr const char* mislabeled_text = "Cell %d Var %d Cof %d %s MISLABELED %d\n";
};
