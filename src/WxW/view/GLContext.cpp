// The 3D view's context set-up and the OpenGL error drain.
#include "view/GLContext.h"

#include <GL/gl.h>

#include <wx/log.h>

namespace wxw {

// Sets up the fixed-function state of a new context once, when GLCanvas::make_current first finds
// its canvas on screen. The projection and view loaded here are only starting values, as
// GLCanvas::render loads its own for each picture. The set-up ends by draining the error flags.
GLContext::GLContext(wxGLCanvas* canvas) : wxGLContext(canvas) {
  // OpenGL calls act on the current context, so this must come before the state calls below.
  SetCurrent(*canvas);
  glClearColor(1, 1, 1, 1);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-1, 1, -1, 1, 3, 25);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The fourth position value 0 makes the light directional, shining from +z.
  const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1}, diffuse[] = {1, 1, 1, 1}, position[] = {0, 0, 200, 0};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHT0);
  const GLfloat model_ambient[] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  // Colours come from the ops' glColor calls, so lighting stays off.
  glDisable(GL_LIGHTING);
  const GLfloat specular[] = {0.2f, 0.2f, 0.2f, 1}, material[] = {0.5f, 0.5f, 0.5f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
  CheckGLError();
}

void CheckGLError() {
  GLenum last = GL_NO_ERROR;
  for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
    if (code == last) {
      wxLogError("OpenGL error state couldn't be reset.");
      return;
    }
    wxLogError("OpenGL error %d", static_cast<int>(code));
    last = code;
  }
}

}  // namespace wxw
