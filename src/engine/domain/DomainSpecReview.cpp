// The pictures of a layered build: the review picture of one sheet or layer domain (the caption
// names the sheet or layer, the pause lets the user look at it), the report of two surfaces
// that cross, and the status view of the sheets with a marked point.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "draw/Viewpoint.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "problem/PDEData.h"

void DomainSpec::show_dbdomain(const Domain& D, const char* title, int n, const char* name, bool pause) {
  TRACE_ROUTINE("DomainSpec::show_dbdomain");
  char caption[300];
  if (name && name[0])
    snprintf(caption, sizeof caption, "%s %d '%s' Domain", title ? title : "", n, name);
  else
    snprintf(caption, sizeof caption, "%s %d Domain", title ? title : "", n);
  D.review_picture(0, caption, true, true);
  if (pause && D.problem) D.problem->pause_quit(caption, 0);
}

void DomainSpec::cross_layers(int k, const DPoint2& p, const char* what, const char* advice) const {
  TRACE_ROUTINE("DomainSpec::cross_layers");
  char text[600];
  int n = snprintf(text, sizeof text, crossing_report, k, k + 1, what ? what : "", p.x, p.y);
  if (advice && n >= 0 && n < static_cast<int>(sizeof text))
    snprintf(text + n, sizeof text - n, "%s\n", advice);
  if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
    fputs(text, r->log_file);
    fflush(r->log_file);
  }
  const Domain* layer = k >= 1 && k <= layerdomains.count ? &layerdomains[k] : nullptr;
  if (layer) layer->show_marker({p.x, p.y, 0}, "X", text);
}

void DomainSpec::show_sheets(PDEData& job, const DPoint3& p) {
  TRACE_ROUTINE("DomainSpec::show_sheets");
  if (!job.status_viewpoint) job.status_viewpoint.reset(new Viewpoint);
  Viewpoint& view = *job.status_viewpoint;
  if (job.default_viewpoint)
    view = *job.default_viewpoint;
  else
    view.init();
  const Domain* domain = job.mesh && job.mesh->domain ? job.mesh->domain : job.domain;
  if (domain) view.eye_from_angles(domain->tolerances.bounds, true);
  DoPlot::show_status_view(job, domain, sheets_caption, 0, 0, &p);
}
