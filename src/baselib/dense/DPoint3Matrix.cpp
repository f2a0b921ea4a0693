// Two-index table of DPoint3 records; the shared matrix code instantiated once.
#include "dense/DPoint3Matrix.h"

template class MatrixHeader<DPoint3MatrixTraits>;
template class PointMatrix<DPoint3MatrixTraits>;
