// The double-precision data table: the one instance of the table template for doubles.
#include "numerics/DLinearTable.h"

template class LinearTable<DLinearTableTraits>;
