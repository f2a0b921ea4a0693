// The running sums every integral item keeps: its value, one partial value per variable (the
// integral of the operand's derivative by that variable) and the integrals of its further
// trees. The integral routines share the reset and the per-piece accumulation.
#pragma once

#include <functional>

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

}  // namespace FitSums
