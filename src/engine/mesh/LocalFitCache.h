// The factored local fits of the split transfer, kept per thread. A fit depends only on the
// solution basis, the functions fitted and the element's orientation factors (the basis
// functions at the reference nodes), not on the cell's position, so the few distinct fits of a
// refinement are factored once and reused for every new cell with the same key. The first
// cell of a key runs the element's own fit; later ones put its rows and factors back into the
// element's fit work space and solve as the element does, so the coefficients and the work
// space come out the same to the bit.
#pragma once

class CellElement;
class DVector2;
class LVector;

namespace local_fit_cache {

// As e.fit_slices(values, fitted): for every variable the coefficients of the listed functions
// from values[k] (one target per basis function), the element's other coefficients kept.
void fit_slices(CellElement& e, const DVector2& values, const LVector& fitted);

// Fits held by the calling thread (for tests) and dropping them.
int size();
void clear();

}  // namespace local_fit_cache
