// Validation of the problem's items: computing the values of items whose cache is stale,
// clearing the caches when the solution, the mesh or the time changes, closing the
// dependency lists and the check that keeps time integrals out of variable definitions.
#pragma once

#include <vector>

class PDEData;
class FitItem;
class Evaluator;
class DVector;
class Tree;

class Fit {
public:
  // Computes every listed item that is neither valid nor marked no-validate (items it depends
  // on first), building the mesh's point finder first. progress: the run shows progress.
  static void validate_fits(PDEData& problem, const std::vector<int>& items, Evaluator& ev, bool progress);
  // Computes one item by its operator.
  static void validate_fit(FitItem& item, PDEData& problem, Evaluator& ev);
  // Clears the valid mark of every item of level >= level or marked time-dependent; with
  // selective, only of those that depend on a variable of the problem's changed list.
  static void invalidate_fits(PDEData& problem, int level, bool selective);
  // Extends the list by the dependencies of its items until it is closed.
  static void collect_dependencies(const PDEData& problem, std::vector<int>& items);
  // Raises at the expression of the first listed item that is a time integral.
  static void check_time_integrals(const PDEData& problem, const std::vector<int>& items);
  // The integral of the item's trees over the cells of its regions, with its partial values.
  static void volume_integral(FitItem& item, PDEData& problem, Evaluator& ev);

  // Builds the three weight forms of the fit (mass, smoothing, boundary) for the basis
  // descriptor number, unless they exist for it and the problem's dimension.
  static void build_forms(PDEData& problem, int basis);
  // The projection onto the mesh's basis. region: 0 all regions, r > 0 region r, r < 0
  // material -r. The fit matrix is the mass matrix of the basis over the region's live cells
  // (with v, only those where v is active). With a smoothing tree, each cell adds s^2 times
  // the stiffness form, s the cell mean of the smoothing over pi, and with boundary the
  // sides on a boundary add -s^2 times the boundary form. With v, the coefficients with a
  // value condition on v get unit rows; rows no cell filled get a unit diagonal (fit 0).
  static void assemble_fit_matrix(PDEData& problem, int region, const Tree* smoothing, Evaluator& ev, int v,
                                  bool boundary);
  // Solves the fit matrix for the projection of trees (one tree, or one per region) and
  // writes the values of the fitted region's coefficients into out (sized to the mesh's
  // coefficient count, zero-filled when it had another length; other entries kept).
  static void fit(PDEData& problem, DVector& out, int region, Evaluator& ev, const std::vector<const Tree*>& trees,
                  int v, bool keep);
  // The two above with an evaluator of the mesh, the current solution and time 0.
  // A solve that did not converge: logged on the thread with the item, the iterations and the
  // residual, and said once per run in the job log.
  static void note_unconverged(PDEData& problem, Evaluator& ev, int status, int iterations, double residual);
  // SAVE: the item's tree sampled at the basis nodes of every cell, turned into the cell's
  // coefficients and averaged over the cells that share each coefficient (those of order
  // level up to the item's key number; the others 0).
  // FIT, SAVE, LUMP and cell-error items: the field result, its basis mark, valid.
  static void field_item(FitItem& item, PDEData& problem, Evaluator& ev);
  static void do_save(FitItem& item, DVector& out, Evaluator& ev);
  // LUMP: per active cell, the item's tree averaged over the cell, on the job's service
  // threads; inactive cells keep their entries.
  static void lump(FitItem& item, DVector& out, Evaluator& ev);
  static void fit_matrix(PDEData& problem, int region, const Tree* smoothing, int v, bool boundary);
  static void fit_field(PDEData& problem, DVector& out, int region, const std::vector<const Tree*>& trees, int v,
                        bool keep);

  static constexpr const char* unconverged_line =
      "FIT item %d: the solve did not converge (%s) after %d iterations, residual %g\n";
  static constexpr const char* incomplete_list_text = "Incomplete Regional Tree List";
};
