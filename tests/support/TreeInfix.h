// Test helper: the infix text Tree::pretty_print writes for a tree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/Tree.h"

inline std::string infix(const Tree* tree) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  Tree::pretty_print(tree, out, "", "");
  fclose(out);
  std::string result = text ? text : "";
  free(text);
  return result;
}
