// Dense unsigned 16-bit matrix: index tables (fills keep the low 16 bits of the value); the shared matrix code instantiated once.
#include "dense/NMatrix.h"

template class MatrixHeader<NMatrixTraits>;
