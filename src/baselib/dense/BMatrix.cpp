// Dense unsigned 8-bit matrix: flag tables (fills keep the low 8 bits of the value); the shared matrix code instantiated once.
#include "dense/BMatrix.h"

template class MatrixHeader<BMatrixTraits>;
