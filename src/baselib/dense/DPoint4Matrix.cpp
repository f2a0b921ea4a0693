// Two-index table of DPoint4 records; the shared matrix code instantiated once.
#include "dense/DPoint4Matrix.h"

template class MatrixHeader<DPoint4MatrixTraits>;
template class PointMatrix<DPoint4MatrixTraits>;
