// The one entry that gives a plot base of a 2D or 3D problem its current plot mesh: the plot
// window, the builder by dimension and plot domain, the deformed grid and the labels. A fatal
// signal inside a build is reported and ends the run.
#include <cmath>
#include <cstdio>

#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"

namespace {

// The x-y diagonal of a box.
double diagonal(double xmin, double ymin, double xmax, double ymax) {
  return std::hypot(xmax - xmin, ymax - ymin);
}

// The domain's bounding box; the mesh's own extent without a domain.
DRect3 domain_box(const CoreMesh& mesh) {
  DRect3 box;
  if (mesh.domain) {
    const Bounds& b = mesh.domain->tolerances.bounds;
    box.xmin = b.xmin, box.ymin = b.ymin, box.zmin = b.zmin;
    box.xmax = b.xmax, box.ymax = b.ymax, box.zmax = b.zmax;
    return box;
  }
  box.clear();
  for (int n = 1; n <= mesh.nnodes; ++n) {
    const DPoint3& p = mesh.pos[n];
    box.xmin = std::min(box.xmin, p.x), box.xmax = std::max(box.xmax, p.x);
    box.ymin = std::min(box.ymin, p.y), box.ymax = std::max(box.ymax, p.y);
    box.zmin = std::min(box.zmin, p.z), box.zmax = std::max(box.zmax, p.z);
  }
  return box;
}

// The computational mesh's own extent.
DRect3 mesh_box(CoreMesh& mesh) {
  mesh.bounding_box();
  DRect3 box;
  box.xmin = mesh.bbox_lo.x, box.ymin = mesh.bbox_lo.y, box.zmin = mesh.bbox_lo.z;
  box.xmax = mesh.bbox_hi.x, box.ymax = mesh.bbox_hi.y, box.zmax = mesh.bbox_hi.z;
  return box;
}

// Steps 4 to 10 of a build; the result is whether the plot mesh has nodes.
bool build(PlotBase& base, CoreMesh& mesh, Evaluator* eval) {
  base.refmesh = &mesh;
  base.pdelink = mesh.problem;
  if (base.oncutplane) base.infer_cutplane(eval);
  if (base.framed) {
    base.zoombox = base.framebox;
    const DRect3 d = domain_box(mesh);
    const DRect3& f = base.framebox;
    base.framesmall = diagonal(f.xmin, f.ymin, f.xmax, f.ymax) < diagonal(d.xmin, d.ymin, d.xmax, d.ymax);
  } else if (base.fullgrid) {
    base.zoombox = domain_box(mesh);
  } else if (base.zoomed && !base.zoomfit) {
    base.get_zoombox(eval);
  } else if (base.oncutplane) {
    base.project_box(mesh_box(mesh));
  }
  base.fitbox.clear();
  const DRect3& z = base.zoombox;
  const double wx = 0.05 * (z.xmax - z.xmin), wy = 0.05 * (z.ymax - z.ymin);
  base.keepbox = DRect2{z.xmin - wx, z.ymin - wy, z.xmax + wx, z.ymax + wy};
  switch (mesh.dim) {
    case 2:
      base.pmesh_from_cmesh(mesh, eval);
      if (base.gonxtree) base.deform_plot_mesh(mesh, eval);
      break;
    case 3:
      if (base.oncutplane)
        base.pmesh_from_cut(mesh, eval);
      else if (base.onsurface < 1)
        Exec_Error(plot_texts::no_surface);
      else
        base.pmesh_from_surface(mesh, eval);
      if (base.gonxtree) base.deform_plot_mesh(mesh, eval);
      break;
    case 1: Parse_Error(base.plotwhere, plot_texts::not_in_1d);
    default: break;
  }
  bool result = false;
  if (!base.pmesh || base.pmesh->nnodes < 1) {
    base.pvalid = 0;
  } else {
    base.pvalid = 1;
    PDEData* p = base.pdelink;
    if (p && p->metric && p->metric->family == Metric::Cylindrical) base.off_axis2(p->metric->kind);
    base.fix_labels();
    const PlotMesh& m = *base.pmesh;
    for (int n = 1; n <= m.nnodes; ++n) base.fitbox.include(DPoint2{m.pos[n].x, m.pos[n].y});
    if (base.vectors) base.vector_plot_mesh(eval);
    result = true;
  }
  // The console program shows no gauge.
  if (base.pdelink && !base.pdelink->console) base.pdelink->progress.increment();
  return result;
}

}  // namespace

bool PlotBase::validate_plotmesh(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::validate_plotmesh");
  if (pvalid || matrixgrid) return true;
  delete pmesh;
  pmesh = nullptr;
  bool result = false, failed = false;
  RTException error;
  try {
    // The body catches its own errors, so whatever leaves the guarded region is a signal.
    platform::guarded(plot_texts::validate_name, [&] {
      try {
        result = build(*this, mesh, eval);
      } catch (const RTException& e) {
        error = e;
        failed = true;
      }
    });
  } catch (const RTException& e) {
    // The heap and the abandoned frames cannot be trusted after a fatal signal: the report
    // is kept and the run ends instead of plotting on.
    pvalid = 0;
    throw RTException(e.message() ? e.message() : plot_texts::validate_name, stop_now);
  }
  if (failed) {
    const char* message = error.message() ? error.message() : "";
    ThreadRecord* r = find_thread_record(-1);
    if (r && r->log_file) {
      fprintf(r->log_file, plot_texts::validate_catches, message);
      fflush(r->log_file);
    }
    log_line(plot_texts::validate_catches, message);
    pvalid = 0;
    throw error;
  }
  return result;
}

void PlotBase::fix_labels() {
  if (fromto || pathedges.length > 0) return;
  PDEData* p = pdelink;
  auto name = [&](int code) -> const char* {
    if (p && code <= p->coordinate_names.length()) return p->coordinate_names[code].c_str();
    static const char* fixed[] = {"", "X", "Y", "Z"};
    return fixed[code];
  };
  const bool cut = oncutplane && refmesh && refmesh->dim != 2;
  if (!cut) {
    axlabel.assign_text(name(1));
    aylabel.assign_text(name(2));
    return;
  }
  // A sum of terms over the three coordinates: "c*name", the bare name for a unit
  // coefficient, nothing for a zero one.
  auto row = [&](BString& label, const double* c) {
    label.assign_text("");
    char number[32];
    bool first = true;
    for (int k = 1; k <= 3; ++k) {
      if (std::fabs(c[k]) <= 1e-5) continue;
      if (!first) label.append_text("+");
      first = false;
      if (std::fabs(c[k] - 1) > 1e-5) {
        std::snprintf(number, sizeof number, "%.8g", c[k]);  // 8 significant digits, trimmed
        label.append_text(number);
        label.append_text("*");
      }
      label.append_text(name(k));
    }
  };
  row(axlabel, &pmatrix[0]);
  row(aylabel, &pmatrix[3]);
}

