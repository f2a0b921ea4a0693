// Test helper: runs the simplifier on hand-built trees and compares the infix text of the
// result and the change flag, or the error text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"
#include "symbolic/Simplifier.h"

struct SimplifyCase {
  Tree* (*build)();
  const char* expected;  // infix after simplify, or the error text
  bool changed = true;
  bool classify = true;  // classify values first, as the analysis does
};

// Simplifies each case on a fresh fixture (classifying values first, as the analysis does).
inline void run_simplify_cases(const SimplifyCase* cases, size_t n, int dimension = 3,
                               bool domulmul = true, bool dodivdiv = false) {
  for (size_t i = 0; i < n; ++i) {
    const SimplifyCase& c = cases[i];
    SymbolicFixture f;
    f.problem.dimension = dimension;
    f.problem.DOMULMUL = domulmul;
    f.problem.DODIVDIV = dodivdiv;
    Tree* t = c.build();
    const std::string input = tb::infix(t);
    uint8_t flag = 0;
    try {
      if (c.classify) Classifier::classify_value(f.m, t, Tree::Scalar);
      t = Simplifier::simplify(f.m, t, flag);
      EXPECT_EQ(tb::infix(t), c.expected) << input;
      EXPECT_EQ(flag != 0, c.changed) << input;
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), c.expected) << input;
    }
    Free_Tree(&t);
  }
}
