// Test helper: the text Tree::print_tree writes for a tree under a heading, so that a log
// holding failing trees can be compared whole.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/Tree.h"

inline std::string tree_log(const Tree* tree, const char* heading) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  Tree::print_tree(tree, out, heading);
  fclose(out);
  std::string result = text ? text : "";
  free(text);
  return result;
}
