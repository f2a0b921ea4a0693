// The basis code print.
#include "vector/BasisCode.h"

namespace {
// Keep in step with the basis kinds of the mesh code: 0 none, 1 N, 2 S, 3 L, 4 C.
constexpr char basis_letters[] = {'.', 'N', 'S', 'L', 'C'};
constexpr int letter_count = sizeof basis_letters;
}  // namespace

void print_basis_code(FILE* file, int16_t code) {
  const unsigned c = static_cast<uint16_t>(code);
  const unsigned kind = c & 7;
  const char letter = kind < letter_count ? basis_letters[kind] : '?';
  fprintf(file, "(%c%u,s%u,o%u)%c", letter, (c >> 3) & 7, (c >> 6) & 3, (c >> 8) & 3,
          (c & 1024) ? 'A' : ' ');
}
