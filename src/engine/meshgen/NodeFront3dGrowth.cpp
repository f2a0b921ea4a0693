// The growth of one 3D region: link and advance passes until nothing changes, repeated in
// attempts whose limits are relaxed after coercing the stuck front, until the front closes
// or the last attempt leaves holes.
#include <algorithm>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"

namespace {

FILE* thread_log() {
  ThreadRecord* record = find_thread_record(-1);
  return record ? record->log_file : nullptr;
}

void log_time(const char* format, uint32_t started) {
  if (FILE* log = thread_log()) fprintf(log, format, static_cast<int>(GlobalData::clock_ms() - started));
}

}  // namespace

void NodeFront3d::build_border_scales(int r) {
  TRACE_ROUTINE("NodeFront3d::build_border_scales");
  if (bordernodes.length <= 0 || r < 1) return;
  CompMesh& m = *target;
  if (m.borders.length < r) m.borders.Resize(r, r);
  LDVector& border = m.borders[r];
  border.length = 0;
  for (int n = 1; n <= bordernodes.length && n <= m.nnodes; ++n)
    if (bordernodes.test(n)) border.put(n, n <= m.nodescale.length ? m.nodescale[n] : m.default_spacing);
}

void NodeFront3d::build_border_boxes(int r) {
  TRACE_ROUTINE("NodeFront3d::build_border_boxes");
  FrontMesh& f = *front;
  double side = target->build_border_boxes(r);
  DRect3 box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  if (domain && domain->regions && r >= 1 && r <= domain->regions->count && side > 0) {
    const double* b = (*domain->regions)[r].box;
    box = DRect3{b[0], b[1], b[2], b[3], b[4], b[5]};
  } else {
    for (int n = 1; n <= f.nnodes; ++n) box.include(f.pos[n]);
  }
  if (f.nnodes == 0) return;
  // Without a border list there is no box side to take: one box per mesher spacing, or the
  // front's own extent when the mesher has none.
  if (!(side > 0)) {
    const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    side = default_spacing > 0 && default_spacing < extent ? default_spacing : std::max(extent, 1e-300);
  }
  f.build_boxes(box, 2, side);
}

uint8_t NodeFront3d::tunnel_flag() const {
  // Tunnels (facing sheets of the front across a narrow gap) are closed only in volumes
  // built from imported OBJ surfaces, and there only when TUNNELOBJ asks for it.
  return job.obj_mesh_import && job.obj_data ? job.settings.TUNNELOBJ : 0;
}

int NodeFront3d::linkup() {
  TRACE_ROUTINE("NodeFront3d::linkup");
  const uint32_t started = GlobalData::clock_ms();
  FrontMesh& f = *front;
  CompMesh& m = *target;
  static const LDVector no_border;
  const LDVector& border = region >= 1 && region <= m.borders.length ? m.borders[region] : no_border;
  BoxGrid* boxes = region >= 1 && region <= static_cast<int>(m.boxgrids.count) && m.boxgrids[region].nx > 0
                       ? &m.boxgrids[region]
                       : nullptr;
  f.node_resize();
  f.cell_resize();
  for (int c = 1; c <= f.ncells; ++c) {
    f.face_data(c);
    if (c % 256 == 0) m.test_interrupt();
  }
  int total = 0;
  for (;;) {
    uint8_t tunnels = tunnel_flag();
    int n = f.do_tacos(border, boxes, f.featureparams, 1);
    show_progress();
    const uint32_t vertex_started = GlobalData::clock_ms();
    f.node_resize();
    nactive = 0;
    for (int a = 1; a <= f.nnodes; ++a) {
      f.linkable[a] = 0;
      if (!f.node_live(a)) continue;
      f.linkable[a] = 1;
      f.vertex_data(a);
      ++nactive;
    }
    if (job.timing)
      if (FILE* log = thread_log())
        fprintf(log, "BUILD VERTEX DATA NACTIVE=%d OF %d  TIME = %d MS\n", nactive, f.nnodes,
                static_cast<int>(GlobalData::clock_ms() - vertex_started));
    if (nactive > 0) n += do_advances(tunnels);
    if (nactive < f.nnodes / 2) {
      f.front_compress3();
      f.reported.length = 0;
    }
    total += n;
    if (n <= 0) break;
  }
  if (job.timing) log_time("LINKUP3 = %d MS\n", started);
  return total;
}

void NodeFront3d::special_fixes() {
  TRACE_ROUTINE("NodeFront3d::special_fixes");
  LVector2 nodechains, cellchains;
  front->build_chains(nodechains, cellchains);
  nactive = 0;
  for (int a = 1; a <= front->nnodes; ++a) nactive += front->node_live(a) ? 1 : 0;
}

bool NodeFront3d::growfront3(const char* /*title*/, int r, int layer) {
  TRACE_ROUTINE("NodeFront3d::growfront3");
  FrontMesh& f = *front;
  CompMesh& m = *target;
  region = r;
  m.default_spacing = default_spacing;
  f.region = r;
  f.hitlimit = 1.0;
  if (domain && domain->regions && r >= 1 && r <= domain->regions->count)
    featureparams.copy((*domain->regions)[r].spaces);
  f.featureparams.copy(featureparams);
  build_border_scales(r);
  build_border_boxes(r);
  attempts = 0;
  bool holes = false;
  if (f.nnodes > 0) {
    f.excluderange = job.EXCLUDERANGE;
    if (job.settings.SHEETLINKS) f.sheet_links();
    for (;;) {
      ++attempts;
      linkup();
      if (nactive > 0 && f.chopup() > 0) linkup();
      if (nactive == 0) break;
      coerce_mesh();
      linkup();
      f.hitlimit *= 0.5;
      f.excluderange -= 0.1;
      if (nactive == 0) break;
      if (f.excluderange > 0.11) continue;
      special_fixes();
      if (nactive > 0) {
        int base = r;
        if (domain && domain->regions && r >= 1 && r <= domain->regions->count)
          base = (*domain->regions)[r].base_region;
        char text[200];
        snprintf(text, sizeof text, holes_text, layer, base);
        if (FILE* log = thread_log()) f.print_mesh(log, text, 0);
        // The region keeps its holes; the report does not stop an unattended run.
        job.pause_quit(text, 1);
        holes = true;
      }
      break;
    }
    job.tick();
  }
  m.merge_check();
  f.boxgrid.clear();
  return !holes && job.stop_code.load() == 0;
}
