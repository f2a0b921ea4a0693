// The common base of the advancing-front mesh generators: ties a mesher to its job, domain and
// target mesh, owns the front mesh, carries the plane mapping in which a face or sheet is
// drawn and intersected, and reports meshing progress.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/DPoint.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/ProgressReport.h"
#include "vector/NVector.h"

class CompMesh;
class Drawing;
class Domain;
class PDEData;
class Tree;

class NodeFront {
public:
  // kind: 0 for the 2D mesher, 1 (a binned front) for the 3D one. The spacings are taken
  // from the domain when there is one.
  NodeFront(PDEData& job, CompMesh* target, Domain* domain, int kind, double spacing_a, double spacing_b);
  NodeFront(const NodeFront&) = delete;
  NodeFront& operator=(const NodeFront&) = delete;
  virtual ~NodeFront();

  // Stores the plane mapping: unit normal n, second axis v (both normalised) and u = v x n.
  void set_mapping(const DPoint3& normal, const DPoint3& second_axis);
  // (p.u, p.v).
  DPoint2 mapped_point(const DPoint3& p) const;
  // The line between the mapped points.
  void mapped_line(Drawing& d, const DPoint3& a, const DPoint3& b) const;
  // The mapped triangle filled with `fill` and outlined in `edge`.
  void mapped_cell(Drawing& d, const DPoint3& a, const DPoint3& b, const DPoint3& c, int fill, int edge) const;
  // Frames the drawing around the mapped border nodes of a region (every region below 1);
  // nothing when there is no border node.
  void plot_frame(Drawing& d, int region) const;
  // Whether a-b crosses c-d in the plane with both segment parameters inside (-m, 1+m); the
  // second form writes the crossing.
  bool mapped_insect(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d, double m) const;
  bool mapped_insect(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d, double m,
                     DPoint2& crossing) const;
  // The lengths of all links of the target mesh, to the thread's log.
  void print_node_distances() const;
  // A node of the target mesh within 0.05 s of p in each coordinate, or a new one carrying the
  // region number as its identifier and s as its spacing.
  int new_layout_node(const DPoint3& p, double s);
  // Reports progress when the meshed share of the area grew by at least one percent (only
  // while `progress_display` is on; the console program never turns it on).
  void show_progress();

  int32_t region = 0;
  int16_t thread = 0;
  PDEData& job;
  Domain* domain = nullptr;     // not owned
  CompMesh* target = nullptr;   // not owned
  std::unique_ptr<FrontMesh> front;
  double default_spacing = 0, second_spacing = 0;
  DPoint3 n{0, 0, 1}, u{1, 0, 0}, v{0, 1, 0};
  NVector featureparams;
  Tree* sheetreg = nullptr;   // the region's surface function (not owned)
  Tree* gradsheet = nullptr;  // its gradient
  Tree* curvsheet = nullptr;  // its second derivatives
  uint8_t progress_display = 0;
  MeshProgress progress;  // the desktop program's gauge, status plot and side panel
};
