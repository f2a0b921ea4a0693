// The double-precision data table: the one instance of the table template for doubles.
#include "DLinearTable.h"

template class LinearTable<DLinearTableTraits>;
