// The problem's analysis record: it owns the parameter table and its own rewriting context
// (and, with the analysis driver, the equations, boundary conditions, fits and initial
// values); the cylinder-derivative rewrites of 3D cylinder problems run on it.
#pragma once

#include <memory>

#include "symbolic/Parameter.h"

class Modifier;
class PDEData;
class Tree;
class treeVECTOR;

class Formulas {
public:
  explicit Formulas(PDEData* problem);
  ~Formulas();
  Formulas(const Formulas&) = delete;
  Formulas& operator=(const Formulas&) = delete;

  // ---- Derivatives by the radius (4) and azimuth (5) of a 3D cylinder, rewritten by the
  // chain rule into Cartesian derivatives about the axis; each returns the count rewritten
  // and may replace the caller's pointer.
  int axialize_deriv(Tree*& node);
  // Radius and azimuth coordinate leaves as functions of the Cartesian ones.
  int axialize_coord(Tree*& node);
  int axialize_tree(Tree*& node);
  // Every element; the changed ones are logged sideways under "name[index]".
  int axialize_treevector(treeVECTOR& trees, const char* name);
  // Every parameter's global and regional definitions.
  int axialize();

  Parameter params;
  PDEData* problem;
  std::unique_ptr<Modifier> modifier;  // the record's own rewriting context
};
