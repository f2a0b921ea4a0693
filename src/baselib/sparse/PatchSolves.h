// The triangular solves of a symmetric incomplete factor made in a PatchOrder numbering,
// for vectors in the matrix's own numbering: the forward solve reads its right side through
// the numbering and the backward one writes its result back through it, so that each half
// of the split preconditioner maps the matrix's numbering to itself. Each phase's groups run
// side by side on the team (or one after another without one); every row's sum has the same
// terms in the same order either way, so the team and the serial forms give the same bits.
#pragma once

#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/PackedTriangles.h"
#include "sparse/PatchOrder.h"
#include "vector/DVector.h"

class PatchSolves {
public:
  // Whether the packed factor can be solved this way: the symmetric form of order's rows,
  // with every row solved by both passes (no empty row, every pivot in place).
  static bool serves(const PackedTriangles& packed, const PatchOrder& order);
  // out = P^T L^-1 P in and out = P^T L^-T P in, where L is the factor in the new numbering;
  // out may be in. in must hold the factor's rows.
  void forward(DVector& out, const DVector& in, const PackedTriangles& packed,
               const PatchOrder& order, ServiceThreadVector* team) const;
  // The forward solve on a team of two or more whose result, as it is gathered back into
  // out, is also dotted with `with`: returns with . out, bitwise with.dot(out, 0, team).
  double forward_dot(DVector& out, const DVector& in, const PackedTriangles& packed, const PatchOrder& order,
                     ServiceThreadVector* team, const DVector& with) const;
  void backward(DVector& out, const DVector& in, const PackedTriangles& packed,
                const PatchOrder& order, ServiceThreadVector* team) const;
  void clear() { std::vector<double>().swap(x_); }

private:
  // The new-numbered values of the pass in progress.
  mutable std::vector<double> x_;
};
