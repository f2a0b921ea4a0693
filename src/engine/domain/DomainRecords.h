// The boundary record lists of one domain (joints, edges, faces, regions, loops) owned
// together and wired to their Domain, so that whoever makes a domain for a parse or a test
// holds one object and the domain's list pointers stay valid while it lives. A 1D or 2D
// parse fills `domain`; a 3D parse fills `spec`, the layered domain (use_layered wires the
// lists to it). The spec's tables serve every dimension.
#pragma once

#include "domain/Domain.h"
#include "domain/DomainList.h"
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
  DomainSpec spec;  // the layered domain and the tables the BOUNDARIES section fills
  DomainRecords() { wire_records(domain, joints, edges, faces, regions, loops); }
  // The record lists belong to the layered domain from now on; it is returned.
  DomainSpec& use_layered() {
    domain.joints = nullptr;
    domain.edges = nullptr;
    domain.faces = nullptr;
    domain.regions = nullptr;
    domain.loops = nullptr;
    wire_records(spec, joints, edges, faces, regions, loops);
    return spec;
  }
  // The domain the lists belong to.
  Domain& active() { return joints.domain == &spec ? static_cast<Domain&>(spec) : domain; }
  DomainRecords(const DomainRecords&) = delete;
  DomainRecords& operator=(const DomainRecords&) = delete;
};
