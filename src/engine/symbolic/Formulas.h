// The problem's analysis record: it owns the parameter table, its own rewriting context, the
// initial-value sources and their analysed forms, the boundary-condition table and the REPEAT
// list; its driver `analyze_eq` turns the parsed equations into the analysed trees assembly
// evaluates. The cylinder-derivative rewrites of 3D cylinder problems run on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/ThreadRecord.h"
#include "domain/BCTable.h"
#include "expr/TreeVector.h"
#include "problem/RepeatList.h"
#include "symbolic/Parameter.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class Equation;
class FitItem;
class Modifier;
class PDEData;
class Tree;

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

  // Stores the initial-value tree of a variable (taken over; an older one is freed); with
  // `rate` into the INITIAL DT set, marking the variable's record.
  void define_initial_value(int variable, Tree* tree, bool rate = false);

  // ---- The analysis driver: every stage in order, the listing banner with DEBUG FORMULAS,
  // the summaries, the common-subexpression count and the unused parameters always. Returns
  // 1; failures leave by exception and the next run rebuilds what was built.
  int analyze_eq();
  // Marks the equation (or every equation of the variable) nonlinear; the reason names the
  // calling stage and is not kept.
  void set_nonlinear(Equation& equation, const char* reason);
  void set_nonlinear(int variable, const char* reason);

  // ---- Field equations: per region the Galerkin volume, surface, source and time forms and
  // the Jacobians of the group's variables; upwind data and moving-mesh terms.
  void build_equations(bool listing);
  void field_equation(Equation& equation, Tree* lhs, int region);
  // The weak form of one tree (consumed) into new volume and surface forms; the three parts
  // by space order are left as copies (null where absent) for the upwind analysis. Returns
  // the space order; `upwind` tells whether an upwind integral was added to the volume.
  int build_galerkins(Tree* tree, Tree*& volume, Tree*& surface, bool& upwind, Tree*& zero,
                      Tree*& first, Tree*& second, Modifier& context);
  void build_timedep(Equation& equation, Tree* time_part, int region);
  // Convection (coefficients of the first derivatives of the equation's variable) and
  // diffusion (of its second derivatives) of one region.
  void build_upwind(Equation& equation, const Tree* zero, const Tree* first, const Tree* second,
                    int region);
  // The mesh-advection form of the time part (not consumed) and its Jacobians.
  void lagrangianize(Equation& equation, const Tree* time_part, int region);
  // The tree with every time derivative replaced by its mesh-advection term.
  Tree* find_time_derivatives(Tree* tree);
  // dot(vector(dt(mesh x), dt(mesh y), ...), grad(operand)) of one time derivative.
  Tree* mesh_advection(const Tree* derivative);
  // The geometric forms of a time-dependent moving-mesh equation in one region: the change of
  // its residual as the cell's nodes move (the equation's record explains the two kinds).
  void build_motion_forms(Equation& equation, int region);

  // ---- The later stages (boundary conditions, globals, initial values, fits, plots) and
  // their summaries.
  void build_fits(bool listing);
  // Global-variable equations: space form, time form and their Jacobians.
  void build_globals(bool listing);
  void global_timedep(Equation& equation, Tree* time_part, int global, bool listing);
  // ---- Labelled trees in the calling thread's log: the global-variable listing (dbeqn),
  // and listings for looking into single conditions, constraints, initial values, plot
  // expressions and fit operands, and the whole boundary-condition table (print_bcdb).
  void dbeqn(int variable, int region, int second, const Tree* tree, const char* label);
  // column < 1: the Galerkin form, else the Jacobian by that variable.
  void dbbc(int formula, int region, int column, const Tree* tree, const char* label);
  void print_bcdb(FILE* file) const;
  // variable < 1: the constraint's own form.
  void dbconstrainteq(int constraint, int region, int variable, const Tree* tree,
                      const char* label);
  void db_init(int variable, int region, const Tree* tree, const char* label);
  void dbpl(int plot, int region, const Tree* tree, const char* label);
  void dbfit(int item, int region, const Tree* tree, const char* label);
  void summarize_equations(FILE* file, bool listing);
  // Boundary-condition forms per bordering region, and the constraints' Jacobians.
  void build_bcs(bool listing);
  void summarize_bcs(FILE* file, bool listing);
  void build_constraints(bool listing);
  // Every variable's initial tree (Real Zero where none is given) analysed per region.
  void build_init(treeVECTOR& sources, treeVECTOR2& analysed, NVector& fit_set,
                  const char* label);
  // The global items of the equations: their own dependencies and the time-integral check.
  void check_fit_dependencies();
  void tag_movable_points();
  void build_plots(bool listing);
  // Ties the movable points of a plot's AT list (positive tags) to mesh nodes.
  void tag_movable_atpoints(const treeVECTOR& points, LVector& tags);
  void summarize_plots(FILE* file, bool listing);
  void cse_fits(bool listing);
  void summarize_fits(FILE* file, bool listing);

  // printf into a string (names from the script are arguments, never formats).
  static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

  Parameter params;
  PDEData* problem;
  treeVECTOR initial_values;  // by variable number, as written
  treeVECTOR initial_rates;   // by variable number, the INITIAL DT set as written
  treeVECTOR initial_lambda;  // slot 1: the initial eigenvalue tree
  treeVECTOR2 analysed_initial_values;  // [variable][region]
  treeVECTOR2 analysed_initial_rates;   // [variable][region]
  BCTable bcs;
  RepeatList repeats;
  std::unique_ptr<Modifier> modifier;  // the record's own rewriting context
  ThreadIndex thread = 0;  // the thread whose trace and log the record's routines use
  std::recursive_mutex lock_mutex;  // serialises the locking of arrays and matrices

  // A region the analysis does not build (none today: see the definition).
  bool skip_region(int region) const;

private:
  FILE* log_file() const;   // the calling (job) thread's log, null when it has none
  bool listing() const;     // DEBUG FORMULAS
  bool timing() const;      // DEBUG TIMING
  bool upwind_selected() const;  // SELECT UPWIND (on unless the script turns it off)
  static uint32_t elapsed_since(uint32_t mark);
  std::string region_label(int region) const;
  // The name of variable v, empty outside 1 .. the variable count.
  const char* variable_name(int v) const;
  // Orders the parameters; a definition that refers to itself is a parse error there.
  void order_parameters();
  void write_unused(FILE* file) const;
  // A tree of the summaries: sideways with SELECT FULLTREES, else " : " and its infix text.
  void print_summary_tree(FILE* file, const Tree* tree) const;
  // One region of one field equation: source form, time split, weak forms, upwind removal.
  void region_pipeline(Equation& equation, int region, Modifier& context, bool lagrangian);
  // The regions that border a boundary using condition k, each once, into its region list.
  void bc_regions(BCEntry& entry, int k);
  // The residual form of the condition from its analysed value w (consumed).
  Tree* bc_residual(const BCEntry& entry, Tree* w, Modifier& context);
  // On a moving 2D mesh: every edge whose BC set fixes a variable coupled to a mesh mover
  // but not the mover itself is named in the job log.
  void report_undefined_movers() const;
  // Whether item is analysed in region r (its region list, empty for all; an operand).
  bool fit_in_region(const FitItem& item, int r) const;
  // The set closed over the items' own dependencies.
  void collect_fit_dependencies(NVector& set) const;
  // The operand's value class checked: a point for the boundary positions, else a scalar
  // (the z component of a 2D vector with zero x and y, the x component in 1D).
  void checked_fit_operand(const FitItem& item, Tree*& operand);
  // [item]: (complexity after analysis, after linking).
  std::vector<std::pair<int, int>> fit_complexity;
  // The CSE link of a finished tree when SELECT CSE is on.
  void link(Tree* tree);
  // Links every tree the region's pipeline stored, once nothing more is taken out of them.
  void link_region(Equation& equation, int region);

  void lock_element(ParamDef& entry, treeVECTOR& row, int k);
  void make_constant(Tree*& element);
  void expand_items(ParamDef& entry, treeVECTOR& row);
  void expand_rows(ParamDef& entry, treeVECTOR2& rows, bool constant);
};
