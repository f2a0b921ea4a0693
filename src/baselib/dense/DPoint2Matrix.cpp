// Two-index table of DPoint2 records; the shared matrix code instantiated once.
#include "dense/DPoint2Matrix.h"

template class MatrixHeader<DPoint2MatrixTraits>;
template class PointMatrix<DPoint2MatrixTraits>;
