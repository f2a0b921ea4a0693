// The OpenGL context of a 3D view's canvas: made current for its canvas, it sets the state
// every picture starts from (white clear colour, smooth shading, depth test, a head-on light
// kept switched off so the ops' own colours show).
#pragma once

#include <wx/glcanvas.h>

namespace wxw {

class GLContext : public wxGLContext {
public:
  explicit GLContext(wxGLCanvas* canvas);
};

// Drains the OpenGL error flags, logging "OpenGL error %d" for each; a code that comes twice
// in a row means the flags cannot be cleared, and the drain stops there.
void CheckGLError();

}  // namespace wxw
