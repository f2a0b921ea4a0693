// Values of matrix- and array-valued expressions at the evaluator's current point: MATRIX
// and ARRAY parameters and the operators applied to them (element-wise functions and
// arithmetic, matrix products, TRANSPOSE, INVERSE, solves by //). Work vectors and matrices
// come from the evaluator's pools and go back on every path, errors included.
#pragma once

struct DPoint3;
class DMatrix;
class DVector;
class Evaluator;
class ParamDef;
class Tree;

namespace Matrices {
// The rows x columns value of a matrix-valued tree; 5 (Matrix) for a matrix node, 0 for a
// scalar node (a 1 x 1 value) or none (out unchanged).
int eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval);
// The same with the point placed at the given coordinates (not located) and no region.
int eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval, const DPoint3& at);
// A unary operator of a matrix operand; 5.
int matrix_unop(DMatrix& out, const Tree* node, Evaluator& eval);
// A binary operator with a matrix operand; 5, or 0 when neither operand is a matrix.
int matrix_binop(DMatrix& out, const Tree* node, Evaluator& eval);
// The ARRAY or MATRIX parameter a leaf names, or null.
const ParamDef* parameter_of(const Tree* leaf, Evaluator& eval);
}  // namespace Matrices

namespace arrays {
// The elements of an array-valued tree; 4 (Array) for an array node, 0 for a scalar node (a
// one-element value) or none (out unchanged).
int eval_array(DVector& out, const Tree* tree, Evaluator& eval);
// The same with the point placed at the given coordinates (not located) and no region.
int eval_array(DVector& out, const Tree* tree, Evaluator& eval, const DPoint3& at);
// A unary operator of an array operand; 4, or 0 when the node is not an array.
int array_unop(DVector& out, const Tree* node, Evaluator& eval);
// A binary operator with an array operand (or matrix ** array); 4, or 9 (Unknown) when
// neither operand is an array or a matrix.
int array_binop(DVector& out, const Tree* node, Evaluator& eval);
}  // namespace arrays
