// Face creation, copying, region sides and the face print.
#include "domain/Face.h"

#include "domain/BoundaryPrint.h"
#include "domain/Domain.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"

Face::Face() = default;

// Both trees are raw owned pointers, which is why copying a Face is deleted; the mesh goes with
// its unique_ptr.
Face::~Face() {
  Free_Tree(&function);
  Free_Tree(&gradient);
}

// Both sides are searched for r before a free side is taken, so a region already on the face is
// not entered twice. Starting from {4, 0}, attaching 4 gives -1, attaching 9 fills the other side
// and gives 1, and attaching 7 then gives 0.
int Face::attach_region(int r) {
  if (regions[0] == r) return -1;
  if (regions[1] == r) return 1;
  if (regions[0] == 0) {
    regions[0] = r;
    return -1;
  }
  if (regions[1] == 0) {
    regions[1] = r;
    return 1;
  }
  return 0;
}

int FaceList::add_face(int kind) {
  const int n = add();
  (*this)[n].kind = kind;
  return n;
}

// The function and gradient are left null in the copy: each face frees its own trees, so sharing
// the pointers would free them twice. Loops, bloops, fspaces, mesh and merge also start out empty.
int FaceList::copy_face(int source) {
  const Face& s = (*this)[source];
  const int n = add_face(s.kind);
  Face& f = (*this)[n];
  f.bcset = s.bcset;
  f.regions[0] = s.regions[0];
  f.regions[1] = s.regions[1];
  f.curved = s.curved;
  f.jump = s.jump;
  for (int k = 0; k < 6; ++k) f.box[k] = s.box[k];
  f.name = s.name;
  f.pmaster = s.pmaster;
  f.pimage = s.pimage;
  f.base = s.base;
  f.layer = s.layer;
  return n;
}

void Face::print(FILE* file, const Domain& d) const {
  fprintf(file, "%dD Face %5d  ", d.dimension, number);
  fprintf(file, "BCSET=%d ", bcset);
  switch (kind) {
    case surface_face: fprintf(file, "(Bface %2d) (surface %2d)", base, layer); break;
    case sidewall_face: fprintf(file, "(Bedge %2d) (layer %4d)", base, layer); break;
    case named_face: fprintf(file, "(%s)", name.c_str()); break;
    default: fprintf(file, "(?%d?)", kind); break;
  }
  fprintf(file, " (regions=%d,%d) ", regions[0], regions[1]);
  boundary_print::commas(file, " (loops=", loops, ") ");
  boundary_print::commas(file, " (bloops=", bloops, ") ");
  if (fspaces.length > 0) {
    fprintf(file, " (fspaces=%d", fspaces[1]);
    for (int i = 2; i <= fspaces.length; ++i) fprintf(file, ",%d", fspaces[i]);
    fprintf(file, ") ");
  }
  if (name.length() > 0) fprintf(file, " (name=%s)", name.c_str());
  if (pmaster > 0) {
    const Periodic* map = d.map(pmaster);
    // pmaster holds a map number, and the partner face is looked up through that map, printing as
    // 0 when there is no such map. pimage below holds the face itself, with its map in pimage_map.
    fprintf(file, " pmaster=%d(%d)", map ? map->partner_face(number) : 0, pmaster);
    if (map) map->print_map(file, d.variables());
  }
  if (pimage > 0) fprintf(file, " pimage=%d(%d)", pimage, pimage_map);
  if (jump) fprintf(file, " jump");
  if (curved) fprintf(file, " curve");
  if (merge > 0) fprintf(file, "(MERGE %d)", merge);
  if (!alive) fprintf(file, "DEAD");
  fprintf(file, "\n");
}
