// A k-d tree over the entries (node position, spacing) of a region's border list, for laying
// the border boxes without comparing every box with every entry: the entry of least value
//   grow * |c - node| + spacing
// (the first in list order among equal values, optionally among the entries before a given
// one), and every entry whose value lies below a bound or whose node lies in a box. Each
// candidate's value is computed with the expression of the full scan, and subtrees are
// passed over only with a margin for rounding, so the answers equal the scan's.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect3.h"
#include "vector/LDVector.h"

class BorderPointTree {
public:
  // Over the entries whose node number lies in 1..nnodes; grow must be finite and above 0.
  void build(const LDVector& border, const DPoint3Vector& pos, int nnodes, double grow);
  // The entry of least value among the entries before entry `before` (every entry when it
  // is 0), the first of them in list order among equals, with its value; 0 when there is none.
  int least(const DPoint3& c, int before, double& value) const;
  // Appends every entry whose node lies in `box` or whose value is below `bound`, in no order.
  void collect(const DPoint3& c, double bound, const DRect3& box, std::vector<int>& out) const;

private:
  struct Item {
    DPoint3 p;
    double s;
    int e;
  };
  // Nodes depth first: the left child follows its parent; a leaf has right -1.
  struct Node {
    DRect3 box;  // of the nodes' positions below
    double smin;  // least spacing below
    int emin;     // lowest entry below
    int first, count;
    int right;
  };
  int build_node(int first, int count);
  double value(const Item& it, const DPoint3& c) const { return grow_ * DPoint::distance(c, it.p) + it.s; }
  // A lower bound of the values below node k.
  double bound(int k, const DPoint3& c) const;
  // Whether bound b exceeds target by more than rounding could explain.
  static bool above(double b, double target) { return b - target > 1e-12 * (std::fabs(b) + std::fabs(target)); }
  std::vector<Item> items_;
  std::vector<Node> nodes_;
  double grow_ = 0;
};
