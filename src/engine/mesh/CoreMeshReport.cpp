// The grid report: a title block and the node, cell, side and leg tables of a mesh, one row per
// entity with flag letters, links, boundary identifiers and geometry; the consistency checks
// print the rows of the entities they accuse with the same printers.
#include <cmath>
#include <string>

#include "base/BString.h"
#include "base/ThreadTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "mesh/CoreMesh.h"

#include "eval/BasisPoint.h"
#include "eval/CellElement.h"

using namespace mesh_tables;

namespace {

// The significant-digit text of a real.
const char* real_text(double x) {
  // The buffer is shared by all calls on a thread, so a returned pointer holds only until the next
  // call. That is why the row printers use a separate fprintf for each real; two calls in one
  // argument list would print the same text twice.
  thread_local BString text;
  text.set_real(x);
  return text.c_str();
}

void dashes(FILE* file, int n) {
  for (int i = 0; i < n; ++i) fputc('-', file);
  fputc('\n', file);
}

// The log pointer can be null, and the callers test it before writing their totals.
FILE* thread_log() { return find_thread_record(-1)->log_file; }

// The element workspace of the calling thread that the row printers load cells into.
CellElement& thread_element() {
  // One element per thread is reused from row to row, so its contents are only good until the next
  // print_cell on that thread.
  thread_local CellElement element;
  return element;
}

// The position in the array is the bit number, so the order must follow the flag bits; a null
// entry prints nothing. Node flags 5, bits 0 and 2, give " LIVE NBC".
constexpr const char* node_flag_names[] = {" LIVE", " VBC", " NBC", " JBC", " PBC", " FROZEN", nullptr, nullptr};
constexpr const char* cell_flag_names[] = {" LIVE", " BOUNDING", " SPLITTED", " MERGED",
                                           " WARPED", " CONST", " SVAR", " BC"};
constexpr const char* side_flag_names[] = {" LIVE", " VBC", " NBC", " JBC", " PBC", " XBC", " WARPED", " FEATURE"};
// The bit order differs from the other tables: bit 3 is DBC here but JBC for nodes and sides, so
// the tables cannot be shared.
constexpr const char* leg_flag_names[] = {" LIVE", " VBC", " NBC", " DBC", " JBC", " PBC", " WARPED", nullptr};
constexpr const char* kind_names[] = {" Interior ", " Joint ", " Edge ", " Face ", " External ", " Pboundary "};

// Only bits 0 to 7 are named. A higher bit, such as the 0x100 that print_cell shows as j, is left
// out of the text.
void print_flag_names(FILE* file, int flags, const char* const (&names)[8]) {
  for (int bit = 0; bit < 8; ++bit)
    if ((flags & (1 << bit)) && names[bit]) fputs(names[bit], file);
}

}  // namespace

char CoreMesh::kind_letter(int kind) {
  static constexpr char letters[] = "-XYZijefxp";
  // Kinds -4 to 5 map to positions 0 to 9, so kind 0 gives i, kind 1 gives j and kind -3 gives X.
  // Other values give a question mark instead of reading outside the string.
  return kind >= -4 && kind <= 5 ? letters[kind + 4] : '?';
}

void CoreMesh::print_nodeflags(FILE* file, int flags) { print_flag_names(file, flags, node_flag_names); }
void CoreMesh::print_cellflags(FILE* file, int flags) { print_flag_names(file, flags, cell_flag_names); }
void CoreMesh::print_sideflags(FILE* file, int flags) { print_flag_names(file, flags, side_flag_names); }
void CoreMesh::print_legflags(FILE* file, int flags) { print_flag_names(file, flags, leg_flag_names); }

void CoreMesh::print_kind_name(FILE* file, int kind) {
  if (kind >= 0 && kind <= 5) fputs(kind_names[kind], file);
}

namespace {
// " =0= " for entity 0, else the kind name and the identifier (which a leg of kind 0 omits).
void print_bdry(FILE* file, int entity, int kind, int bdid, bool id_when_interior) {
  if (entity == 0) {
    fputs(" =0= ", file);
    return;
  }
  CoreMesh::print_kind_name(file, kind);
  if (kind != 0 || id_when_interior) fprintf(file, "%d ", bdid);
}
}  // namespace

void CoreMesh::print_node_bdry(FILE* file, int n) const {
  // Entity 0 is caught before the arrays are read. Other numbers are not checked, so the caller
  // must pass 0 or a valid one.
  print_bdry(file, n, n ? nodekind[n] : 0, n ? nbdid[n] : 0, true);
}
void CoreMesh::print_side_bdry(FILE* file, int s) const {
  print_bdry(file, s, s ? sidekind[s] : 0, s ? sbdid[s] : 0, true);
}
void CoreMesh::print_leg_bdry(FILE* file, int l) const {
  print_bdry(file, l, l ? legkind[l] : 0, l ? lbdid[l] : 0, false);
}

// ---- The whole report.

void CoreMesh::print_mesh(FILE* file, const char* title, int region) {
  // The region argument filters nodes and cells only; sides and legs are listed whole, and only
  // when their tables are valid. Region 0 stands for the entire mesh and is the one case that adds
  // the extra section.
  fprintf(file, " %s %dD GRID REPORT(%p)   u%s x%s %s Cycle=%d\n", title ? title : "", dim,
          static_cast<const void*>(this), basis ? basis->name : "no_basis", gbasis ? gbasis->name : "no_basis",
          cylaxis ? "Axial" : "Linear", problem ? problem->cycle : 0);
  fprintf(file, " %d NODES   %d CELLS   %d SIDES   %d LEGS\n", nnodes, ncells, nsides, nlegs);
  print_nodes(file, region);
  print_cells(file, region);
  if (validsides) print_sides(file);
  if (validlegs) print_legs(file);
  if (region == 0) print_extra(file, title);
}

// ---- Nodes.

int CoreMesh::print_node_header(FILE* file) {
  // Here w follows the printed width column by column, so that the rules above and below the table
  // match it. A column added to the header must also be added to w and to print_node.
  int w = 8;
  fputs(" node  |", file);
  static constexpr char axes[] = "XYZ";
  // The X column is printed whatever maxdim is, and the loop stops at Z; print_node follows the
  // same rule.
  for (int a = 0; a < 3 && (a == 0 || a < maxdim); ++a) {
    fprintf(file, "     %c     ", axes[a]);
    w += 11;
  }
  if (cylaxis) {
    fputs(" |     R           PHI  ", file);
    w += 22;
  }
  fputs(" | bdry ", file);
  w += 8;
  if (nodescale.length > 0) {
    fputs("|  scale     ", file);
    w += 13;
  }
  // Number 0 with a pointer to w marks the header call. print_node passes the real node and a null
  // pointer instead, and adds the returned value to its own width.
  print_node_extra(file, 0, &w);
  fputs("| ( #)  cells\n", file);
  dashes(file, w + 49);
  return w + 49;
}

// True when the node's identifier names a joint, edge or face that is out of range or no longer
// alive in the domain. With no domain, or no table for that kind, nothing can be checked and the
// answer is false.
bool CoreMesh::retired_feature(int n) const {
  if (!domain) return false;
  const Domain& d = *domain;
  const int id = nbdid[n];
  switch (nodekind[n]) {
    case EntityKind::Joint:
      return d.joints && (id < 1 || id > d.joints->count || !(*d.joints)[id].alive);
    case EntityKind::Edge:
      return d.edges && (id < 1 || id > d.edges->count || !(*d.edges)[id].alive());
    case EntityKind::Face:
      return d.faces && (id < 1 || id > d.faces->count || !(*d.faces)[id].alive);
    default:
      return false;
  }
}

void CoreMesh::print_node(FILE* file, int n) {
  if (n < 1 || n > nnodes) {
    // An illegal number leaves the row without a newline, which print_cell_links and
    // print_nodes_of add themselves.
    fprintf(file, "%6d |", n);
    return;
  }
  const bool live = nodeflags[n] & NodeFlag::LIVE;
  // The row printers do the counting, so the totals cover printed rows only. print_nodes clears
  // this counter before its loop.
  if (!live) ++deadnodes;
  fprintf(file, live ? "%6d |" : "%6d*|", n);
  const DPoint3& p = pos[n];
  fprintf(file, " %10s ", real_text(p.x));
  if (maxdim > 1) fprintf(file, "%10s ", real_text(p.y));
  if (maxdim >= 3) fprintf(file, "%10s ", real_text(p.z));
  const int coords = maxdim >= 3 ? 3 : maxdim > 1 ? 2 : 1;
  // The width so far is 8 for the number and 12 for x, then 11 for each further coordinate, so two
  // coordinates give 31. Wrapped lines of cells are indented from this value.
  int w = 20 + 11 * (coords - 1);
  if (cylaxis) {
    double rp[2];
    // The value 1 of cylaxis selects the x axis; other nonzero values select y.
    cylinder_coords(rp, p, cylaxis == 1 ? 'x' : 'y');
    fprintf(file, "| %10s ", real_text(rp[0]));
    w += 12;
    if (maxdim > 1) {
      fprintf(file, "%10s ", real_text(rp[1]));
      w += 11;
    }
  }
  fprintf(file, "| %c%3d%c", kind_letter(nodekind[n]), nbdid[n], retired_feature(n) ? '?' : ' ');
  w += 7;
  if (n <= nodescale.length) {
    fprintf(file, "| %10s ", real_text(nodescale[n]));
    w += 13;
  }
  w += print_node_extra(file, n, nullptr);
  const LVector& cells = nodecells[n];
  const int m = cells.length;
  fprintf(file, "| (%2d)", m);
  for (int i = 1; i <= m; ++i) {
    fprintf(file, "%7d", cells[i]);
    // Ten cells fit on a line. The indent adds 6 for the count field "| (nn)", and the test i < m
    // avoids an empty line after exactly 10 or 20 cells.
    if (i % 10 == 0 && i < m) fprintf(file, "\n%*s", w + 6, "");
  }
  if (keephistory && n <= node_history.length) {
    // Fills the rest of the ten columns of 7 characters: 3 cells use 21, so 49 blanks follow and
    // the history starts in its own column.
    fprintf(file, "%*s |", 70 - (m % 10) * 7, "");
    const LVector& h = node_history[n];
    for (int i = 1; i < h.length; ++i) fprintf(file, "%7d", h[i]);
  }
  fputc('\n', file);
}

void CoreMesh::print_nodes(FILE* file, int region) {
  const int width = print_node_header(file);
  deadnodes = 0;
  for (int i = 1; i <= nnodes; ++i) {
    bool shown = region == 0;
    // With a region given, a node is shown as soon as one of its cells belongs to it, so nodes on
    // an interface appear in the report of either region.
    for (int t = 1; !shown && t <= nodecells[i].length; ++t) {
      const int c = nodecells[i][t];
      // The cell number is range-checked before it indexes cellreg, as a damaged mesh can be
      // reported too.
      shown = c >= 1 && c <= ncells && cellreg[c] == region;
    }
    if (shown) print_node(file, i);
    if (i % 256 == 0) test_interrupt();
  }
  dashes(file, width);
  if (FILE* log = thread_log()) fprintf(log, "%6d DEAD NODES\n", deadnodes);
  print_nodes_extra(file);
}

// ---- Cells.

int CoreMesh::print_cell_header(FILE* file) {
  // Unlike the other header printers this one draws no rule; print_cells draws it from the
  // returned width, and print_cells_of goes without.
  int w = 32;
  fputs(" cell  | *bwcj |      nodes     ", file);
  // The heading text covers two columns of 7 characters, so only vertices from the third on widen
  // it; the neighbour and side columns work the same way.
  for (int k = 3; k <= nvert; ++k, w += 7) fputs("       ", file);
  fputs("|    neighbors  ", file);
  w += 16;
  for (int k = 3; k <= nvert; ++k, w += 7) fputs("       ", file);
  if (sidix.I > 0) {
    fputs("|     sides     ", file);
    w += 16;
    for (int k = 3; k <= sidix.J; ++k, w += 7) fputs("       ", file);
  }
  if (legix.I > 0) {
    fputs("|      legs     ", file);
    w += 16;
    // Six legs per cell: two are covered by the heading and four widen it.
    for (int k = 0; k < 4; ++k, w += 7) fputs("       ", file);
  }
  print_cell_extra(file, 0, &w);
  fputs("| reg mat | xo ", file);
  w += 15;
  if (sbdid_tags.I > 0) {
    fputs(" |  tags         ", file);
    w += 16;
  }
  fputs("| area\n", file);
  return w + 6;
}

double CoreMesh::print_cell(FILE* file, int c, int) {
  // A negative number, as the neighbour table holds across some sides, prints with its sign but
  // shows the data of the cell without it. Zero and numbers past ncells give an ILLEGAL row and
  // measure 0.
  const int a = c < 0 ? -c : c;
  if (c == 0 || a > ncells) {
    fprintf(file, "%6d | ILLEGAL\n", c);
    return 0;
  }
  CellElement& e = thread_element();
  // The cell must be loaded before cell_area below, which measures whatever the element holds.
  load_element(e, a);
  fprintf(file, "%6d | ", c);
  const int flags = cellflags[a];
  const bool live = flags & CellFlag::LIVE;
  if (live)
    ++printedcells;
  else
    ++deadcells;
  const double measure = e.cell_area(maxdim);
  // One character per flag with a blank for an unset one keeps the columns fixed; the star marks a
  // dead cell.
  fprintf(file, "%c%c%c%c%c | ", live ? ' ' : '*', flags & CellFlag::BOUNDING ? 'b' : ' ',
          flags & CellFlag::WARPED ? 'w' : ' ', flags & CellFlag::CONST ? 'c' : ' ', flags & 0x100 ? 'j' : ' ');
  for (int k = 1; k <= nvert; ++k) fprintf(file, "%7d", nodix(a, k));
  fputs(" |", file);
  for (int k = 1; k <= nvert; ++k) fprintf(file, "%7d", nabor(a, k));
  if (sidix.I > 0 && a <= sidix.I) {
    fputs(" |", file);
    for (int k = 1; k <= sidix.J; ++k) fprintf(file, "%7d", sidix(a, k));
  }
  if (legix.I > 0 && a <= legix.I) {
    fputs(" |", file);
    for (int k = 1; k <= 6; ++k) fprintf(file, "%7d", legix(a, k));
  }
  print_cell_extra(file, a, nullptr);
  fprintf(file, " | %3d %3d", cellreg[a], cellmat[a]);
  // Warped cells show the order of the geometric basis and others that of the linear basis, or 0
  // when the basis is missing.
  const BasisDescriptor* b = (flags & CellFlag::WARPED) ? gbasis : lbasis;
  fprintf(file, " | x%1d", b ? b->Ord : 0);
  if (sbdid_tags.I > 0 && a <= sbdid_tags.I) {
    fputs(" |", file);
    for (int k = 1; k <= nvert; ++k) fprintf(file, " %3d", sbdid_tags(a, k));
  }
  fprintf(file, " | %10s", real_text(measure));
  // Dead cells get a row with their measure but stay out of the minimum, the maximum and the sum
  // of squares.
  if (live) {
    if (measure < area_min) {
      area_min = measure;
      area_mincell = a;
    }
    if (measure > area_max) {
      area_max = measure;
      area_maxcell = a;
    }
    area_sumsq += measure * measure;
    fprintf(file, " (S*%s)", real_text(cell_size_ratio(a, measure)));
  }
  if (keephistory && a <= cell_history.length) {
    fputs(" |", file);
    const LVector& h = cell_history[a];
    // Entries are printed up to, but not including, the last one of the history; print_node does
    // the same.
    for (int i = 1; i < h.length; ++i) fprintf(file, "%7d", h[i]);
  }
  fputc('\n', file);
  return measure;
}

void CoreMesh::print_cells(FILE* file, int region) {
  fprintf(file, "\n\n %d x%s CELLS  (b=boundary, w=warped, c=constraint, j=jump)\n\n", ncells,
          gbasis ? gbasis->name : "no_basis");
  const int width = print_cell_header(file);
  dashes(file, width);
  area_total = area_sumsq = 0;
  // These start values lie beyond any ordinary measure, so the first live cell replaces both. They
  // must be set before the loop, since print_cell updates them row by row.
  area_min = 1e300;
  area_max = -1e300;
  printedcells = deadcells = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (region == 0 || cellreg[i] == region) area_total += print_cell(file, i);
    if (i % 4096 == 0) test_interrupt();
  }
  dashes(file, width);
  FILE* log = thread_log();
  if (log) fprintf(log, "%6d DEAD CELLS\n", deadcells);
  fprintf(file, "%*s | %10s\n", width - 23, "", real_text(area_total));
  // The root mean square runs over the live cells printed: measures 3 and 4 give the root of 25/2,
  // about 3.54. With no live cell it is 0 rather than a division by zero.
  const double rms = printedcells > 0 ? std::sqrt(area_sumsq / printedcells) : 0;
  if (log)
    fprintf(log, "AREA MIN(%d)=%g MAX(%d)=%g RMS(%d)=%g\n", area_mincell, area_min, area_maxcell, area_max,
            printedcells, rms);
  fputs("\n\n", file);
}

// ---- Sides.

int CoreMesh::print_side_header(FILE* file) {
  fprintf(file, " %d SIDES  (b=boundary, w=warped, v=value, n=natural, p=periodic, j=jump, *=dead)\n", nsides);
  int w = 39;
  fputs("  side | bwvnpj | bdry |     cells     ", file);
  if (validsiderefs) {
    fputs("| refnode ", file);
    w += 10;
  }
  // The bulge table is indexed by side in two dimensions and by leg in three, so this column and
  // the one in print_leg_header exclude each other.
  if (dim == 2 && bulge.length > 0) {
    fputs("|   bulge                         ", file);
    w += 34;
  }
  print_side_extra(file, 0, &w);
  fputc('\n', file);
  dashes(file, w);
  return w;
}

void CoreMesh::print_side(FILE* file, int s) {
  fprintf(file, "%6d | ", s);
  // A number outside 1..nsides, 0 included, gets a row with nothing but the number; the newline is
  // still written, so callers add none.
  if (s >= 1 && s <= nsides) {
    const int f = sideflags[s];
    if (f & SideFlag::LIVE) {
      // The b mark comes from a positive boundary identifier, not from a flag bit; the other five
      // are flags.
      fprintf(file, "%c%c%c%c%c%c", sbdid[s] >= 1 ? 'b' : ' ', f & SideFlag::WARPED ? 'w' : ' ',
              f & SideFlag::VBC ? 'v' : ' ', f & SideFlag::NBC ? 'n' : ' ', f & SideFlag::PBC ? 'p' : ' ',
              f & SideFlag::JBC ? 'j' : ' ');
    } else {
      // Six characters, as many as the flags take, so the rest of a dead side's row stays in line
      // and is still printed.
      fputs("  *   ", file);
      ++deadsides;
    }
    fprintf(file, " | %c%3d | %6d %6d ", kind_letter(sidekind[s]), sbdid[s], sidecells(s, 1), sidecells(s, 2));
    if (validsiderefs && s <= srefnode.length) fprintf(file, "| %6d  ", srefnode[s]);
    if (dim == 2 && s <= bulge.length) {
      const DPoint3& b = bulge[s];
      fprintf(file, "| %10s", real_text(b.x));
      fprintf(file, " %10s", real_text(b.y));
      fprintf(file, " %10s", real_text(b.z));
    }
    print_side_extra(file, s, nullptr);
  }
  fputc('\n', file);
}

void CoreMesh::print_sides(FILE* file) {
  const int width = print_side_header(file);
  // print_side counts the dead, also when called for single sides, so the count restarts here.
  deadsides = 0;
  for (int s = 1; s <= nsides; ++s) print_side(file, s);
  dashes(file, width);
  if (FILE* log = thread_log()) fprintf(log, "%6d DEAD SIDES\n", deadsides);
}

// ---- Legs.

int CoreMesh::print_leg_header(FILE* file) {
  fprintf(file, " %d LEGS  (b=boundary, w=warped, v=value, n=natural, p=periodic, j=jump)\n", nlegs);
  int w = 22;
  fputs("   leg | bwvnj | bdry ", file);
  fputs("|       nodes     ", file);
  // The width is kept in step with the text above: 18 characters for the two end nodes and their
  // marks.
  w += 18;
  if (dim == 3 && bulge.length > 0) {
    fputs("|             bulge                 ", file);
    w += 36;
    if (cylaxis) {
      fputs("|       axibulge        ", file);
      w += 24;
    }
  }
  print_leg_extra(file, 0, &w);
  fputs("|     cells     \n", file);
  dashes(file, w + 36);
  return w + 36;
}

// The argument r names the cell whose row supplies the end nodes; 0 means the first cell in the
// leg's own list.
void CoreMesh::print_leg(FILE* file, int l, int r) {
  if (l < 1 || l > nlegs) {
    fprintf(file, "%6d |\n", l);
    return;
  }
  const int f = legflags[l];
  if (!(f & LegFlag::LIVE)) {
    ++deadlegs;
    // A dead leg's row ends after its identifier, since its cells and end nodes are not looked up.
    fprintf(file, "%6d |   *   | %c%3d | \n", l, kind_letter(legkind[l]), lbdid[l]);
    return;
  }
  fprintf(file, "%6d | %c%c%c%c%c | %c%3d | ", l, lbdid[l] > 0 ? 'b' : ' ', f & LegFlag::WARPED ? 'w' : ' ',
          f & LegFlag::VBC ? 'v' : ' ', f & LegFlag::NBC ? 'n' : ' ', f & LegFlag::JBC ? 'j' : ' ',
          kind_letter(legkind[l]), lbdid[l]);
  const LVector& cells = legcells[l];
  int a = 0, b = 0;
  // With no cells at all, the ends print as 0 with a star.
  char ma = '*', mb = '*';
  if (cells.length > 0) {
    const int cell = r >= 1 ? r : cells[1];
    int slot = 0;
    // The leg's place among the six in the cell's row decides which two nodes it joins, so it is
    // searched before leg_nodes is called. Without valid leg tables the slot stays 0 and the ends
    // are marked as unknown.
    if (cell >= 1 && cell <= ncells && validlegs)
      for (int k = 1; k <= 6; ++k)
        if (legix(cell, k) == l) slot = k;
    // A leg missing from its reference cell's row shows no end nodes, marked '?'.
    ma = mb = slot ? ' ' : '?';
    if (slot) leg_nodes(a, b, cell, slot);
    if (validlegrefs && l <= lrefnode.length && slot) {
      const int ref = lrefnode[l];
      // The reference node is marked with r behind the matching end: ends 12 and 15 with reference
      // 15 print as 12 and 15r. A reference that matches neither end is printed in brackets before
      // them, which makes the mismatch visible.
      if (ref == a)
        ma = 'r';
      else if (ref == b)
        mb = 'r';
      else
        fprintf(file, "(%d)", ref);
    }
  }
  fprintf(file, "%6d%c %6d%c ", a, ma, b, mb);
  if (dim == 3 && l <= bulge.length) {
    const DPoint3& g = bulge[l];
    fprintf(file, "| %10s", real_text(g.x));
    fprintf(file, " %10s", real_text(g.y));
    fprintf(file, " %10s  ", real_text(g.z));
  }
  print_leg_extra(file, l, nullptr);
  fputc('|', file);
  // The list of cells comes last because its length varies, so no later column can be pushed out
  // of line.
  for (int i = 1; i <= cells.length; ++i) fprintf(file, "%6d ", cells[i]);
  fputc('\n', file);
}

void CoreMesh::print_legs(FILE* file) {
  const int width = print_leg_header(file);
  deadlegs = 0;
  for (int l = 1; l <= nlegs; ++l) print_leg(file, l, 0);
  dashes(file, width);
  if (FILE* log = thread_log()) fprintf(log, "%6d DEAD LEGS\n", deadlegs);
}

// ---- Listings of chosen entities.

void CoreMesh::print_cell_links(FILE* file, int c) {
  fputs("=========================================\nCELL ", file);
  print_cell(file, c);
  const int a = c < 0 ? -c : c;
  if (a < 1 || a > ncells) return;
  for (int k = 1; k <= nvert; ++k) {
    fputs("Node ", file);
    print_node(file, nodix(a, k));
    // print_node ends the row itself only for a valid number, so the newline is added under the
    // opposite condition.
    if (nodix(a, k) < 1 || nodix(a, k) > nnodes) fputc('\n', file);
  }
  if (resolved)
    for (int k = 1; k <= nvert; ++k) {
      fputs("Nabor ", file);
      // A side with no neighbour holds 0 and appears as an ILLEGAL row; a negative entry shows the
      // real cell under its signed number.
      print_cell(file, nabor(a, k));
    }
  // The row is checked against the table, which may have fewer rows than there are cells. There is
  // one side per vertex, hence the loop to nvert.
  if (validsides && a <= sidix.I)
    for (int k = 1; k <= nvert; ++k) {
      fputs("Side ", file);
      print_side(file, sidix(a, k));
    }
  if (validlegs && a <= legix.I)
    for (int k = 1; k <= 6; ++k) {
      fputs("Leg ", file);
      print_leg(file, legix(a, k), 0);
    }
}

void CoreMesh::print_cells_of(FILE* file, const LVector& cells) {
  print_cell_header(file);
  for (int i = 1; i <= cells.length; ++i) print_cell(file, cells[i]);
  fflush(file);
}

void CoreMesh::print_nodes_of(FILE* file, const LVector& nodes) {
  print_node_header(file);
  for (int i = 1; i <= nodes.length; ++i) {
    print_node(file, nodes[i]);
    if (nodes[i] < 1 || nodes[i] > nnodes) fputc('\n', file);
  }
}

void CoreMesh::print_sides_of(FILE* file, const LVector& sides) {
  print_side_header(file);
  for (int i = 1; i <= sides.length; ++i) print_side(file, sides[i]);
}

void CoreMesh::print_legs_of(FILE* file, const LVector& legs, int reference_cell) {
  // The same reference cell applies to the whole list; 0 lets each leg choose its own.
  print_leg_header(file);
  for (int i = 1; i <= legs.length; ++i) print_leg(file, legs[i], reference_cell);
}

namespace {
LVector listed(std::initializer_list<int> numbers) {
  LVector v;
  for (int x : numbers) v.push(x);
  return v;
}
}  // namespace

// The temporary list lives until the call returns, so print_cells_of may hold it by reference. The
// three printers below work the same way.
void CoreMesh::print_cell_list(FILE* file, std::initializer_list<int> cells) { print_cells_of(file, listed(cells)); }
void CoreMesh::print_node_list(FILE* file, std::initializer_list<int> nodes) { print_nodes_of(file, listed(nodes)); }
void CoreMesh::print_side_list(FILE* file, std::initializer_list<int> sides) { print_sides_of(file, listed(sides)); }
void CoreMesh::print_leg_list(FILE* file, std::initializer_list<int> legs) { print_legs_of(file, listed(legs), 0); }

void CoreMesh::print_sides_of_row(FILE* file, const LMatrix& table, int row) {
  print_side_header(file);
  // A row outside the table leaves just the header, without an error.
  if (row >= 1 && row <= table.I)
    for (int j = 1; j <= table.J; ++j) print_side(file, table(row, j));
}

void CoreMesh::print_legs_of_row(FILE* file, const LMatrix& table, int row) {
  print_leg_header(file);
  if (row >= 1 && row <= table.I)
    for (int j = 1; j <= table.J; ++j) print_leg(file, table(row, j), row);
}

void CoreMesh::print_neighbourhood(FILE* file, const LVector& cells) {
  LVector cs, ns, ss, ls;
  for (int i = 1; i <= cells.length; ++i) {
    // Signs are dropped here and for the neighbours below, so a cell reached both ways is listed
    // once.
    const int c = cells[i] < 0 ? -cells[i] : cells[i];
    if (c < 1 || c > ncells) continue;
    cs.push_unique_nonzero(c);
    // Neighbours are added only when the neighbour table is valid. They go one layer deep, because
    // the loop runs over the given cells and not over the growing list.
    if (resolved)
      for (int k = 1; k <= nvert; ++k) cs.push_unique_nonzero(std::abs(nabor(c, k)));
  }
  for (int i = 1; i <= cs.length; ++i) {
    const int c = cs[i];
    // A neighbour entry past ncells stays in the list, where print_cell shows it as ILLEGAL, but
    // it must not index the node table.
    if (c > ncells) continue;
    for (int k = 1; k <= nvert; ++k) ns.push_unique_nonzero(nodix(c, k));
    if (validsides && c <= sidix.I)
      for (int k = 1; k <= nvert; ++k) ss.push_unique_nonzero(sidix(c, k));
    if (validlegs && c <= legix.I)
      for (int k = 1; k <= 6; ++k) ls.push_unique_nonzero(legix(c, k));
  }
  print_cells_of(file, cs);
  print_nodes_of(file, ns);
  // Sides and legs are left out, header included, when none were collected; the cell and node
  // tables are printed in any case.
  if (ss.length > 0) print_sides_of(file, ss);
  if (ls.length > 0) print_legs_of(file, ls, 0);
}
