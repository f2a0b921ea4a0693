// The running sums every integral item keeps: its value, one partial value per variable (the
// integral of the operand's derivative by that variable) and the integrals of its further
// trees. The integral routines share the reset and the per-piece accumulation.
#pragma once

#include <functional>
#include <vector>

class Evaluator;
class FitItem;
class PDEData;
class Tree;

namespace FitSums {

// The operand of the item for a compartment, else its default tree.
Tree* region_tree(const FitItem& item, int region);
// Value, partial values (one entry each) and second partial values set to 0.
void reset(FitItem& item, const PDEData& problem);
// Adds factor times integrate(tree) for the operand of the region, each derivative tree that
// is not zero and each further tree.
void add(FitItem& item, const PDEData& problem, int region, double factor,
         const std::function<double(const Tree*)>& integrate);

// The sums of one part of the cells.
struct Part {
  double value = 0;
  std::vector<double> partial;  // by variable, from 1
  std::vector<double> second;   // by further tree, from 1
};
// Adds a part's sums into the item (its value, partial values and further trees).
void merge(FitItem& item, const Part& part);
// Adds factor times integrate(tree) of the region's trees into a part, as add does.
void add(Part& part, const FitItem& item, const PDEData& problem, int region, double factor,
         const std::function<double(const Tree*)>& integrate);
// Runs piece(E, cell, part) for every live cell of the item's regions, the cells split into a
// number of parts that depends on the cell count only; the parts run on the problem's service
// team (each with an evaluator of the thread that runs it, bound like ev) and their sums are
// added into the item in part order, so the result does not depend on the team.
void over_cells(FitItem& item, PDEData& problem, Evaluator& ev,
                const std::function<void(Evaluator& E, int cell, Part& part)>& piece);
// The same over the indices 1..n of a list the caller made (each index a piece of work).
void over_pieces(FitItem& item, PDEData& problem, Evaluator& ev, int n,
                 const std::function<void(Evaluator& E, int index, Part& part)>& piece);

}  // namespace FitSums
