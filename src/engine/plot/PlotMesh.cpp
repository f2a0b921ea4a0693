// The plot mesh's construction and its services on the core mesh.
#include "plot/PlotMesh.h"

#include "base/TraceGuard.h"
#include "problem/PDEData.h"

PlotMesh::PlotMesh(PDEData* owner, int d, Domain* source_domain) : CoreMesh(owner) {
  TRACE_ROUTINE("PlotMesh::PlotMesh");
  linemark.name = "linemark";
  kmap.name = "kmap";
  rmap.name = "rmap";
  domain = source_domain;
  dokmap = false;
  set_dim_order(d, 1, 1);
  meshkind = 2;
}

PlotMesh::~PlotMesh() {
  rmap.release();
  kmap.release();
  linemark.release();
}

void PlotMesh::pause_quit(const char* message, int code) {
  if (problem) problem->pause_quit(message, code);
}
