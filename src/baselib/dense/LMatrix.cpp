// Dense signed 32-bit matrix; the shared matrix code instantiated once.
#include "dense/LMatrix.h"

template class MatrixHeader<LMatrixTraits>;
