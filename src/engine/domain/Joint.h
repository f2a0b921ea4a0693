// Boundary vertices and their list. Every new boundary point of the script goes through
// JointList::find_or_add, so coincident points become one joint.
#pragma once

#include <cstdint>
#include <cstdio>

#include "domain/BoundaryList.h"
#include "geometry/DPoint.h"
#include "text/TextLoc.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class Domain;
class Metric;
struct Tolerances;

enum JointFlag : int {
  joint_fillet = 1, joint_bevel = 2, joint_fixpoint = 4, joint_fixpoint3 = 8, joint_spline = 16,
  joint_jump = 64
};

class Joint {
public:
  bool near_point(const DPoint3& p, const DPoint3& tol) const;
  int has_edge(int e) const { return edges.find(e) > 0 ? e : 0; }
  int has_face(int f) const { return faces.find(f) > 0 ? f : 0; }
  // Records a periodic map in the first free of three slots; a fourth raises at where.
  void add_image(int map);
  int image(int k) const { return k >= 1 && k <= 3 ? images[k - 1] : 0; }
  void print_joint(FILE* file, const Domain& domain) const;
  // An axis joint takes its position from its given revolved-frame coordinates through the
  // coordinate system's mapping; a cartesian joint (no axis) is left alone.
  void to_cartesian(const Metric& metric);

  uint8_t alive = 1;
  char axis = 0;
  int32_t number = 0;
  int32_t bcset = 0;
  DPoint3 position;
  DPoint3 given;
  int32_t base = 0;
  uint32_t flags = 0;
  int32_t images[3] = {0, 0, 0};
  int32_t pimage = 0, pimage_map = 0;
  LVector edges, faces, regions;
  NVector sheets, spaces;
  double feature_size = 0;
  double spacing = 0;  // the mesh spacing wanted at the joint (its boundary node's scale)
  double angle = 0;    // the stored angle about the axis of an arc about the axis
  TextLoc where;

  static constexpr const char* too_many_images = "Too Many Periodic Images";
};

class JointList : public BoundaryList<Joint> {
public:
  int add_joint(const DPoint3& point, char axis);
  // Lowest-numbered joint (dead ones included) near the point, else 0.
  int find_joint(const DPoint3& point, const DPoint3& tol) const;
  // A match within the joint tolerances when the domain's featurepasses is positive; else
  // widens the bounds by the point, adds a joint and refits the tolerances.
  int find_or_add(const DPoint3& point, Tolerances& tolerances, char axis);
  int copy_joint(int joint);
  // The same of a joint of another list.
  int copy_joint(const Joint& source);

  Domain* domain = nullptr;
};
