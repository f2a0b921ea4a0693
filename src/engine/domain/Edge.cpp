// Edge creation, copying, joint links, periodic images and the edge print.
#include "domain/Edge.h"

#include <cmath>

#include "base/ThreadRecord.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "base/ThreadTable.h"
#include "domain/BoundaryPrint.h"
#include "domain/Domain.h"
#include "domain/Joint.h"
#include "expr/Tree.h"

// The four trees go with this object, so a pointer taken from it, such as the F that same_curve
// compares, must not be used after it is destroyed.
ImplicitTrees::~ImplicitTrees() {
  Free_Tree(&F);
  Free_Tree(&simplified);
  Free_Tree(&Fx);
  Free_Tree(&Fy);
}

// The implicit part gets the same thread index as the edge, so both name one owner.
Edge::Edge() : owner(current_thread_index(-1)) { implicit.owner = owner; }

// The position in the table is the type number, so the table must keep the order of the edge type
// constants. A number outside 0 to 7, such as -1 or 8, takes the bad_edge entry instead of reading
// past the table.
const char* Edge::type_name(int t) {
  static constexpr const char* names[] = {"line", "arc",  "erc", "cubic",
                                          "vline", "implicit", "BAD", "arc3"};
  return t >= 0 && t <= 7 ? names[t] : names[bad_edge];
}

// An edge has two slots for map numbers. When add_map_slot reports failure, the error is raised at
// the edge's own source position; the periodic flag is already set by then.
void Edge::add_image(int map) {
  flags |= edge_periodic;
  if (!add_map_slot(images, 2, map)) Parse_Error(where, too_many_images);
}

EdgeList::EdgeList() : owner(current_thread_index(-1)) { work.resize(0, 5); }

int EdgeList::new_edge(int start, int end, const BString& name) {
  const int n = add();
  Edge& e = (*this)[n];
  e.joints = joint_list;
  e.owner = owner;
  e.start = start;
  e.end = end;
  // A new edge is its own base. replace_edge later adds the base numbers of the edges merged into
  // it.
  e.base.push(n);
  e.flags = edge_alive;
  // An empty name is not stored, so a names length of 0 means the edge is unnamed.
  if (name.length() > 0) e.names.push(name);
  return n;
}

int EdgeList::new_edge(int start, int end, const BStringVector& names) {
  const int n = new_edge(start, end, BString());
  (*this)[n].names = names;
  return n;
}

int EdgeList::copy_edge(int source) { return copy_edge((*this)[source]); }

// The copy gets its own number from new_edge, then takes over the source's data. The layer, the
// merge number, bloops and the spacing tables are not carried over.
int EdgeList::copy_edge(const Edge& s) {
  const int n = new_edge(s.start, s.end, BString());
  Edge& e = (*this)[n];
  e.bcset = s.bcset;
  // This replaces the copy's own number, which new_edge had put there, with the source's base
  // numbers.
  e.base.copy(s.base);
  e.regions.copy(s.regions);
  e.left_region = s.left_region;
  e.right_region = s.right_region;
  e.flags = s.flags;
  e.type = s.type;
  e.sheet = s.sheet;
  for (int k = 0; k < 6; ++k) e.box[k] = s.box[k];
  e.length = s.length;
  e.names = s.names;
  e.faces.copy(s.faces);
  e.images[0] = s.images[0];
  e.images[1] = s.images[1];
  e.pimage = s.pimage;
  e.pimage_map = s.pimage_map;
  e.spaces.copy(s.spaces);
  e.where = s.where;
  e.midpoint = s.midpoint;
  // Just the geometry that belongs to the type is copied; a type without a case here keeps what
  // new_edge left.
  switch (s.type) {
    case line_edge:
      for (int k = 0; k < 3; ++k) e.line[k] = s.line[k];
      break;
    case vline_edge:
      e.vline_start = s.vline_start;
      e.vline_end = s.vline_end;
      break;
    case implicit_edge:
      e.implicit.level_flag = s.implicit.level_flag;
      e.implicit.second_flag = s.implicit.second_flag;
      e.implicit.trees = s.implicit.trees;
      e.implicit.trace.copy(s.implicit.trace, true);
      break;
    case arc_edge: case erc_edge: case arc3_edge:
      e.arc = s.arc;
      break;
    default:
      break;
  }
  return n;
}

// Rebuilds each joint's edge list from the edges' end joints, so it has to run again once edges
// are split, removed or renumbered. Dead edges are listed too, and end numbers outside the joint
// list are skipped. The lists stay sorted, and an edge that starts and ends at joint 2 appears
// there once.
void EdgeList::joinings() {
  JointList& js = *joint_list;
  for (int j = 1; j <= js.count; ++j) js[j].edges.resize(0, -1);
  for (int i = 1; i <= count; ++i) {
    const Edge& e = (*this)[i];
    for (int j : {e.start, e.end})
      if (j >= 1 && j <= js.count && js[j].edges.find(i) == 0) js[j].edges.insert_sorted(i);
  }
}

// A dead edge is marked first, but the rest of its record is still printed.
void Edge::print_edge(FILE* file, const Domain& d) const {
  fprintf(file, "%dD Edge%5d Joints(%d %d) ", d.dimension, number, start, end);
  if (!alive()) {
    if (merge > 0)
      fprintf(file, " MERGE %d ", merge);
    else
      fprintf(file, "*DEAD* ");
  }
  fprintf(file, "BCSET=%d ", bcset);
  fprintf(file, " type=%s ", type_name(type));
  boundary_print::commas(file, " base=(", base, ")");
  boundary_print::commas(file, " bloops=(", bloops, ")");
  if (layer > 0) fprintf(file, " layer=%d", layer);
  if (sheet > 0) fprintf(file, " sheet=%d", sheet);
  char number_text[40];
  fprintf(file, " length=%s", boundary_print::real(length, number_text, 40));
  // The feature flag wins over the alive flag, so a live feature edge is not called interior.
  if (flags & edge_feature)
    fprintf(file, " feature");
  else if (flags & edge_alive)
    fprintf(file, " interior");
  for (int m : images) {
    const Periodic* map = d.map(m);
    // A slot whose number yields no map prints nothing.
    if (!map) continue;
    fprintf(file, " pmaster->%d(#%d)", map->partner_edge(number), m);
    map->print_map(file, d.variables());
  }
  if (pimage > 0) fprintf(file, " pimage=%d(%d)", pimage, pimage_map);
  if (flags & edge_jump) fprintf(file, " jump");
  if (flags & edge_curve) fprintf(file, " curve");
  if (merge > 0) fprintf(file, " merge %d", merge);
  if (flags & edge_hour) fprintf(file, " hour");
  if (names.length() > 0) {
    fprintf(file, " name=\"%s\"", names[1].c_str());
    for (int i = 2; i <= names.length(); ++i) fprintf(file, ",\"%s\"", names[i].c_str());
  }
  fprintf(file, "\n");
  fprintf(file, "%13s Regions=(", "");
  for (int i = 1; i <= regions.length; ++i) fprintf(file, "%d ", regions[i]);
  fprintf(file, ")");
  fprintf(file, " Faces=(");
  for (int i = 1; i <= faces.length; ++i) fprintf(file, "%d ", faces[i]);
  fprintf(file, ")");
  if (spaces.length > 0) {
    fprintf(file, " Spaces=(");
    for (int i = 1; i <= spaces.length; ++i) fprintf(file, "%d ", spaces[i]);
    fprintf(file, ") ");
  }
  if (type == arc_edge || type == erc_edge || type == arc3_edge) {
    fprintf(file, " Center=(%g,%g,%g) rad=(%g,%g,%g) ang=%g dang=%g", arc.centre.x,
            arc.centre.y, arc.centre.z, arc.radii.x, arc.radii.y, arc.radii.z, arc.start_angle,
            arc.sweep);
    if (arc.tilted)
      fprintf(file, " tilt=(%g,%g)", arc.tilt_cos, arc.tilt_sin);
    else
      fprintf(file, " no tilt ");
  }
  if (type == vline_edge)
    fprintf(file, " Midpoint(%g,%g,%g)", midpoint.x, midpoint.y, midpoint.z);
  fprintf(file, "\n");
}
