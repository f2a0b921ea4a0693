// The last run-status picture of a problem, kept so that it can be drawn again after the mesh
// was refined or the view rotated (plot/DoPlotStatus.cpp). Written and read under the
// problem's plot lock.
#pragma once

#include <string>

#include "geometry/DPoint.h"

class CoreMesh;
class Domain;

struct StatusPicture {
  enum Kind : int { none = 0, mesh_picture = 1, domain_view = 2 };
  Kind kind = none;
  const CoreMesh* mesh = nullptr;  // the mesh of a mesh picture (not owned)
  const Domain* domain = nullptr;  // the domain of a domain view (not owned)
  int mode = 0, region = 0, layer = 0, colours = 0, fixed_colour = 0, faces = 0;
  int first = 0, second = 0;  // handed back unchanged
  bool captioned = false;
  std::string caption;
  bool marked = false;
  DPoint3 marker;
};
