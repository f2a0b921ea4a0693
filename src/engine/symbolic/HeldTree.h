// A tree owned by one scope of an analysis stage: freed when the scope ends, also when a
// stage raises its error half-way, so a failed analysis leaves nothing behind.
#pragma once

#include "expr/Tree.h"

class HeldTree {
public:
  HeldTree() = default;
  explicit HeldTree(Tree* tree) : t(tree) {}
  ~HeldTree() { Free_Tree(&t); }
  HeldTree(const HeldTree&) = delete;
  HeldTree& operator=(const HeldTree&) = delete;
  HeldTree(HeldTree&& other) noexcept : t(other.release()) {}

  // Hands the tree on (the scope no longer frees it). The simplifier keeps the caller's
  // root node whole when it raises an error half-way, so a held tree goes to it as `t`,
  // still held, and takes back the root it returns: T.t = Simplifier::simplify(C, T.t).
  Tree* release() {
    Tree* x = t;
    t = nullptr;
    return x;
  }
  void clear() { Free_Tree(&t); }
  Tree* operator->() const { return t; }
  explicit operator bool() const { return t != nullptr; }

  Tree* t = nullptr;
};
