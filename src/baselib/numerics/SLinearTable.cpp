// The single-precision data table: the one instance of the table template for floats.
#include "numerics/SLinearTable.h"

template class LinearTable<SLinearTableTraits>;
