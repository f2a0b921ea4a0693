// The hand-over of a finished drawing to the window that shows it (the desktop program's plot
// pane). The engine calls these at the end of a debug or review picture; the console program
// has no such window, so here they do nothing.
#pragma once

class Drawing;

class FDrawing {
public:
  // Enlarges the drawing's pane to fill its page.
  static void explode(Drawing& drawing);
  // Shows the finished drawing in its window.
  static void swap_redraw(Drawing& drawing);
};
