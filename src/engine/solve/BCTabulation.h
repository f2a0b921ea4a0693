// The boundary-condition tables of a meshed problem: which sides, legs and joint nodes carry
// which conditions, which coefficients are fixed by value conditions or lie on a contact
// boundary, and which carry zero mesh motion. Built by Residual::tabulate_bcs, read by the
// residual and matrix assemblies, the coefficient mapping and the initial values.
#pragma once

#include "eval/VariableSetList.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector2.h"

// A packed BC reference: (variable << 16) | BC number. BC numbers stay below bc_number_limit
// (the tabulation refuses larger ones), so the low 12 bits read back the number unaliased.
namespace bc_reference {
constexpr int bc_number_limit = 4096;
constexpr int pack(int variable, int bc) { return (variable << 16) | bc; }
constexpr int variable(int reference) { return reference >> 16; }
constexpr int number(int reference) { return reference & 0xFFF; }
}  // namespace bc_reference

struct BCTabulation {
  // Lists of mesh entities and, position by position, their packed references.
  LVector vbcsides, nbcsides, xbcsides, pbcsides, vbclegs, nbclegs, pointbcnodes;
  LVector2 vbcsidemap, nbcsidemap, xbcsidemap, vbclegmap, nbclegmap;
  // Per listed joint node: pairs (variable, BC number), two ints each.
  LVector2 pointbcmap;
  // Coefficients with value conditions, contact coefficients of the lower-numbered side of
  // each contact pair (bit v: v stays continuous there) and rigid motion coefficients.
  VariableSetList vbccofs, nonjumpcofs, rigidcofs;
  LVector nonjumpimages;  // the mate coefficient of each nonjumpcofs row
  // Per field variable, over all coefficients: the value condition fixing it (0 none). Made
  // only when the tabulation is asked for value tags.
  NVector2 cofvbc;
  // [row of nonjumpcofs][variable]: the continuity weight the matrix assembly recorded.
  DVector2 nonjumpwate;
  // Per row variable (fields, globals, constraints): the scale of value-condition rows,
  // filled by the matrix assembly; a variable beyond its length scales by 1.
  DVector bige;
};
