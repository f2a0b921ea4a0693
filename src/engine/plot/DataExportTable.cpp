// The table export: the item's expressions sampled on a regular grid over its plot domain,
// written in the system's table layout (coordinate blocks, then one DATA block per value)
// or, with a FORMAT text, one free-form line per grid point.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/ExportGrid.h"
#include "plot/PlotBase.h"
#include "plot/ReportedFile.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

// Lays a grid of sample points over the export window, finds the mesh cell under each point and
// evaluates the expressions there. Both layouts go through the locate lambda, which works on the
// evaluator's own point, so the finder has to be built and the evaluator bound to the mesh before
// the first lookup, and a point's values have to be taken before the next one. A point that lies
// in no cell contributes 0.0 instead of being skipped.
void DataExport::table_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::table_export");
  PDEData& P = *problem;
  if (!P.mesh || !eval) return;
  CompMesh& M = *P.mesh;
  const int dim = P.dimension;
  const DRect3 box = export_window();
  const int px = plotbase ? plotbase->npointx : 0, py = plotbase ? plotbase->npointy : 0;
  const int pz = plotbase ? plotbase->npointz : 0;
  const int nx = export_points[0] ? export_points[0] : px;
  // A count on the item wins over the plot domain's count, and y and z fall back to nx when
  // neither is given: export_points of 40, 0, 0 without a plotbase gives ny = nz = 40.
  const int ny = export_points[1] ? export_points[1] : py ? py : nx;
  const int nz = export_points[2] ? export_points[2] : pz ? pz : nx;
  const ExportAxis X(nx, box.xmin, box.xmax);
  // A coordinate the problem does not have collapses to one point at 0, so the same three nested
  // loops serve 1D, 2D and 3D.
  const ExportAxis Y(dim >= 2 ? ny : 1, dim >= 2 ? box.ymin : 0, dim >= 2 ? box.ymax : 0);
  const ExportAxis Z(dim >= 3 ? nz : 1, dim >= 3 ? box.zmin : 0, dim >= 3 ? box.zmax : 0);
  M.finder.build_finder(M, nullptr);
  eval->set_mesh(M);

  FILE* f = get_table_file(sequence);
  if (!f) return;
  const ReportedFile reported(*this);
  print_header(f, 0);
  const bool cut = plotbase && plotbase->oncutplane;
  auto locate = [&](double x, double y, double z, double tolerance) {
    const int c = M.finder.find_cell(M, *eval->point, DPoint3{x, y, z}, false, 0, tolerance);
    if (c > 0 && cut) eval->point->set_normal(plotbase->cutplane.N);
    return c;
  };
  if (!has_format) {
    const ExportAxis* axes[3] = {&X, &Y, &Z};
    for (int k = 1; k <= dim; ++k) {
      std::fprintf(f, "\n %s %d\n", coordinate_name(k), axes[k - 1]->count);
      ExportRow row{f};
      for (int i = 1; i <= axes[k - 1]->count; ++i) row.put(axes[k - 1]->at(i));
      row.end();
    }
    if (dim == 3 && plotbase && (plotbase->onsurface || plotbase->oncutplane)) {
      Dialog::warning(nullptr, "Varnoke", surface_table);
      // A partial table would be read back as a whole one by a later run.
      text_output.discard();
      return;
    }
    for (int k = 1; k <= exprs.length; ++k) {
      std::fprintf(f, "\n DATA { %s }\n", k <= expr_names.length() ? expr_names[k].c_str() : "");
      for (int iz = 1; iz <= Z.count; ++iz)
        for (int iy = 1; iy <= Y.count; ++iy) {
          ExportRow row{f};
          for (int ix = 1; ix <= X.count; ++ix) {
            // The lookup must come first, because value_tree picks the expression by the region of
            // the cell just found. Outside the mesh nothing is evaluated, and the 0.0 keeps the
            // row at X.count entries.
            const int c = locate(X.at(ix), Y.at(iy), Z.at(iz), 0.01);
            row.put(c > 0 ? eval->eval_root(value_tree(k, eval->cell->region)) : 0.0);
          }
          row.end();
          std::fputc('\n', f);
          P.tick();
        }
    }
  } else {
    DVector values;
    values.resize(exprs.length, exprs.length);
    for (int iz = 1; iz <= Z.count; ++iz)
      for (int iy = 1; iy <= Y.count; ++iy) {
        for (int ix = 1; ix <= X.count; ++ix) {
          const DPoint3 S{X.at(ix), Y.at(iy), Z.at(iz)};
          const int c = locate(S.x, S.y, S.z, 0.1);
          for (int k = 1; k <= exprs.length; ++k)
            values[k] = c > 0 ? eval->eval_root(value_tree(k, eval->cell->region)) : 0.0;
          // The last argument is 1 only for a point outside the mesh when dropout is set; its
          // values are then the zeros stored above.
          print_point(f, DPoint2{S.x, S.y}, S, values, format, 0, P.current_time, format_position,
                      dropout && c <= 0 ? 1 : 0);
        }
        P.tick();
      }
  }
  close_text_file();
}
