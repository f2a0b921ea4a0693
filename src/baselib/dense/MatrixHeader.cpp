// The non-template part of the matrix header contract: its refusals and print fragments.
#include "dense/MatrixHeader.h"

#include <cstring>

namespace matrix_header {

ThreadRecord* lookup(ThreadIndex owner, const char* label) { return thread_record(owner, label); }

// Must not return: checked_count narrows its 64-bit count to int32 right after the test that calls
// this.
void refuse_shape(const char* family, int rows, int columns, int capacity) {
  char text[160];
  snprintf(text, sizeof text, "Illegal %s Shape (I %d,J %d,Ilim %d)", family, rows, columns,
           capacity);
  trap(text);
}

void refuse_view_on_storage(const char* family) {
  char text[160];
  snprintf(text, sizeof text, "%s::SetView on held storage", family);
  trap(text);
}

void refuse_index(int index, int size, const char* family, const char* name) {
  index_error(index, size, family, name);
}

void print_column_heads(FILE* file, int first, int last, int width) {
  // Seven blanks match the "%6d|" that opens each table row, and width + 1 matches an element with
  // its leading blank. Columns 4 to 6 at width 5 get three 6-character heads over 18 '=' signs.
  fputs("       ", file);
  for (int j = first; j <= last; ++j) fprintf(file, "%*d", width + 1, j);
  fputc('\n', file);
  fputs("       ", file);
  const int rule = std::max(width + 1, 0);
  for (int j = first; j <= last; ++j)
    for (int c = 0; c < rule; ++c) fputc('=', file);
  fputc('\n', file);
}

void print_row_title(FILE* file, const char* label, int row) {
  // A null label prints as empty text, leaving just the row number, such as [3].
  fprintf(file, "\n        %s[%d]\n", text_or_empty(label), row);
}

}  // namespace matrix_header
