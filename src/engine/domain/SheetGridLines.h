// The grid lines of the common table grid of a layered domain's surfaces along one axis: the
// plan's bounds, the lines of the surface tables inside them, gaps above 1.2 steps split
// evenly, and crowded lines thinned.
#pragma once

#include <vector>

// Inserts x into the ascending lines when it lies strictly between lo and hi and is not
// there already.
void add_grid_line(std::vector<double>& lines, double x, double lo, double hi);
// Splits every gap d wider than 1.2 x step into int(d / (1.2 x step)) + 1 equal parts.
void refine_grid_lines(std::vector<double>& lines, double step);
// Keeps the first and last lines; an inner line is kept when the line after it lies more
// than 0.1 x step beyond the last kept one.
void thin_grid_lines(std::vector<double>& lines, double step);
