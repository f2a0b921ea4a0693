// Test helper: builds expression trees by hand (leaves by name, operator nodes from their
// operands) and frees them at the end of a test; names live as long as the program.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "base/BString.h"
#include "expr/Tree.h"
#include "support/PrintCapture.h"

namespace tb {

// A name record that outlives every tree of the test program.
inline const BString* name(const std::string& text) {
  static std::deque<BString> names;
  for (const BString& n : names)
    if (text == n.c_str()) return &n;
  names.emplace_back(text.c_str());
  return &names.back();
}

inline Tree* num(double v) { return Tree::make(v); }
inline Tree* var(const char* n, int index = 1) { return Tree::make(treeop::varble, index, name(n)); }
inline Tree* par(const char* n, int index = 1) { return Tree::make(treeop::param, index, name(n)); }
inline Tree* coord(int code) {
  static const char* names[] = {"?", "x", "y", "z", "r", "phi", "t"};
  return Tree::make(treeop::coordop, code, name(names[code]));
}
inline Tree* leaf(int op, int index = 0) { return Tree::make(op, index); }
inline Tree* un(int op, Tree* a) {
  Tree* n = Tree::make(op);
  n->left = a;
  return n;
}
inline Tree* bin(int op, Tree* a, Tree* b) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  return n;
}
inline Tree* tri(int op, Tree* a, Tree* b, Tree* c) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  n->extra = c;
  return n;
}
inline Tree* add(Tree* a, Tree* b) { return bin(treeop::addop, a, b); }
inline Tree* sub(Tree* a, Tree* b) { return bin(treeop::subop, a, b); }
inline Tree* mul(Tree* a, Tree* b) { return bin(treeop::mulop, a, b); }
inline Tree* dvd(Tree* a, Tree* b) { return bin(treeop::divop, a, b); }
inline Tree* tagged(Tree* leaf, int dc1, int dc2 = 0) {
  leaf->dc1 = static_cast<uint8_t>(dc1);
  leaf->dc2 = static_cast<uint8_t>(dc2);
  return leaf;
}

// Frees the tree when the test scope ends.
struct Owned {
  Tree* t;
  explicit Owned(Tree* tree) : t(tree) {}
  ~Owned() { Free_Tree(&t); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Tree* operator->() const { return t; }
};

// The infix text of a tree.
inline std::string infix(const Tree* tree) {
  return captured([&](FILE* f) { Tree::pretty_print(tree, f, nullptr, nullptr); });
}
// What print_tree writes without a heading.
inline std::string drawing(const Tree* tree) {
  return captured([&](FILE* f) { Tree::print_tree(tree, f, nullptr); });
}

}  // namespace tb
