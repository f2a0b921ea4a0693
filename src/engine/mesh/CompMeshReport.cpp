// The computational mesh's columns of the grid report: coefficient numbers per slot, images and
// reference areas, and the domain summary that opens a whole-mesh report.
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"

namespace {

// The header of the coefficient columns of a kind with n slots (7 characters per slot).
void coef_header(FILE* file, int n, int* width) {
  if (n <= 0) return;
  // The text takes 7n + 1 characters: 7 for the label and 7n - 6 of padding. For n = 2 that is 7 +
  // 8 = 15, the same as a coef_row of two slots.
  fprintf(file, "| Coef %*s", 7 * n - 6, "");
  *width += 7 * n + 1;
}

// One entity's coefficient numbers; returns the width written.
int coef_row(FILE* file, const LVector2& list, int entity, const char* format) {
  if (list.length == 0) return 0;
  fputs("|", file);
  int w = 1;
  for (int s = 1; s <= list.length; ++s) {
    // An entity past the end of a slot's list prints as 0. The format must print 7 characters,
    // since that is what the returned width counts per slot.
    fprintf(file, format, entity <= list[s].length ? list[s][entity] : 0);
    w += 7;
  }
  return w;
}

}  // namespace

// Edge nodes are listed no further than enodelist reaches, even when the domain has more edges.
void CompMesh::print_extra(FILE* file, const char* title) {
  if (!domain) return;
  domain->print_domain(file, title, "");
  const int edges = domain->edges ? domain->edges->count : 0;
  for (int e = 1; e <= edges && e <= enodelist.length; ++e) print_edgenodes(file, e, title);
  if (domain->map_count() > 0) {
    fprintf(file, "PERIODIC RECORDS\n");
    for (int m = 1; m <= domain->map_count(); ++m) domain->maps[m].print(file, title);
  }
}

// A non-null width asks for the headings and grows by their length; a null one asks for the row of
// the given cell. The node, side and leg printers use the same switch.
void CompMesh::print_cell_extra(FILE* file, int cell, int* width) {
  if (width) {
    coef_header(file, cellcoflist.length, width);
    if (refarea.length > 0) {
      fputs("|  RefArea   ", file);
      *width += 13;
    }
    return;
  }
  coef_row(file, cellcoflist, cell, "%7d");
  // Three characters of separator and ten of number fill the 13 of the heading.
  if (refarea.length > 0 && cell >= 1 && cell <= refarea.length) fprintf(file, " | %10.4g", refarea[cell]);
}

// Returns the width of the row it writes, but 0 for the headings, whose length goes to width
// instead.
int CompMesh::print_node_extra(FILE* file, int node, int* width) {
  if (width) {
    if (nodeimage.length > 0) {
      fputs("|  image ", file);
      *width += 9;
    }
    coef_header(file, nodecoflist.length, width);
    return 0;
  }
  int w = 0;
  if (node >= 1 && node <= nodeimage.length) {
    fprintf(file, "| %7d", nodeimage[node]);
    w += 9;
  }
  return w + coef_row(file, nodecoflist, node, "%7d");
}

void CompMesh::print_side_extra(FILE* file, int side, int* width) {
  if (width) {
    if (sideimage.length > 0) {
      fputs("| image ", file);
      *width += 8;
    }
    coef_header(file, sidecoflist.length, width);
    return;
  }
  // Two characters, five digits and a blank make up the 8 of the heading.
  if (side >= 1 && side <= sideimage.length) fprintf(file, "| %5d ", sideimage[side]);
  coef_row(file, sidecoflist, side, "%7d");
}

void CompMesh::print_leg_extra(FILE* file, int leg, int* width) {
  if (width) {
    if (legcoflist.length > 0) {
      fprintf(file, "|  Coef %*s", 7 * legcoflist.length - 6, "");
      *width += 7 * legcoflist.length + 2;
    }
    return;
  }
  // The heading is left out under the same condition, so rows and headings agree when there are no
  // coefficient slots.
  if (legcoflist.length == 0) return;
  fputs("|", file);
  for (int s = 1; s <= legcoflist.length; ++s)
    fprintf(file, "%7d ", leg <= legcoflist[s].length ? legcoflist[s][leg] : 0);
}
