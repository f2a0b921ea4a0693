// The close of a 3D plot frame shared by the mesh views: labels, the viewpoint's text as the
// last title while the legend is drawn, the rotatable flag, the repaint and, for a new frame,
// the bitmap check.
#pragma once

#include <cstdint>

class Evaluator;
class Plot;

void end_view_frame(Plot& plot, uint8_t new_frame, bool rotatable, Evaluator* eval);
