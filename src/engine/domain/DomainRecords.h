// The boundary record lists of one domain (joints, edges, faces, regions, loops) owned
// together and wired to their Domain, so that whoever makes a domain for a parse or a test
// holds one object and the domain's list pointers stay valid while it lives.
#pragma once

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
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
  DomainSpec spec;  // the layered tables the BOUNDARIES section fills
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
