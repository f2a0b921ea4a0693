// Partner lookup and listing of a periodic map.
#include "domain/Periodic.h"

#include "expr/Tree.h"

Periodic::Periodic() {
  warp_to.identity();
  warp_from.identity();
}

Periodic::~Periodic() { Free_Tree(&Pmap); }

int Periodic::partner(const LVector& first, const LVector& second, int record) {
  for (int i = 1; i <= first.length && i <= second.length; ++i) {
    if (first[i] == record) return second[i];
    if (second[i] == record) return first[i];
  }
  return 0;
}

void Periodic::print_map(FILE* file) const {
  fprintf(file, " [map %d: %d joint pairs, %d edge pairs, %d face pairs]", number,
          joints1.length, edges1.length, faces1.length);
}
