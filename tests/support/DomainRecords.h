// Test helper: the boundary record lists of a domain (joints, edges, faces, regions, loops)
// wired to one Domain, as the mesh tests that need domain lookups use them.
#pragma once

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"

struct DomainRecords {
  Domain domain;
  JointList joints;
  EdgeList edges;
  FaceList faces;
  RegionList regions;
  LoopList loops;
  DomainRecords() {
    domain.joints = &joints;
    domain.edges = &edges;
    domain.faces = &faces;
    domain.regions = &regions;
    domain.loops = &loops;
    joints.domain = &domain;
    edges.joint_list = &joints;
  }
  DomainRecords(const DomainRecords&) = delete;
  DomainRecords& operator=(const DomainRecords&) = delete;
};
