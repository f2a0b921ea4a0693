// Debug dumps of a plot base: every field in order, and the computational cells and nodes the
// plot has marked.
#include <cstdio>

#include "base/ThreadTable.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"

void PlotBase::print(FILE* file, const char* title) const {
  // The format %p expects a void pointer; this conversion provides one without casting away const.
  const void* self = this;
  fprintf(file, "%p %s\n", self, title ? title : "");
  fprintf(file,
          "pbasenum=%d npointx=%d ,npointy=%d ,npointz=%d ,onloop=%d ,onsurface=%d ,numgroup=%d\n",
          pbasenum, npointx, npointy, npointz, onloop, onsurface, numgroup);
  OnRegion.print_labelled(file, "OnRegion", 7, 10);
  OnLayer.print_labelled(file, "OnLayer", 7, 10);
  // Each %d relies on a field that is an int or promotes to one. A field given a wider type needs
  // its format changed too.
  fprintf(file,
          "pvalid=%d oncutplane=%d zoomed=%d zoomfit=%d framed=%d fromto=%d vectors=%d "
          "splittable=%d fullgrid=%d\n",
          pvalid, oncutplane, zoomed, zoomfit, framed, fromto, vectors, splittable, fullgrid);
  fprintf(file, "closed=%d byregion=%d arraygrid=%d matrixgrid=%d rightnormal=%d\n", closed,
          byregion, arraygrid, matrixgrid, rightnormal);
  fprintf(file, "normaltag=%d axistag=%d\n", normaltag, axistag);
  fprintf(file, "cbasis=%d pbasis=%d\n", cbasis, pbasis);
  fprintf(file, "zxtree=%p zytree=%p zztree=%p zdxtree=%p zdytree=%p zdztree=%p\n",
          static_cast<void*>(zxtree), static_cast<void*>(zytree), static_cast<void*>(zztree),
          static_cast<void*>(zdxtree), static_cast<void*>(zdytree), static_cast<void*>(zdztree));
  zoombox.print(file, "zoombox", "\n");
  framebox.print(file, "framebox", "\n");
  keepbox.print(file, "keepbox", "\n");
  fitbox.print(file, "fitbox", "\n");
  plotbox.print(file, "plotbox", "\n");
  cfdelta.print(file, "cfdelta", "\n", 12, 3);
  fprintf(file, "vxspace=%g vyspace=%g\n", vxspace, vyspace);
  fprintf(file, "filename=%s\n", filename.c_str());
  fprintf(file, "axlabel=%s\n", axlabel.c_str());
  fprintf(file, "aylabel=%s\n", aylabel.c_str());
  // The mesh builders delete and replace pmesh, so its address may differ between two dumps of the
  // same base.
  fprintf(file, "pdelink=%p refmesh=%p pmesh=%p\n", static_cast<void*>(pdelink),
          static_cast<void*>(refmesh), static_cast<void*>(pmesh));
  surfweight.print_labelled(file, "surfweight", 10, 10);
  cutplane.print(file, "cutplane");
  fprintf(file, "cutplanetree=%p xtree=%p ytree=%p gonxtree=%p gonytree=%p gonztree=%p\n",
          static_cast<void*>(cutplanetree), static_cast<void*>(xtree), static_cast<void*>(ytree),
          static_cast<void*>(gonxtree), static_cast<void*>(gonytree),
          static_cast<void*>(gonztree));
  fprintf(file, "cutplanenormal=%p\n", static_cast<void*>(cutplanenormal));
  // The plane equations use elements 1 to 3 as the normal and 4 as the offset; element 0 takes no
  // part in them.
  for (int i = 0; i <= 4; ++i)
    fprintf(file, "pcoef[%d]=%g    qcoef[%d]=%g\n", i, pcoef[i], i, qcoef[i]);
  // In pmatrix, elements 1 to 3 give the first plot coordinate and 4 to 6 the second. In bmatrix
  // each successive pair gives x, y and z.
  for (int i = 0; i <= 6; ++i)
    fprintf(file, "pmatrix[%d]=%g    bmatrix[i][%d]=%g\n", i, pmatrix[i], i, bmatrix[i]);
  // Elements 1 to 4 of ccorners are the cells include_box found under the window's corners,
  // counterclockwise from (xmin, ymin); 0 means no cell was found there.
  for (int i = 0; i <= 4; ++i)
    fprintf(file, "ccorners[%d]=%d    pcorners[%d]=%d\n", i, ccorners[i], i, pcorners[i]);
  fprintf(file, "eleng=%g    emin=%g    emax=%g    edist=%g\n", eleng, emin, emax, edist);
  epoint1.print(file, "epoint1", "\n", 12, 3);
  epoint2.print(file, "epoint2", "\n", 12, 3);
  edir.print(file, "edir", "\n", 12, 3);
  meshbox.print(file, "meshbox", "\n");
  fprintf(file, "fromtree=%p   totree=%p\n", static_cast<void*>(fromtree),
          static_cast<void*>(totree));
  // Both lists are emptied and refilled by map_3dsurface_cells.
  plotfaces.print_labelled(file, "plotfaces", 7, 10);
  plotregions.print_labelled(file, "plotregions", 7, 10);
}

namespace {
// "%d MARKED <what>\n", then the marked numbers 1..n, ten to a line and a line end at the end.
void print_marks(FILE* file, const BitVector& marks, int n, const char* what) {
  // The count covers the whole set while the loop lists 1..n, so the two agree only if no bit
  // beyond n is set.
  fprintf(file, "%d MARKED %s\n", marks.count(), what);
  int written = 0;
  for (int i = 1; i <= n; ++i) {
    if (!marks.test(i)) continue;
    fprintf(file, " %d", i);
    if (++written % 10 == 0) fputc('\n', file);
  }
  // With 23 marks this ends the short third line; with 20, or with none, it adds an empty line.
  fputc('\n', file);
}
}  // namespace

// Writes nothing without a log file or a mesh. The mesh must be the one the marks were made for,
// as its counts bound the lists.
void PlotBase::print_plot_map(const CoreMesh* mesh) const {
  FILE* log = find_thread_record(-1)->log_file;
  if (!log || !mesh) return;
  print_marks(log, cellmark, mesh->ncells, "CELLS");
  print_marks(log, nodemark, mesh->nnodes, "NODES");
}
