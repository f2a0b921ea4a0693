// The review picture of one sheet or layer domain of a layered build: the caption names the
// sheet or layer, the picture is the domain's own, and the pause lets the user look at it.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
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
