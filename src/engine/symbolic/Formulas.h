// The problem's analysis record: it owns the parameter table and its own rewriting context
// (and, with the analysis driver, the equations, boundary conditions, fits and initial
// values); the cylinder-derivative rewrites of 3D cylinder problems run on it.
#pragma once

#include <memory>
#include <mutex>

#include "base/ThreadRecord.h"
#include "domain/BCTable.h"
#include "expr/TreeVector.h"
#include "symbolic/Parameter.h"

class Modifier;
class PDEData;
class Tree;
class treeVECTOR;
class treeVECTOR2;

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

  // ---- Locking: every definition expanded once per compartment, array and matrix
  // elements built (and evaluated when they must be constant).
  void lock_params();
  // Lock one ARRAY or MATRIX parameter; only what is still missing (regions above the count
  // already locked). Safe to call from several threads at once.
  void lock_array_param(ParamDef& entry);
  void lock_matrix_param(ParamDef& entry);
  // The expanded, simplified and classified form of a copy of tree.
  Tree* expand_param(int parameter, const Tree* tree);
  // True with the value when the tree (simplified in place) is constant.
  bool if_constant(Tree*& tree, double& value);

  // Stores the initial-value tree of a variable (taken over; an older one is freed).
  void define_initial_value(int variable, Tree* tree) {
    if (initial_values.length < variable) initial_values.resize(variable);
    initial_values.set(variable, tree);
  }

  Parameter params;
  PDEData* problem;
  treeVECTOR initial_values;  // by variable number
  treeVECTOR initial_lambda;  // slot 1: the initial eigenvalue tree
  BCTable bc_table;  // every boundary condition the script states, and the BC sets
  std::unique_ptr<Modifier> modifier;  // the record's own rewriting context
  ThreadIndex thread = 0;  // the thread whose trace and log the record's routines use
  std::recursive_mutex lock_mutex;  // serialises the locking of arrays and matrices

private:
  void lock_element(ParamDef& entry, treeVECTOR& row, int k);
  void make_constant(Tree*& element);
  void expand_items(ParamDef& entry, treeVECTOR& row);
  void expand_rows(ParamDef& entry, treeVECTOR2& rows, bool constant);
};
