// LVectorV's block print.
#include "vector/LVectorV.h"

// b counts slots, not printed vectors, so with slot 2 null the labels run Block 1, Block 3.
void LVectorV::print_blocks(FILE* file, const char* title) const {
  fprintf(file, "%s\n", vector_header::text_or_empty(title));
  for (int b = 1; b <= length; ++b) {
    const LVector* v = data[b];
    if (!v) continue;
    char block[32];
    snprintf(block, sizeof block, "Block %d", b);
    v->print(file, block, 7, 20);
  }
}
