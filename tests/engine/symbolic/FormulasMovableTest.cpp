// Movable points tied to mesh nodes: a MOVABLE POINT parameter on a domain joint takes the
// joint's own node, a movable AT point the joint's last node; points on no joint, points not
// marked movable, a problem without a mesh and one without an evaluator are handled as the
// analysis expects.
#include <gtest/gtest.h>

// First: the test evaluator names operator codes that mesh headers also use as names.
#include "support/SymbolicFixture.h"

#include "domain/Joint.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "mesh/CompMesh.h"
#include "support/DomainRecords.h"
#include "symbolic/Parameter.h"
#include "vector/LVector.h"

namespace {

Tree* point(double x, double y) {
  Tree* p = tb::tri(treeop::pointval, tb::num(x), tb::num(y), nullptr);
  p->valclass = Tree::Point;
  return p;
}

// Three joints (0,0), (1,0), (1,1); the mesh records nodes {11}, {21, 22}, {31, 32, 33}.
struct MovableProblem : SymbolicFixture {
  DomainRecords d;
  CompMesh mesh{&problem};
  MovableProblem() {
    const double at[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (const auto& p : at) {
      Joint& j = d.joints[d.joints.add()];
      j.position = DPoint3{p[0], p[1], 0};
    }
    d.domain.tolerances.jointx = d.domain.tolerances.jointy = d.domain.tolerances.jointz = 1e-6;
    problem.domain = &d.domain;
    problem.dimension = 2;
    mesh.jnodelist.Resize(3, 3);
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= j; ++k) mesh.jnodelist[j].push(10 * j + k);
  }
  ~MovableProblem() { problem.mesh = nullptr; }
  int movable(const char* name, Tree* p, bool is_movable = true) {
    const int n = define(name, p);
    ParamDef& e = *formulas.params.entry(n);
    e.valclass = Tree::Point;
    e.movable = is_movable;
    e.node_tag = -7;  // what the tagging must clear or keep
    return n;
  }
};

TEST(FormulasMovable, MovablePointsTakeTheirJointsNode) {
  MovableProblem f;
  f.problem.mesh = &f.mesh;
  const int on_joint = f.movable("P", point(1, 1e-8));  // within the joint tolerance
  const int off = f.movable("Q", point(0.5, 0.5));
  const int fixed = f.movable("R", point(0, 0), false);
  f.formulas.tag_movable_points();
  EXPECT_EQ(f.formulas.params.entry(on_joint)->node_tag, 21);  // joint 2's own node
  EXPECT_EQ(f.formulas.params.entry(off)->node_tag, 0);        // on no joint
  EXPECT_EQ(f.formulas.params.entry(fixed)->node_tag, -7);     // not movable: untouched
}

TEST(FormulasMovable, WithoutAMeshTheTagIsCleared) {
  MovableProblem f;
  const int p = f.movable("P", point(1, 0));
  f.formulas.tag_movable_points();
  EXPECT_EQ(f.formulas.params.entry(p)->node_tag, 0);
}

TEST(FormulasMovable, MovableAtPointsTakeTheJointsLastNode) {
  MovableProblem f;
  f.problem.mesh = &f.mesh;
  treeVECTOR points;
  points.push(point(1, 1));
  points.push(point(0, 0));
  points.push(point(2, 2));
  LVector tags;
  for (int t : {1, 0, 1}) tags.push(t);
  f.formulas.tag_movable_atpoints(points, tags);
  EXPECT_EQ(tags[1], 33);  // joint 3's last node
  EXPECT_EQ(tags[2], 0);   // not movable: not looked at
  EXPECT_EQ(tags[3], 0);   // on no joint
}

// Without an evaluator no point can be placed: the tags (parameter numbers as parsed) are
// cleared rather than left to be read as mesh nodes.
TEST(FormulasMovable, WithoutAnEvaluatorAtPointTagsAreCleared) {
  MovableProblem f;
  f.problem.mesh = &f.mesh;
  f.problem.evaluator = nullptr;
  treeVECTOR points;
  points.push(point(1, 1));
  points.push(point(0, 0));
  LVector tags;
  for (int t : {4, 0}) tags.push(t);
  f.formulas.tag_movable_atpoints(points, tags);
  EXPECT_EQ(tags[1], 0);
  EXPECT_EQ(tags[2], 0);
}

}  // namespace
