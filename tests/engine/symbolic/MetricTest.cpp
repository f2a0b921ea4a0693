// Metric: geometry selection and names, the registered coordinates and operators, scale
// factors, the unit-vector table and its direction flags, the point transforms, the time
// coordinate and the errors of registration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/RTException.h"
#include "problem/IDRecord.h"
#include "script/PDESymTable.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Metric.h"

using namespace treeop;

namespace {

// Checks how a chosen geometry fills the problem's coordinate names, the symbol table and the
// metric's own tables of scale factors and unit vectors. The fixture links metric and problem to
// each other, because the metric writes its names into the problem. The usual order is an optional
// select, then build, then define_time; the tests read the results back by name from the table.
// The point transforms need no build and are tested on the geometry number alone.
struct MetricFixture {
  SymbolicFixture f;
  Metric metric;
  PDESymTable table;
  MetricFixture() {
    metric.problem = &f.problem;
    f.problem.metric = &metric;
  }
  const IDRecord* find(const char* name) const {
    BString key(name);
    return static_cast<const IDRecord*>(table.find(key, key.hash()));
  }
  std::string name(int k) const { return f.problem.coordinate_names[k].c_str(); }
};

TEST(Metric, DefaultCartesian2) {
  MetricFixture mf;
  // No geometry was selected beforehand, so build itself must settle on the two-dimensional
  // Cartesian one.
  mf.metric.build(mf.table, 0, nullptr);
  EXPECT_EQ(mf.metric.dimension, 2);
  EXPECT_EQ(mf.metric.kind, 2);
  EXPECT_EQ(mf.metric.family, 1);
  EXPECT_EQ(mf.name(1), "X");
  EXPECT_EQ(mf.name(2), "Y");
  struct Op {
    const char* name;
    int op, c1, c2, kind;
  };
  // For derivatives the two numbers are the directions in the order of the name, so DXY holds 1,2
  // and DYX holds 2,1; a 0 means there is no second direction. For a coordinate, the first number
  // is its position.
  const Op ops[] = {{"DX", deriv, 1, 0, DifferentialOpId},   {"DXX", deriv, 1, 1, DifferentialOpId},
                    {"DY", deriv, 2, 0, DifferentialOpId},   {"DXY", deriv, 1, 2, DifferentialOpId},
                    {"DYX", deriv, 2, 1, DifferentialOpId},  {"DYY", deriv, 2, 2, DifferentialOpId},
                    {"@DL", deriv, 7, 0, DifferentialOpId},  {"@DLL", deriv, 7, 7, DifferentialOpId},
                    {"DT", deriv, 6, 0, DifferentialOpId},   {"XCOMP", vxcomp, 0, 0, FunctionId},
                    {"YCOMP", vycomp, 0, 0, FunctionId},     {"ZCOMP", vzcomp, 0, 0, FunctionId},
                    {"XXCOMP", txxcomp, 0, 0, FunctionId},   {"XYCOMP", txycomp, 0, 0, FunctionId},
                    {"ZZCOMP", tzzcomp, 0, 0, FunctionId},   {"X", 1, 0, 0, CoordinateId},
                    {"Y", 2, 0, 0, CoordinateId}};
  for (const Op& o : ops) {
    const IDRecord* r = mf.find(o.name);
    ASSERT_NE(r, nullptr) << o.name;
    EXPECT_EQ(r->index, o.op) << o.name;
    EXPECT_EQ(r->coord1, o.c1) << o.name;
    EXPECT_EQ(r->coord2, o.c2) << o.name;
    EXPECT_EQ(r->kind, o.kind) << o.name;
  }
  EXPECT_EQ(mf.find("DZ"), nullptr);
  // Cartesian: every unit-vector entry is null, no direction flag.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(mf.metric.unit[i][j]->op, nullvector) << i << j;
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(mf.metric.direction[j], 0);
  EXPECT_EQ(tb::infix(mf.metric.h[Metric::Volume]), " 1");
}

TEST(Metric, XCylinder) {
  MetricFixture mf;
  EXPECT_EQ(mf.metric.select("XCYLINDER", nullptr), 2);
  mf.metric.build(mf.table, 0, nullptr);
  EXPECT_EQ(mf.name(1), "Z");
  EXPECT_EQ(mf.name(2), "R");
  EXPECT_EQ(mf.name(3), "PHI");
  const Tree* h3 = mf.metric.h[Metric::H3];
  ASSERT_EQ(h3->op, coordop);
  EXPECT_EQ(h3->index, 2);
  // The factor is 2*pi*R, the length of the circle that a point at radius R sweeps around the
  // axis.
  EXPECT_EQ(tb::infix(mf.metric.h[Metric::Volume]), " 6.28319*R");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Only turning about the axis changes the unit vectors. Along PHI the R vector changes
      // towards PHI, giving (0,0,1), and the PHI vector changes towards minus R, giving (0,-1,0).
      // The Z vector stays fixed, so its row is null.
      const bool present = (i == 2 && j == 3) || (i == 3 && j == 3);
      EXPECT_EQ(mf.metric.unit[i][j]->op != nullvector, present) << i << j;
    }
  EXPECT_EQ(tb::infix(mf.metric.unit[2][3]), "vector( 0, 0, 1)");
  EXPECT_EQ(tb::infix(mf.metric.unit[3][3]), "vector( 0, -1, 0)");
  EXPECT_EQ(mf.metric.direction[1], 0);
  EXPECT_EQ(mf.metric.direction[2], 0);
  // Column 3 is the only one with entries, so only its flag is set.
  EXPECT_EQ(mf.metric.direction[3], 1);
}

TEST(Metric, UnnamedCoordinateCollidingWithAUserNameBecomesC3) {
  MetricFixture mf;
  BStringVector user;
  user.push_text("Z");
  user.push_text("X");
  mf.metric.select("CARTESIAN2", &user);
  mf.metric.build(mf.table, 2, &user);
  EXPECT_EQ(mf.name(3), "C3");
  // Component names follow the position of a coordinate, not its letter: Z was named first, so
  // ZCOMP is the first component and XCOMP the second. YCOMP, whose letter no coordinate uses
  // here, still gives the second component.
  EXPECT_EQ(mf.find("ZCOMP")->index, vxcomp);
  EXPECT_EQ(mf.find("XCOMP")->index, vycomp);
  EXPECT_EQ(mf.find("C3COMP")->index, vzcomp);
  EXPECT_EQ(mf.find("YCOMP")->index, vycomp);
  EXPECT_EQ(mf.find("DZX")->coord1, 1);
}

TEST(Metric, KeywordsAndErrors) {
  MetricFixture mf;
  // Keywords are matched in upper case only; a refused one returns 0 and leaves the dimension at
  // 0.
  EXPECT_EQ(mf.metric.select("cartesian2", nullptr), 0);
  EXPECT_EQ(mf.metric.dimension, 0);
  struct K {
    const char* keyword;
    int dimension, kind;
  };
  const K ks[] = {{"CARTESIAN1", 1, 1}, {"CYLINDER1", 1, 4}, {"YCYLINDER", 2, 6},
                  {"XCYLINDER3", 3, 7}, {"YCYLINDER3", 3, 8}, {"SPHERE1", 1, 9},
                  {"SPHERE2", 2, 10},   {"SPHERE3", 3, 11}};
  for (const K& k : ks) {
    Metric m;
    m.problem = &mf.f.problem;
    EXPECT_EQ(m.select(k.keyword, nullptr), k.dimension) << k.keyword;
    EXPECT_EQ(m.kind, k.kind) << k.keyword;
  }
  // A name registered twice.
  mf.table.add_operator("DX", deriv, 1, 0, 1, 0, 0, DifferentialOpId);
  Metric m;
  m.problem = &mf.f.problem;
  try {
    // DX is already in the table, so build fails when it registers its own DX.
    m.build(mf.table, 0, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const RTException& e) {
    EXPECT_NE(std::string(e.message()).find("DUPLICATE OPERATOR NAME DX"), std::string::npos)
        << e.message();
  }
  Metric user_metric;
  user_metric.problem = &mf.f.problem;
  user_metric.dimension = 2;
  // This number lies beyond those the keywords give, so it is set directly and select is bypassed.
  user_metric.kind = 12;
  mf.f.problem.coordinate_names.resize(10);
  BStringVector names;
  names.push_text("U1");
  names.push_text("U2");
  PDESymTable fresh;
  try {
    user_metric.build(fresh, 2, &names);
    ADD_FAILURE() << "no error";
  } catch (const RTException& e) {
    // Searching backwards from position 0 tests for a prefix, so any text after it is accepted.
    EXPECT_EQ(std::string(e.message()).rfind("Error: USER METRIC UNIMPLEMENTED", 0), 0u);
  }
}

TEST(Metric, DefineTime) {
  MetricFixture mf;
  mf.metric.build(mf.table, 0, nullptr);
  mf.metric.define_time(mf.table);
  EXPECT_EQ(mf.find("T")->kind, CoordinateId);
  mf.metric.define_time(mf.table);  // a second call does nothing
  MetricFixture other;
  BStringVector user;
  user.push_text("A");
  other.metric.select("CARTESIAN1", &user);
  other.metric.build(other.table, 1, &user);
  // Slot 6 holds the name of time. Setting it before define_time replaces the default T, and the
  // derivative becomes DTAU, still with direction 6.
  other.f.problem.coordinate_names[6].assign_text("TAU");
  other.metric.define_time(other.table);
  EXPECT_EQ(other.find("TAU")->kind, CoordinateId);
  EXPECT_EQ(other.find("DTAU")->coord1, 6);
}

TEST(Metric, PointTransformsRoundTrip) {
  MetricFixture mf;
  mf.metric.select("SPHERE2", nullptr);
  // The radius is sqrt(1+1) and the angle is atan(1/1), a quarter of pi.
  const DPoint3 s = mf.metric.from_cartesian({1, 1, 0});
  EXPECT_NEAR(s.x, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(s.y, std::atan(1.0), 1e-15);
  EXPECT_NEAR(s.z, 0, 1e-15);
  // Negative coordinates reveal an angle that has lost its quadrant: for x=-1.5, y=0.4 a plain
  // atan(y/x) gives about -0.26 instead of 2.88. No point lies on a coordinate axis, where an
  // angle would be undefined.
  const DPoint3 points[] = {{1, 1, 0}, {0.3, -0.7, 0.2}, {-1.5, 0.4, -0.9}, {2, 0, 0.5}};
  for (int kind = 1; kind <= 11; ++kind) {
    mf.metric.kind = kind;
    for (const DPoint3& p : points) {
      const DPoint3 q = mf.metric.to_cartesian(mf.metric.from_cartesian(p));
      EXPECT_NEAR(q.x, p.x, 1e-12) << kind;
      EXPECT_NEAR(q.y, p.y, 1e-12) << kind;
      EXPECT_NEAR(q.z, p.z, 1e-12) << kind;
    }
  }
  mf.metric.kind = 7;
  // With axial position 0.5, radius 2 and angle 0, the cosine is 1 and the sine 0, so the results
  // can be compared exactly.
  const DPoint3 c = mf.metric.to_cartesian({0.5, 2, 0});
  EXPECT_EQ(c.x, 0.5);
  EXPECT_EQ(c.y, 2);
  EXPECT_EQ(c.z, 0);
}

}  // namespace
