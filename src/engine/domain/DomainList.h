// The domains a layered domain owns (one per extrusion surface and one per layer), numbered
// from 1; the list grows by 32 slots. Each domain comes with its own record lists.
#pragma once

#include <memory>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"

// Points the domain at the five record lists and the lists back at the domain.
inline void wire_records(Domain& d, JointList& joints, EdgeList& edges, FaceList& faces,
                         RegionList& regions, LoopList& loops) {
  d.joints = &joints;
  d.edges = &edges;
  d.faces = &faces;
  d.regions = &regions;
  d.loops = &loops;
  joints.domain = &d;
  edges.joint_list = &joints;
}

class DomainList {
public:
  // A new empty domain of the problem (no name, its own empty record lists), appended; its
  // number.
  int add_domain(PDEData* owner);
  // Keeps the domains and makes room for max(count, capacity) of them.
  void resize(int count, int capacity);
  void release();
  Domain& operator[](int n) const;

  int32_t count = 0;
  int32_t capacity = 0;

private:
  struct Owned {
    Domain domain;
    JointList joints;
    EdgeList edges;
    FaceList faces;
    RegionList regions;
    LoopList loops;
  };
  std::vector<std::unique_ptr<Owned>> slots;  // 0..capacity, slot 0 empty
};
