// The drawing hand-over without a window: the engine's pictures stay on their drawing.
#include "draw/FDrawing.h"

void FDrawing::explode(Drawing&) {}

void FDrawing::swap_redraw(Drawing&) {}
