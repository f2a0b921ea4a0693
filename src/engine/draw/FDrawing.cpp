// The drawing hand-over without a window: the engine's pictures stay on their drawing, and a
// finished frame becomes the page's shown lists, which the plot record and page exports read.
#include "draw/FDrawing.h"

#include "draw/Drawing.h"

void FDrawing::explode(Drawing&) {}

void FDrawing::swap_redraw(Drawing& drawing) {
  if (!drawing.window && drawing.page) drawing.page->swap_lists();
}
