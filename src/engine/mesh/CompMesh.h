// The computational mesh: the core mesh with the lists that tie mesh nodes, sides and legs to
// the domain's joints, edges and faces, and the placement of the boundary nodes of the edges.
#pragma once

#include <cstdio>
#include <functional>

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

  // ---- Boundary node layout of one live edge.
  // Ordinary placement from the domain's sampling of the edge: every interval holds the same
  // share of the edge length divided by the local spacing (stretched by the surface slope).
  // Expects the joint nodes in `jnodelist` and an empty `enodelist` entry; fills the entry
  // from the start joint's node to the end joint's node.
  void edge_layout(int edge, Evaluator* evaluator);
  // Placement on a data-table surface: nodes where the edge crosses the table's grid lines,
  // one node where it passes through a grid vertex.
  void edge_table(int edge);

  // ---- The domain lists.
  // One node per live joint, in `jnodelist` and the domain's free joint-node list.
  void assign_joint_nodes();
  void build_jnodelist();
  void build_enodelist();
  // The chain of nodes along edge e from a node of its start joint to one of its end joint.
  void one_enodelist(int edge);
  // Entry `edge` only, or every entry when it is 0.
  void build_esidelist(int edge);
  void build_fnodelist();
  void build_fsidelist();
  void build_fleglist();
  // Lays out every live edge (surface: the 1-based surface of a layered domain, 0 otherwise).
  void grid_edges(int surface, Evaluator* evaluator);
  // Takes the nodes of `edge` from edge `source_edge` of another surface's mesh.
  void copy_enodelist(int edge, const CompMesh& source, int source_edge, Evaluator* evaluator);
  // Sorts one edge's node list from its start joint; the second form does every edge.
  void order_bnodes(int edge, LVector& nodes);
  void order_bnodes(LVector2& lists);
  // A 1D mesh of segments along the edge node lists.
  void oned_cells();
  // Projects the Edge nodes numbered above `first` onto their edge and surface.
  void fix_boundaries(int first, Evaluator* evaluator);
  void print_edgenodes(FILE* file, int edge, const char* title);
  // The image edges of periodic maps take their nodes from their source edges.
  void copy_periodics() {}

  LVector2 jnodelist;  // per joint: its mesh nodes, the first the joint's own
  LVector2 enodelist;  // per edge: its nodes in order from start joint to end joint
  LVector2 esidelist;  // per edge: the sides between consecutive nodes of `enodelist`
  LVector2 fnodelist;  // per face: the nodes of its bounding edges, then its face nodes
  LVector2 fsidelist;  // per face: its sides of kind Face
  LVector2 fleglist;   // per face: its legs, those of its bounding edges included
  LVector2 borderedges;  // per region: the domain edges of its border, as the 2D mesher found them
  int lastpercent = 0;  // the meshing progress last reported, in whole percent of `meshtarget`
  // The mesh of a surface of a layered domain by number (null when there is none).
  std::function<const CompMesh*(int surface)> surface_mesh;
  // The sheet function S of a region at a point with its z-derivative; null gives the flat
  // plane S = z.
  std::function<void(int region, const DPoint3& p, double& S, double& Sz)> sheet_root;
  // Moves a point onto an edge's curve; null leaves lines and circle arcs to the edge's own
  // geometry and other points unmoved.
  std::function<void(int edge, DPoint3& p)> project_to_curve;

  static constexpr const char* no_region = "No Region Attached to Edge";
  static constexpr const char* bad_spacing = "Bad Mesh Spacing on Edge %d";
  static constexpr const char* too_many_edge_nodes = "Too Many Nodes on Edge %d";
  static constexpr const char* no_joint_node = "Joint Without Mesh Node on Edge %d";
  static constexpr const char* no_domain_edges = "Mesh Has No Domain Edges";
  static constexpr const char* illegal_unification = "Illegal Sheet Unification";
  static constexpr const char* no_surface_table = "Surface Table Missing on Edge %d";
  static constexpr const char* no_surface_table_grid = "Surface Table Is Not Two-Dimensional";

private:
  // The node of a joint taken out of the free joint-node list for an edge's end.
  int take_joint_node(int edge, int joint);
  // Edge e's region check with its log line; the region the edge is laid out on.
  int layout_region(int edge);
};
