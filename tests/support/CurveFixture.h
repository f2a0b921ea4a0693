// Test fixture for edge curves: a 2D domain with its joint and edge lists and tolerances.
#pragma once

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Tolerances.h"

struct CurveFixture : ::testing::Test {
  Domain domain;
  JointList joints;
  EdgeList edges;
  Tolerances tol;
  TextLoc where;
  void SetUp() override {
    domain.dimension = 2;
    joints.domain = &domain;
    edges.joint_list = &joints;
    tol.fuzz = 1e-6;
    tol.jointx = tol.jointy = tol.jointz = 1e-6;
  }
  int joint(double x, double y) { return joints.add_joint({x, y, 0}, 0); }
};
