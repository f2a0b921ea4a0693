// The equation records of a script (field equations, global-variable equations, constraints)
// and their list: the front end creates them while parsing, the analysis fills their
// per-region and per-variable trees, assembly and the solvers read them. The domain checks
// (`flag_domains`, `mark_domains`) and the conditional warning need the parameter table and
// the rewriting context and are defined with the analysis (symbolic/EquationChecks.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "vector/BitVector.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class PDEData;
class Modifier;

// Kinds of an equation, fixed by the variable it is written for.
enum EquationKind : int { FieldEquation = 1, GlobalEquation = 2, ConstraintEquation = 3 };

class Equation {
public:
  explicit Equation(PDEData* problem);
  ~Equation();
  Equation(const Equation&) = delete;
  Equation& operator=(const Equation&) = delete;

  // Sizes the four domain sets to the problem's region, face and edge counts, clears them and
  // marks the parts the definition's integrals range over.
  void flag_domains();
  // ORs into the domain sets what the integrals in tree range over, following parameters.
  void mark_domains(const Tree* tree, int depth = 0);
  // Warns (once per equation) about a conditional of a variable in tree, a Jacobian of what;
  // returns whether one was found. A "no" to the continuation question is a parse error at tree.
  static bool block_conditionals(Equation& equation, Tree* tree, Modifier& context,
                                 const char* what);

  PDEData* problem = nullptr;
  int32_t number = 0;
  int32_t variable = 0;
  int32_t group = 0;
  int32_t kind = FieldEquation;
  uint8_t nonlinear = 0;
  uint8_t time_dependent = 0;  // the front end sets it when a time derivative was called
  uint8_t point_equation = 0;
  uint8_t upwind = 0;
  // The sign the equation is assembled under (the upwind scale): 0 until decided, then +1 or -1.
  double sign = 0;
  uint8_t no_space_coupling = 0;  // own-variable space coupling missing
  uint8_t no_time_coupling = 0;   // own-variable time coupling missing
  uint8_t conditional_warned = 0;
  Tree* definition = nullptr;  // owned
  Tree* time_galerkin = nullptr;
  Tree* space_galerkin = nullptr;
  treeVECTOR space_jacobian, time_jacobian;  // per variable, global equations
  // 1-based by region.
  treeVECTOR space_part, source_form, volume_form, surface_form, time_form, motion_term,
      upwind_diffusion, upwind_convection;
  // [region][variable].
  treeVECTOR2 volume_jacobian, surface_jacobian, time_jacobian_by_region, motion_jacobian_steady,
      motion_jacobian_timedep;
  // 1-based by region: the geometric mesh-motion forms, the change of the residual as the nodes
  // of the cell move with their coefficients held. A node moving in coordinate c by a column's
  // basis function b changes the residual by the integral of sum_l dl(b) G[c][l]. The space
  // form is the part common to every pair, delta(c,l) times the residual's integrand (the
  // cell's volume change); the shear forms, [region][(c - 1) * 3 + l], are the rest (the
  // fields' and the test function's gradients turning). The analysis fills both for
  // time-dependent moving meshes, whose steps are solved on the nodes' new places. The time
  // form is w_new times a block of the same kind (TMOVEJ); the analysis leaves it empty.
  treeVECTOR motion_space_form, motion_time_form;
  treeVECTOR2 motion_shear_form;
  NVector parameter_dependencies, space_coupled, time_coupled;
  LVector space_complexity, source_complexity, volume_complexity, surface_complexity;
  LVector2 volume_jacobian_complexity, surface_jacobian_complexity;
  BitVector flag_vregions, flag_sregions, flag_faces, flag_edges;
};

class EquationList {
public:
  explicit EquationList(PDEData* problem = nullptr) : problem(problem) {}
  ~EquationList() { release(); }
  EquationList(const EquationList&) = delete;
  EquationList& operator=(const EquationList&) = delete;

  // Appends a record of kind and returns its number (from 1).
  int add(int kind);
  // Replaces the definition of equation number, freeing the old one.
  void set_tree(int number, Tree* tree);
  // The definition for region 0, else the space part of region.
  Tree* get_tree(int number, int region) const;
  void release();
  // The record of number, null outside 1..count.
  Equation* operator[](int number) const {
    return number >= 1 && number <= count ? equations[number].get() : nullptr;
  }

  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<std::unique_ptr<Equation>> equations;  // 1-based, capacity + 1 slots
  PDEData* problem = nullptr;
};
