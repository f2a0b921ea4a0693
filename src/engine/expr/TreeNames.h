// Names the tree printers share: coordinate, variable, basis and function names from the
// calling thread's workspace (with the defaults when it has none) and the tag suffixes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class Tree;

namespace TreeNames {
// Text pieces joined (and appended): one place for the printers' concatenations.
std::string cat(std::initializer_list<std::string_view> parts);
void add(std::string& out, std::initializer_list<std::string_view> parts);
// The problem's name of a coordinate code, "?" "X" "Y" "Z" "R" "PHI" "T" without a list.
std::string coordinate(int code);
// The problem's name of a variable, "Var%d" without a list.
std::string variable(int number);
// The name a node refers to (empty when it has none).
std::string ref(const Tree* node);
// Basis names by basis index ("no_basis" for an unknown index).
const char* basis(int index);
// prefix and the tag names of dc1-dc3 and du1, as Tree::dlabel spells them.
std::string tags(const char* prefix, int dc1, int dc2, int dc3, int du1);
bool tagged(const Tree* node);
// Name of summation index k, empty when unknown.
std::string summation(int k);
// "%s:%s" of a function argument leaf's function and argument names; empty when unknown.
std::string function_argument(int function, int argument);
// Name of a user function by its number, empty when unknown.
std::string function(int number);
}  // namespace TreeNames
