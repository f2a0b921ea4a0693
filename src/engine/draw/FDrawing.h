// The hand-over of a finished drawing to the window that shows it, with a body per program.
// The console has no window: repainting, enlarging and rotation do nothing, while swaps and
// merges still turn the load lists into display lists on the front-end thread (which plot
// files and page exports read), and exports write EPS or SVG pages. The desktop repaints and
// enlarges the drawing's pane on the GUI thread and also writes PNG and JPEG pictures.
#pragma once

class Drawing;

class FDrawing {
public:
  // Repaints the drawing's pane (no pane here).
  static void refresh(Drawing& drawing);
  // Enlarges the drawing's pane to fill its page (no pane here).
  static void explode(Drawing& drawing);
  // Enables the pane's rotation (no pane here).
  static void set_rotatable(Drawing& drawing, bool rotatable);
  // The finished picture becomes the shown one: the page's lists are swapped on the
  // front-end thread (task 43 and a wait from any other thread).
  static void swap_redraw(Drawing& drawing);
  // The picture drawn since the last swap is appended to the shown one (task 44 and a wait).
  static void merge_redraw(Drawing& drawing);
  // Formats 2 (EPS) and 3 (SVG) export the page at path; 1 writes nothing; the raster
  // formats (4 PNG, 5 JPEG) are written only by a program that writes_bitmaps. Returns 0.
  // Whether this program writes PNG and JPEG pictures.
  static bool writes_bitmaps();
  static int exportplot(Drawing& drawing, const char* path, int format, int width, int line_width);
};
