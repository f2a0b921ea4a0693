// The face function of a spline edge and its normal at the evaluator's point: the signed
// distance from the edge's cubic and the unit normal at its nearest point.
#pragma once

#include "geometry/DPoint.h"

class Evaluator;
class Tree;

namespace spline_face {
// The signed distance from spline edge node->index at the point's x and y (negative to the
// right of the edge's direction of travel).
double value(Evaluator& eval, const Tree* node);
// The unit normal (T.y, -T.x, 0) / |T| at the point of the edge nearest to the point.
DPoint3 normal(Evaluator& eval, const Tree* node);
}  // namespace spline_face
