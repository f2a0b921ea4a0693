// The domain's log listing (its header line, bounds, extrusion surfaces and every record) and
// the copy of its header values into another domain.
#include <algorithm>
#include <cstdio>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"

namespace {
// A missing record list counts as 0, which lets the listing run on a domain whose lists are not
// attached. The listing goes from the header line and bounds through the extrusion surfaces to the
// records, which print themselves from regions down to joints. The header copy takes over scalar
// settings and tolerances but no records.
template <class List>
int count_of(const List* list) {
  return list ? list->count : 0;
}
}  // namespace

const VariableList* Domain::variables() const { return problem ? &problem->variables : nullptr; }

void Domain::short_copy(const Domain& s) {
  dimension = s.dimension;
  minfeature = s.minfeature;
  maxfeature = s.maxfeature;
  aspect = s.aspect;
  regular = s.regular;
  curved = s.curved;
  featurepasses = s.featurepasses;
  zperiodic = s.zperiodic;
  tolerances = s.tolerances;
  // Taken from this domain's own surface names, not from s, because the names are not copied and
  // the count has to agree with the list held here.
  sheetcount = sheetnames.length();
}

void Domain::print_domain(FILE* file, const char* label, const char* text) const {
  // Null texts are replaced because passing null for %s is undefined.
  fprintf(file, "%s %s ", label ? label : "", text ? text : "");
  fprintf(file,
          "%dD DOMAIN @%p has %5d Regions, %5d Loops, %5d Faces, %5d Edges, %5d Joints, "
          "%d Periodics, %s %s\n",
          dimension, static_cast<const void*>(this), count_of(regions), count_of(loops),
          count_of(faces), count_of(edges), count_of(joints), map_count(),
          zperiodic ? "ZPeriodic" : "", axial ? "Axial" : "");
  const Bounds& b = tolerances.bounds;
  fprintf(file, "Bounds (%g,%g,%g) (%g,%g,%g)\n\n", b.xmin, b.ymin, b.zmin, b.xmax, b.ymax,
          b.zmax);
  const int surfaces = sheetnames.length();
  if (surfaces > 0) {
    int w = 0;
    // The longest name sets the column width: names of 3 and 8 characters are both padded to 8.
    for (int i = 1; i <= surfaces; ++i) w = std::max(w, sheetnames[i].length());
    for (int i = 1; i <= surfaces; ++i) {
      fprintf(file, "Extrusion Surface %d %-*s ", i, w, sheetnames[i].c_str());
      // The function list may be shorter than the name list or hold nulls; such a surface is
      // printed with its name only.
      if (i <= sheetfuns.length && sheetfuns[i]) {
        fprintf(file, ": ");
        Tree::pretty_print(sheetfuns[i], file, nullptr, nullptr);
      }
      fprintf(file, "\n");
      // Each layer is listed under the surface of the same number, so with 3 surfaces and 2 layer
      // names the third surface has no layer line.
      if (i <= layernames.length())
        fprintf(file, "          Layer     %-*s\n", w, layernames[i].c_str());
    }
    fprintf(file, "\n");
  }
  for (int i = 1; i <= count_of(regions); ++i) (*regions)[i].print(file, *this);
  for (int i = 1; i <= count_of(loops); ++i) (*loops)[i].print(file, "", dimension);
  for (int i = 1; i <= count_of(faces); ++i) (*faces)[i].print(file, *this);
  for (int i = 1; i <= count_of(edges); ++i) (*edges)[i].print_edge(file, *this);
  for (int i = 1; i <= count_of(joints); ++i) (*joints)[i].print_joint(file, *this);
}
