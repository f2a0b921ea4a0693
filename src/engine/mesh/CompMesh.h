// The computational mesh: the core mesh with the per-joint and per-edge node lists that tie
// boundary nodes to the domain's joints and edges, and the boundary node layout of an edge.
#pragma once

#include "mesh/CoreMesh.h"
#include "vector/LVector2.h"

class Evaluator;

class CompMesh : public CoreMesh {
public:
  explicit CompMesh(PDEData* problem) : CoreMesh(problem) {
    meshkind = 1;
    keepscale = 1;  // boundary layout and front spacing read `nodescale`
  }
  void pause_quit(const char* message, int code) override;

  // Places the boundary nodes of one live edge from the domain's sampling of it: every
  // interval holds the same share of the edge length divided by the local spacing (stretched
  // by the surface slope). Expects the joint nodes in `jnodelist` and an empty `enodelist`
  // entry; fills the entry from the start joint's node to the end joint's node.
  void edge_layout(int edge, Evaluator* evaluator);

  LVector2 jnodelist;  // per joint: its mesh nodes, the first the joint's own
  LVector2 enodelist;  // per edge: its nodes in order from start joint to end joint

  static constexpr const char* no_region = "No Region Attached to Edge";
  static constexpr const char* bad_spacing = "Bad Mesh Spacing on Edge %d";
  static constexpr const char* too_many_edge_nodes = "Too Many Nodes on Edge %d";
  static constexpr const char* no_joint_node = "Joint Without Mesh Node on Edge %d";
  static constexpr const char* no_domain_edges = "Mesh Has No Domain Edges";
};
