// Test helper: a problem of one field variable u on two regions side by side for the
// boundary-condition analysis: edge 1 (joints 1-2) is shared by both regions, edge 2 (joints
// 2-3) borders region 1 only; conditions are put on edges through BC sets of their own.
#pragma once

#include "domain/BCTable.h"
#include "support/AnalysisProblem.h"
#include "support/DomainRecords.h"

struct BoundaryProblem {
  AnalysisProblem a{{"u"}};
  DomainRecords d;
  BoundaryProblem() {
    d.regions.add_region(includereg, 0, 0);
    d.regions.add_region(includereg, 0, 0);
    for (int j = 0; j < 3; ++j) d.joints.add();
    d.joints[1].regions.push(1);
    d.joints[1].regions.push(2);
    d.joints[2].regions.push(2);
    d.joints[2].regions.push(1);
    d.joints[3].regions.push(1);
    for (int e = 0; e < 2; ++e) d.edges.add();
    d.edges[1].start = 1;
    d.edges[1].end = 2;
    d.edges[1].regions.push(1);
    d.edges[1].regions.push(2);
    d.edges[2].start = 2;
    d.edges[2].end = 3;
    d.edges[2].regions.push(1);
    a.problem.domain = &d.domain;
    a.problem.region_count = 2;
  }
  // A condition of the kind for variable v on the edge (its value taken over); returns its
  // entry number.
  int condition(int edge, int kind, Tree* value, int v = 1) {
    BCTable& t = a.formulas.bcs;
    const int k = t.find_or_add_entry(value, kind, v, 0);
    NVector set;
    for (int i = 1; i < v; ++i) set.push(0);
    set.push(static_cast<uint16_t>(k));
    d.edges[edge].bcset = t.find_set(set);
    return k;
  }
};
