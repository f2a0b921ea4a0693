// Source ranges: copying start and end pairs and marking positions of the owning file.
#include "text/TextLoc.h"

#include "base/BString.h"
#include "text/TextFile.h"

void TextLoc::set_start(const TextLoc& other) {
  file = other.file;
  start_column = other.start_column;
  start_line = other.start_line;
}

void TextLoc::set_end(const TextLoc& other) {
  // Ranges of two files are not mixed, because a single file pointer serves both the start and the
  // end.
  if (other.file != file) return;
  end_column = other.end_column;
  end_line = other.end_line;
}

void TextLoc::mark_start() {
  if (!file) return;
  // Characters given back count as not yet delivered: with column() 8 and two characters given
  // back, the result is 8 - 2 - 1 = 5.
  start_column = file->column() - file->pushed_back() - 1;
  start_line = file->current_line();
}

void TextLoc::mark_end() {
  if (!file) return;
  end_column = file->column() - file->pushed_back() - 1;
  end_line = file->current_line();
}

// Not const, because extract_range may write a clamped end line back into this range.
void TextLoc::text(BString& out) {
  if (!file) {
    out.assign_text("");
    return;
  }
  file->extract_range(out, *this);
}
