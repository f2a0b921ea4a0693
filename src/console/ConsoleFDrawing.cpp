// The console form of the drawing hand-over: no window, the page lists still handed over.
#include "draw/FDrawing.h"

#include "draw/Drawing.h"
#include "draw/PageList.h"

void FDrawing::refresh(Drawing&) {}

void FDrawing::explode(Drawing&) {}

void FDrawing::set_rotatable(Drawing&, bool) {}

void FDrawing::swap_redraw(Drawing& drawing) {
  if (drawing.page) drawing.page->hand_over_swap();
}

void FDrawing::merge_redraw(Drawing& drawing) {
  if (drawing.page) drawing.page->hand_over_merge();
}

bool FDrawing::writes_bitmaps() { return false; }

int FDrawing::exportplot(Drawing& drawing, const char* path, int format, int width, int line_width) {
  if (format >= 1 && format <= 3) drawing.export_page(path, format, width, line_width);
  return 0;
}
