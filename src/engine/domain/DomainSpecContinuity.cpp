// The preparation of a layered domain's sheet and layer domains in the order the 3D build
// needs them, and the check that the region functions of every sheet agree at its joints.
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

void DomainSpec::prepare_sheets(Modifier& m, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::prepare_sheets");
  // The ALIGN_MESH selector, read once the script is parsed: the surface step fills the
  // aligned-region lists from it and the edge matching reports every unmatched edge.
  if (problem) align_mesh = problem->settings.align_mesh;
  get_periodic_transforms(3, &evaluator);
  sheet_funs(m);
  const int S = sheetdomains.count;
  for (int s = 1; s <= S; ++s) domain_inclusions(s, evaluator);
  for (int s = 1; s < S; ++s) mix_domains(s);
  for (int s = S - 1; s >= 1; --s) mix_domains(s);
  for (int s = 1; s <= S; ++s) domain_copy(sheetdomains[s], 0, s);
  for (int k = 1; k <= layerdomains.count; ++k) domain_copy(layerdomains[k], k, 0);
}

void DomainSpec::joint_regions(const Domain& sheet, int j, LVector& out) {
  out.resize(0, -1);
  for (int r = 1; r <= sheet.regions->count; ++r) {
    const Region& region = (*sheet.regions)[r];
    bool meets = false;
    for (int k = 1; k <= region.loops.length && !meets; ++k) {
      const int l = region.loops[k];
      if (l < 1 || l > sheet.loops->count) continue;
      const Loop& loop = (*sheet.loops)[l];
      for (int n = 1; n <= loop.edges.length && !meets; ++n) {
        const Edge& e = (*sheet.edges)[std::abs(loop.edges[n])];
        meets = e.start == j || e.end == j;
      }
    }
    if (meets) out.push(r);
  }
}

int DomainSpec::sheet_continuity(Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::sheet_continuity");
  const Bounds& b = tolerances.bounds;
  const double threshold = 0.001 * (b.zmax - b.zmin);
  LVector meeting;
  for (int s = 1; s <= sheetdomains.count; ++s) {
    const Domain& sheet = sheetdomains[s];
    const std::vector<int32_t>* merged =
        s >= 2 && s - 1 < static_cast<int>(layermerge.size()) ? &layermerge[static_cast<size_t>(s - 1)] : nullptr;
    for (int j = 1; j <= sheet.joints->count; ++j) {
      const Joint& joint = (*sheet.joints)[j];
      if (!joint.alive) continue;
      joint_regions(sheet, j, meeting);
      // A joint of a region merged with the surface below carries that surface's height by
      // design: the surfaces meet there, they need not agree.
      bool on_merge = false;
      for (int k = 1; k <= meeting.length && merged; ++k)
        for (int32_t r : *merged) on_merge = on_merge || (*sheet.regions)[meeting[k]].base_region == r;
      if (on_merge) continue;
      const DPoint3& p = joint.position;
      for (int k = 1; k <= meeting.length; ++k) {
        const int r = meeting[k];
        if (r > sheet.sheetreg.length || !sheet.sheetreg[r]) continue;
        evaluator.place_point({p.x, p.y, 0});
        const double height = -evaluator.eval(sheet.sheetreg[r]);
        if (std::fabs(height - p.z) > threshold) discontinuous(s, p, height);
      }
    }
  }
  return 0;
}

void DomainSpec::discontinuous(int s, const DPoint3& p, double z) const {
  TRACE_ROUTINE("DomainSpec::discontinuous");
  char text[400];
  snprintf(text, sizeof text, discontinuity_report, s, p.x, p.y, p.z, z, std::fabs(z - p.z));
  if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
    fputs(text, r->log_file);
    if (r->trace) trace_chain_print(r->trace, r->log_file, 10);
    fflush(r->log_file);
  }
  // Nobody answers a pause in quiet and batch runs: there the report stops the run at the
  // surface's statement.
  if (!problem || problem->quiet || problem->batch) {
    if (s >= 1 && s <= sheetlocs.length()) Parse_Error(sheetlocs[s], text);
    Parse_Error(text);
  }
  show_sheets(*problem, p);
  problem->pause_quit(text, 0);
}
