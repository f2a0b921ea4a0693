// Text of a finite-element basis code: the one print shared by the 16-bit vectors' code
// listing and the mesh code's basis descriptor print.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes "(%c%d,s%d,o%d)" and then "A" when bit 10 (1024) of code is set, else a blank. The
// letter is chosen by the low three bits from ".NSLC"; codes whose low three bits are 5 to 7
// are not basis codes and show the letter '?'. The numbers are bits 3-5, 6-7 and 8-9.
void print_basis_code(FILE* file, int16_t code);
