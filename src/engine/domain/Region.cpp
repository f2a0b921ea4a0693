// Region creation, copying and the region print.
#include "domain/Region.h"

#include "domain/Domain.h"

// Adds regions to the list, copies them and prints them. Both forms of copy_region end in
// add_region, which sets kind, base region and layer, before the remaining copied members are
// filled in.
const char* Region::kind_name(int kind) {
  static constexpr const char* names[] = {"includereg", "excludereg", "featurereg", "voidreg",
                                          "pinchedreg"};
  // The table follows the order of RegionKind, so a new kind needs both its name here and a higher
  // bound.
  return kind >= 0 && kind <= 4 ? names[kind] : "?";
}

int RegionList::add_region(int kind, int base, int layer) {
  const int n = add();
  Region& r = (*this)[n];
  r.kind = kind;
  // A copy passes on its source's base, so copying region 3 with base 3 gives a new region whose
  // base is still 3.
  r.base_region = base > 0 ? base : n;
  r.layer = layer;
  return n;
}

int RegionList::copy_region(int source) { return copy_region((*this)[source]); }

int RegionList::copy_region(const Region& s) {
  const int n = add_region(s.kind, s.base_region, s.layer);
  Region& r = (*this)[n];
  // The name, material, match, void_flag and explicit_trees of the source are not carried over.
  r.tag = s.tag;
  for (int k = 0; k < 6; ++k) r.box[k] = s.box[k];
  r.loops.copy(s.loops);
  r.faces.copy(s.faces);
  r.spaces.copy(s.spaces);
  r.varactive.copy(s.varactive);
  r.where = s.where;
  return n;
}

void Region::print(FILE* file, const Domain& d) const {
  fprintf(file, "%dD Region %4d Tag=%d, Layer=%d, Base Region=%d %s", d.dimension, number, tag,
          layer, base_region, kind_name(kind));
  if (name.length() > 0) fprintf(file, ", name=%s", name.c_str());
  fprintf(file, "\n");
  if (loops.length > 0) loops.print_labelled(file, "               Loops:", 7, 20);
  if (faces.length > 0) faces.print_labelled(file, "               Faces:", 7, 20);
  if (spaces.length > 0) spaces.print_labelled(file, "               Spaces:", 7, 10);
  if (explicit_trees.length > 0)
    fprintf(file, "               Explicit: %p(%d)\n",
            static_cast<const void*>(&explicit_trees), explicit_trees.length);
}
