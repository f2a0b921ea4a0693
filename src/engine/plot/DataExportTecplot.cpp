// The TecPlot and AcuMesh export: the mesh split into straight cells with the item's values
// at every node, in TecPlot's finite-element point format, one zone per material with its own
// node numbering; frames of a merged series are appended as further zones.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "base/OutputFile.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/PlotMesh.h"
#include "plot/ReportedFile.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"
#include "symbolic/Metric.h"

namespace {

// The zone title: "MATERIAL m", or the name of the last named region among the zone's cells
// ("region/layer" in 3D when its layer is named), at most 120 characters.
std::string zone_title(const Domain* domain, const std::vector<int>& regions, int m, int dim) {
  std::string title = "MATERIAL " + std::to_string(m);
  if (!domain || !domain->regions) return title;
  const RegionList& list = *domain->regions;
  for (int r : regions) {
    if (r < 1 || r > list.count) continue;
    const Region& region = list[r];
    const int base = region.base_region > 0 ? region.base_region : r;
    if (base > domain->regionnames.length() || domain->regionnames[base].length() == 0) continue;
    title = domain->regionnames[base].c_str();
    const int layer = region.layer;
    if (dim == 3 && layer >= 1 && layer <= domain->layernames.length() && domain->layernames[layer].length() > 0)
      title = title + "/" + domain->layernames[layer].c_str();
  }
  if (title.size() > 120) title.resize(120);
  return title;
}

// The AcuMesh surface number of face k of a tetrahedron: the layer of the domain face its
// boundary id names when that is a surface face, else 0.
int surface_tag(const PlotMesh& mesh, const Domain* domain, int cell, int k) {
  const int id = mesh.side_bdid(cell, k);
  if (id < 1 || !domain || !domain->faces || id > domain->faces->count) return 0;
  const Face& face = (*domain->faces)[id];
  return face.kind == 1 ? face.layer : 0;
}

// Which coordinate of an evaluation point is the radius of a 2D axisymmetric geometry:
// XCYLINDER (kind 5) the second, YCYLINDER (kind 6) the first; 0 in any other geometry.
int radius_coordinate(const Metric* metric) {
  if (!metric || metric->family != Metric::Cylindrical || metric->dimension != 2) return 0;
  return metric->kind == 5 ? 2 : metric->kind == 6 ? 1 : 0;
}

}  // namespace

void DataExport::tecp_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::tecp_export");
  PDEData& P = *problem;
  if (!P.mesh || !eval) return;
  const int64_t start = global_data().clock_ms();
  const char* extension = acumesh ? ".acu" : ".tec";
  const char* label = acumesh ? "AcuMesh" : "TecPlot";
  const std::unique_ptr<PlotMesh> copy = linear_copy();
  const PlotMesh& mesh = *copy;
  log_timing("Timing: TecPlot Linearize ms=%d\n", start);
  export_window();
  print_file_name(extension, merge, 2, sequence);
  const bool append = sequence > 1 && merge;
  OutputFile out;
  if (!out.open(file_name.c_str(), append ? OutputFile::append : OutputFile::replace)) {
    char message[64];
    std::snprintf(message, sizeof message, cant_open_tecplot, label);
    report_failure(message);
    return;
  }
  const ReportedFile reported(*this);
  FILE* f = out.stream();
  const int dim = mesh.dim;
  const int n = exprs.length;
  if (!append) {
    std::fprintf(f, "TITLE=\"%s : ", P.title.c_str());
    for (int k = 1; k <= expr_names.length(); ++k) std::fprintf(f, "%s%s", k > 1 ? ", " : "", expr_names[k].c_str());
    std::fprintf(f, "\"\nVARIABLES=\"%s\"", coordinate_name(1));
    for (int k = 2; k <= dim; ++k) std::fprintf(f, ",\"%s\"", coordinate_name(k));
    for (int k = 1; k <= n; ++k) std::fprintf(f, ",\"%s\"", k <= expr_names.length() ? expr_names[k].c_str() : "");
    fputc_unlocked('\n', f);
  }
  static const char* const shapes[4] = {"", "LINESEG", "TRIANGLE", "TETRAHEDRON"};
  const char* shape = dim >= 1 && dim <= 3 ? shapes[dim] : "";
  const bool tags = acumesh && dim == 3 && P.settings.SURFTAGS;
  eval->set_mesh(*P.mesh);
  eval->cell->cell = 0;
  // Axisymmetric values are taken no closer to the axis than the smallest radius (a node on
  // the axis, or just across it by rounding, is evaluated there).
  const int radius = radius_coordinate(P.metric);
  const double smallest_radius = radius ? P.metric->smallest_radius : 0;
  std::vector<int> newnode(static_cast<size_t>(mesh.nnodes) + 1);
  std::vector<int> regions;
  const int materials = material_count();
  for (int m = 1; m <= materials; ++m) {
    std::fill(newnode.begin(), newnode.end(), 0);
    regions.clear();
    int nodes = 0, cells = 0;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      const int mat = mesh.cellmat[c];
      if (mat == 0) Exec_Error(zero_material);
      if (mat != m) continue;
      ++cells;
      if (std::find(regions.begin(), regions.end(), mesh.cellreg[c]) == regions.end()) regions.push_back(mesh.cellreg[c]);
      for (int v = 1; v <= dim + 1; ++v) {
        int& number = newnode[static_cast<size_t>(mesh.nodix(c, v))];
        if (!number) number = ++nodes;
      }
    }
    if (nodes == 0) continue;
    std::fprintf(f, "ZONE N=%d E=%d ET=%s F=FEPOINT T=\"%s", nodes, cells, shape,
                 zone_title(P.domain, regions, m, dim).c_str());
    if (P.time_dependent) {
      fputs_unlocked(" TIME=", f);
      put_g(f, P.current_time);
    }
    fputs_unlocked("\"\n", f);
    if (P.time_dependent) {
      fputs_unlocked("SOLUTIONTIME=", f);
      put_g(f, P.current_time);
      std::fprintf(f, " STRANDID=%d\n", m);
    }
    // Node lines in the order of first use, each node's values taken in that first cell.
    std::fill(newnode.begin(), newnode.end(), 0);
    int next = 0;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c) || mesh.cellmat[c] != m) continue;
      for (int v = 1; v <= dim + 1; ++v) {
        const int node = mesh.nodix(c, v);
        int& number = newnode[static_cast<size_t>(node)];
        if (number) continue;
        number = ++next;
        const DPoint3& p = mesh.pos[node];
        const double coords[3] = {p.x, p.y, p.z};
        for (int k = 0; k < dim; ++k) {
          put_g(f, coords[k]);
          fputc_unlocked(' ', f);
        }
        DPoint3 at = mesh.refpos[node];
        double& r = radius == 1 ? at.x : at.y;
        if (radius) r = std::max(r, smallest_radius);
        for (int k = 1; k <= n; ++k) {
          put_g(f, node_value(eval, mesh, c, node, k, nullptr, &at));
          fputc_unlocked(' ', f);
        }
        fputc_unlocked('\n', f);
      }
    }
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c) || mesh.cellmat[c] != m) continue;
      for (int v = 1; v <= dim + 1; ++v) put_int(f, newnode[static_cast<size_t>(mesh.nodix(c, v))]);
      if (tags) {
        fputs_unlocked(" : ", f);
        for (int k = 1; k <= 4; ++k) put_int(f, surface_tag(mesh, P.domain, c, k));
      }
      fputc_unlocked('\n', f);
    }
    P.tick();
  }
  finish_output(out);
  log_timing("Timing: TecPlot time ms=%d\n", start);
}
