// The element rules shared by array and matrix values: a unary function of one element and a
// binary operator of two, with the domain checks and messages of the element-wise forms.
// Every message is raised as a parse error at the node the caller names.
#pragma once

class Evaluator;
class Tree;

namespace element_rules {

inline constexpr const char* illegal_array = "Illegal ARRAY Operator";
inline constexpr const char* illegal_matrix = "Illegal MATRIX Operator";
inline constexpr const char* length_mismatch = "Array Length Mismatch";
inline constexpr const char* dimension_mismatch = "Matrix Dimension Mismatch";
inline constexpr const char* must_be_square = "Matrix must be square";
inline constexpr const char* divide_by_zero = "Divide by zero";
inline constexpr const char* fractional_power = "Fractional Power of Negative Number";

// True when the unary operator applies element by element.
bool unary_applies(int op);
// The unary operator of node on one element; messages at node.
double unary(Evaluator& eval, const Tree* node, double x);

// Which binary operators a form accepts: arrays take urampf and gammai, matrices atan2pi.
enum class Form { array, matrix };
bool binary_applies(int op, Form form);
// a op b for one pair of elements; messages at at.
double binary(int op, double a, double b, const Tree* at);

// An exponent equal to its value truncated to a 32-bit integer.
bool is_integer(double y);

}  // namespace element_rules
