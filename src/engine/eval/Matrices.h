// Values of matrix- and array-valued expressions: the MATRIX and ARRAY parameters of a
// script, element by element at the evaluator's current point. Other matrix and array
// forms (products, functions of arrays) are not evaluated yet and raise.
#pragma once

class DMatrix;
class DVector;
class Evaluator;
class Tree;

namespace Matrices {
// The rows x columns value of a matrix-valued tree (a MATRIX parameter).
void eval_matrix(DMatrix& out, const Tree* tree, Evaluator& eval);
}  // namespace Matrices

namespace arrays {
// The elements of an array-valued tree (an ARRAY parameter).
void eval_array(DVector& out, const Tree* tree, Evaluator& eval);
}  // namespace arrays
