// The evaluation context in which expression trees become numbers at points of mesh cells:
// the cell being worked on (an embedded cell element), the current evaluation point, the
// bound solution set and time, and the stacks of function calls, SUM loops and common
// subexpressions. Every thread owns ten of them in its workspace's pool and borrows them
// last-in first-out. Declared here, below the numeric evaluation, so that the analysis and
// the geometry code can call it; its operations live in eval/ (Evaluator*.cpp). Tests of the
// lower folders may derive their own scalar rules by overriding eval.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "geometry/DPoint.h"
#include "vector/NVector.h"

class Tree;
class PDEData;
class CellElement;
class BasisPoint;
class BasisPointArray;
class SolutionSet;
class CoreMesh;
class ThreadWorkspace;
class EvaluatorPool;
class DVector;
class BString;
class DVector2;
class DMatrix;
class BitVector;
class LVector;
struct EvaluatorStore;

// The job thread's current-problem slot: evaluators and workspaces read the problem record
// through it, so a new problem of the job is seen without rebinding the slot.
using ProblemSlot = const std::unique_ptr<PDEData>*;

class Evaluator {
public:
  Evaluator();
  virtual ~Evaluator();
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // ---- Scalar evaluation. The value of a tree at the current point; null gives 0.
  virtual double eval(const Tree* tree);
  double eval_leafop(const Tree* node);
  double eval_unop(const Tree* node, double x);
  double eval_binop(const Tree* node, double l, double r);
  double check_powerop(const Tree* node, double x, double y);
  // x, y, z of a point-valued node (dims 1..3).
  void eval_point(DPoint3& out, const Tree* node, int dims);
  // A table reference's value or derivative (by the node's dc1, dc2) at the point given, or
  // else at the coordinates its axis keys name at the current point.
  double eval_table(const Tree* node, const DPoint3* at = nullptr);
  // Entry [i], [j][i] or [k][j][i] of a table's listed data, the indices from the node's
  // children.
  double table_entry(const Tree* node);
  // The value of a FIT, SAVE, LUMP or Jacobian item's field at the current point.
  double fit_leaf(const Tree* node);
  // Raises "Invalid FIT Reference(%d)." for item k at the node.
  [[noreturn]] void invalid_fit(const Tree* node, int k);
  // The text a string expression chooses (a string leaf, or an IF of string expressions).
  const BString* stringeval(const Tree* node);
  // A transferred data field at the point (pulled in: moved a little toward the current
  // cell's centre first, so that points on cell boundaries find a cell).
  double eval_transfer(const Tree* node, bool pulled_in);
  // All basis values of the cell at the point, or their derivatives along up to three axes.
  void basis_vector(DVector& out, int a, int b, int c);
  double coord_key(int key);
  // The value of a leaf that reads item k of the problem's list (node->index); an item that
  // is not valid is recomputed first.
  double item_value(const Tree* node);
  // Recomputes item k with a second evaluator of the pool that shares this one's solution,
  // time and function-call frames.
  void refresh_item(int k);

  // ---- Vector evaluation: the value class produced (0 scalar, 1 vector, 8 point).
  int eval_vec(DPoint3& out, const Tree* tree);
  int eval_vec_root(DPoint3& out, const Tree* tree);
  int eval_vec_root(DPoint3& out, const Tree* tree, const DPoint3& p);
  double vscalar(const Tree* node);

  // ---- Roots: the tree becomes the error context; fatal signals become run errors.
  double eval_root(const Tree* tree);
  // The point's coordinates set to (x, y, 0) without locating it, then eval_root.
  double eval_root_p2(const Tree* tree, const DPoint2& p);
  // The same without raising: an evaluation error sets failed and gives 0.
  double eval_root_p2_flag(const Tree* tree, const DPoint2& p, bool& failed);
  // The point located in the current cell, then eval_root.
  double eval_root_p3(const Tree* tree, const DPoint3& p);
  // The complex value of a tree into out[0] (real) and out[1] (imaginary); returns the value
  // class (2 for a complex result).
  int eval_complex(double out[2], const Tree* tree);
  // eval_complex with the tree as the error context for the call.
  int eval_complex_in(double out[2], const Tree* tree);

  // ---- Error reports.
  // Logs the trace, the message, the node and the context; with raise a parse error at the
  // context (or the node).
  void error_context(const Tree* node, const char* message, bool raise);
  [[noreturn]] void report(const Tree* node, const char* message);
  [[noreturn]] void illegal_op(const Tree* node);
  void fractional_power(const Tree* node, double x, double y);
  // The report of a fractional power of a negative number, formatted with the exponent and
  // the base; the simplifier's folding of constant powers raises the same text.
  static constexpr const char* fractional_text = "Fractional Power(%g) of Negative Number(%g)";
  void discontinuity(const Tree* node, double then_value, double else_value);

  // ---- Integration points and weights (EvaluatorWeights.cpp). The placement routines put
  // the problem's cell, side or leg rule on the loaded cell; the helpers serve the upwind
  // weights, the Jacobian blocks and the orientation of line integrals.
  void volume_weights();
  void surface_weights();
  void leg_weights(int leg);
  // Weight and weighted normal of one side point from its rule weight w (sign kept).
  void surfw(BasisPoint& at, int side, int dimension, double w);
  // One Galerkin weight vector of the current point, chosen by the node's dc1 or index.
  void galerkin_weights(DVector& out, const Tree* node);
  static double alpha_opt(double k, double v, double h, double dt);
  // The largest |e . d| over the edges e between the cell's vertices.
  double vsize(const DPoint3& d) const;
  // m = a b^T (resized to length(a) x length(b) when its shape differs).
  static void colrow(DMatrix& m, const DVector& a, const DVector& b);
  double tangent_setup(int leg, int side);

  // ---- Galerkin integrals and cell integrals (EvaluatorGalerkin.cpp).
  void eval_vg(DVector& result, const Tree* form);
  void vol_galerkin(DVector& result, const Tree* form);
  double eval_sg(const Tree* form);
  void surf_galerkin(DVector& result, const Tree* form, int side);
  void leg_galerkin(DVector& result, const Tree* form, int leg);
  double vol_integrate(const Tree* tree, bool weighted);
  void square_integrate(double& s1, double& s2, const Tree* tree);
  double side_integrate(const Tree* tree, int side, bool weighted);
  double leg_integrate(const Tree* tree, int leg, bool weighted);
  // A parameter's value; out (when given) receives its evaluated definition tree.
  double eval_param(int number, const Tree** out = nullptr);
  void upwind_weights(const Tree* D, const Tree* V, bool time_flag, double scale);

  // ---- Basis arrays (EvaluatorBasisArray.cpp): the value of a derivative tree at the
  // current point per basis function of the cell, or one entry when it does not depend on it.
  void eval_ba(DVector& result, const Tree* tree);
  void vscalar_ba(DVector& result, const Tree* node);
  void unweighted_integral(DVector& result, const Tree* node);
  void ba_binop(DVector& result, int op, const Tree* node, double blend);
  // Size-mismatch reporters and the vector discontinuity prompt of the array forms.
  [[noreturn]] void vector_mismatch(const Tree* node, const DVector& left, const DVector& right);
  [[noreturn]] void vector_test_mismatch(const Tree* node, const DVector& v, int expected);
  void vector_discontinuity(const DVector& then_value, const DVector& else_value, const Tree* node);

  // ---- Element Jacobians (EvaluatorJacobian.cpp).
  void eval_vj(DMatrix& result, const Tree* form);
  void vol_jacobian(DMatrix& jm, const Tree* form);
  // Each non-null matrix is the Jacobian of the form by the mesh coordinate x, y or z.
  void motion_jacobian(DMatrix* jx, DMatrix* jy, DMatrix* jz, const Tree* form);
  // Adds to each non-null matrix m[c] the sum over l of the form shear[c * 3 + l] (c, l from
  // 0; null forms are left out) times the columns' basis derivatives by coordinate l.
  void motion_shear_jacobian(DMatrix* const m[3], const Tree* const shear[9]);
  void field_global_jacobian(DMatrix& result, const Tree* form);
  void eval_sj(DVector& result, const Tree* form);
  void surf_jacobian(DMatrix& jm, const Tree* form, int side);
  void leg_jacobian(DMatrix& jm, const Tree* form, int leg);
  void global_field_jacobian(DVector& result, const Tree* tree, const BitVector* regions);

  // The tree's value with a call frame of function number `function` whose arguments 1..count
  // hold args[0..count-1] (a tabulation over its coordinates); the frame is dropped after.
  double eval_in_frame(const Tree* tree, int function, const double* args, int count);

  // ---- Binding.
  void bind(ProblemSlot slot);
  void set_solution(SolutionSet* set, double at_time);
  void set_mesh(const CoreMesh& mesh);
  void load_slices();
  PDEData* pde() const { return problem && *problem ? problem->get() : nullptr; }
  // The region whose definitions and activity apply: the loaded cell's, else compartment.
  int region() const;
  // Places the point at a physical position without locating it in the cell.
  void place_point(const DPoint3& p);

  // ---- The calling thread's pool.
  static Evaluator* get_evaluator(int thread_index);
  static Evaluator* get_mesh_evaluator(const CoreMesh& mesh, SolutionSet* set, int thread_index, double at_time);
  static void release_evaluator(Evaluator* evaluator);
  static void pop_ev(EvaluatorPool& pool, Evaluator* evaluator);

  // Scale k of the smoothed switches (Fuzz): k = 1/b, b = (pi/4)E - sqrt(((pi/4)E)^2 - E/2)
  // with E = 10, about 3.0765855; computed once, shared by the evaluation and the
  // differentiator so that a switch and its derivative use one transition width.
  static double fuzz_scale() {
    static const double k = [] {
      const double e = 10, q = std::atan(1.0) * e;
      return 1 / (q - std::sqrt(q * q - e / 2));
    }();
    return k;
  }

  // ---- State.
  int16_t thread = 0;
  std::unique_ptr<EvaluatorStore> store;  // argument frames, SUM and CSE values, scratch
  NVector call_stack;        // function numbers of the active calls, innermost last
  ProblemSlot problem = nullptr;
  std::unique_ptr<BasisPointArray[]> quadloc;  // 13 arrays of quadrature locations
  uint8_t vq_count = 0, sq_count = 0, lq_count = 0;
  double time = 0;
  SolutionSet* solution = nullptr;
  const BitVector* region_set = nullptr;  // regions of the unweighted integrals
  int quad_index = 0;                     // the volume point being summed
  std::unique_ptr<CellElement> cell;
  BasisPoint* point = nullptr;
  const Tree* context = nullptr;
  const Tree* current = nullptr;
  // The node and the root tree of the last error report, kept after the error has left the
  // evaluation (whoever catches it reads them; the assembly clears them when it takes the
  // evaluator).
  const Tree* failed_node = nullptr;
  const Tree* failed_context = nullptr;
  // The text of that report as the evaluator made it, before any raiser formatted it.
  std::string failed_message;
  int32_t power_warnings = 0;
  const LVector* orientation = nullptr;  // signed feature numbers of oriented pieces
  double tangent_sign = 1.0;
  // Set by an evaluation that met a function argument outside any call frame (which gives 0).
  bool unbound_argument = false;
  // Region of parameter definitions when no cell is loaded (constant trees of the analysis).
  int compartment = 0;
  // SQRT of a negative number has been logged during this use.
  uint8_t sqrt_logged = 0;

private:
  struct WorkVector;
  double slice_value(const Tree* node, const DVector2& set, int k);
  double eval_special(const Tree* node);
  double call_function(const Tree* node);
  double eval_sum(const Tree* node);
  double evalat(const Tree* node);
  // The height of a CYLINDER surface over (x, y), or its derivative of the node's dc1, dc2.
  double zcylinder(const Tree* node);
  double field_value(const Tree* node, int variable, bool rates);
  double parameter_value(int number);
  double upulse(const Tree* node, double l, double r);
  double jump_value(const Tree* node);
  int vector_value(DPoint3& out, const Tree* node);
  int vector_if(DPoint3& out, const Tree* node);
  int complex_if(double out[2], const Tree* node);
  // A complex operand: a real node gives (value, 0).
  void complex_operand(double out[2], const Tree* node);
  void complex_quotient(double out[2], const Tree* node, const double z[2], const double w[2]);
  double vscalar2(const Tree* node);
  double vscalar3(const Tree* node);
  double vscalar1(const Tree* node);
  const DPoint3* normal_of_point();
  const DPoint3* tangent_of_point();
  int checked_int(const Tree* node, double x);
  // Recursive bodies of the array forms; the public entries make room on the work stack.
  void vg(DVector& result, const Tree* form);
  void ba(DVector& result, const Tree* tree);
  void ba_special(DVector& result, const Tree* node);
  void sj(DVector& result, const Tree* form);
  void vj(DMatrix& result, const Tree* form);
  void reserve_work(const Tree* tree);
  // The point weight a boundary integral node selects by dc1 (w, or a weighted normal
  // component; r and phi raise, other codes give 0).
  double boundary_weight(const Tree* node);
  double side_or_leg_integrate(const Tree* tree, int array, int count, bool weighted, int leg, int side);
  void boundary_galerkin(DVector& result, const Tree* form, int array, int count);
  void boundary_jacobian(DMatrix& jm, const Tree* form, int array, int count);
  // The form's Jacobian block at every volume point, handed to add with the point's weight.
  void volume_blocks(const Tree* form, const std::function<void(double, const DMatrix&)>& add);
};
