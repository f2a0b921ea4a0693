// Small writers shared by the boundary records' log prints.
#pragma once

#include <cstdio>

#include "vector/LVector.h"

namespace boundary_print {
// The number by the significant-digit formatter of BString.
const char* real(double x, char* buffer, int size);
// " label=(" then "%d " per entry and ")", only when the list is non-empty.
void list(FILE* file, const char* label, const LVector& v);
// label "%d" then ",%d" per further entry and close, only when the list is non-empty.
void commas(FILE* file, const char* label, const LVector& v, const char* close);
}  // namespace boundary_print
