// The cell-by-cell projection of starting values: each live cell fits its own coefficients of
// every field variable to the value trees at its coefficients' reference positions, and a
// coefficient shared by several cells takes the mean of their fits. On the job's team the
// cells are fitted in blocks and the fits added in cell order, so the result is bitwise the
// serial one.
#pragma once

#include <cstdint>
#include <vector>

class DVector2;
class Evaluator;
class PDEData;
class Tree;
class treeVECTOR;
class treeVECTOR2;

namespace initial_projection {

// Which trees a projection takes, and where it puts the result.
struct Projection {
  const treeVECTOR2* analysed;
  const treeVECTOR* written;
  bool initial;  // initial values: boundary values override, coordinate movers take positions
  std::vector<uint8_t> wanted;  // [v]: the variable is projected (others get zeros)
};

// The analysed tree of variable v in region r, else the tree as written; null when none.
const Tree* variable_tree(const treeVECTOR2& analysed, const treeVECTOR& written, int v, int r);

// The value of a starting tree, which must be a number: a value that is not stops the run at
// the value's place in the script, or with the variable named when the tree has no place.
double starting_value(PDEData& p, Evaluator& E, const Tree* tree, int v);

// One projection into out[v] (coefficients reached by no cell keep their values), on the
// problem's service team when it has workers and the mesh enough cells. E is the caller's
// evaluator, at the projection's time. Returns whether some evaluated tree refers to a
// variable. An error on the team is raised again by the serial projection at its own place.
bool project(PDEData& p, Evaluator& E, const Projection& how, DVector2& out);

// Live cells a worker takes at least, and cells a team pass fits before their fits are added.
constexpr int cells_per_worker = 64;
constexpr int cells_per_block = 16384;

}  // namespace initial_projection
