// 1-based vectors of owned trees: treeVECTOR (one list, e.g. one tree per variable),
// treeVECTOR2 (a list of lists, e.g. a Jacobian by equation and variable) and treeVECTOR3
// (a list of treeVECTOR2, e.g. per region and layer). Element 0 stays empty; storage holds
// limit + 1 elements; releasing with the free flag frees every tree held.
#pragma once

#include <cstdint>
#include <cstdio>

class Tree;

class treeVECTOR {
public:
  treeVECTOR() = default;
  treeVECTOR(const treeVECTOR&) = delete;
  treeVECTOR& operator=(const treeVECTOR&) = delete;
  ~treeVECTOR() { release(true); }

  // limit + 1 null slots (limit raised to length); a vector with storage refuses.
  void create(int length, int limit = 0);
  // Grows to max(length, limit) keeping the slots; a shorter length frees the trees beyond it.
  void resize(int length, int limit = 0);
  // Appends and returns the new length; grows by 10 when full.
  int push(Tree* tree);
  // Frees the tree at position (1..length) and stores the new one; other positions are ignored.
  void set(int position, Tree* tree);
  void release(bool free_trees);
  // Deep copy of every element of other, after releasing this vector with its trees.
  void copy(const treeVECTOR& other);
  // Takes other's storage, after releasing this vector with its trees; other is left empty.
  void take(treeVECTOR& other);
  // Each element by Tree::print_tree under "%s[%d]".
  void print(FILE* file, const char* name) const;

  Tree*& operator[](int i) { return items[i]; }
  Tree* operator[](int i) const { return items[i]; }

  int32_t length = 0;
  int32_t limit = 0;
  Tree** items = nullptr;
  void* aux = nullptr;  // the holder's word; the operations never read it
};

// The storage contract the two nested vectors share: rows of Row records, moved whole when
// the storage grows, released with their trees.
template <class Row>
class TreeRows {
public:
  TreeRows() = default;
  TreeRows(const TreeRows&) = delete;
  TreeRows& operator=(const TreeRows&) = delete;
  ~TreeRows() { release(true); }

  // limit + 1 empty rows; a vector with storage refuses.
  void create(int length, int limit = 0);
  // Rows move whole; a shorter length frees the rows beyond it with their trees.
  void resize(int length, int limit = 0);
  void release(bool free_trees);
  void take(TreeRows& other);

  Row& operator[](int i) { return items[i]; }
  const Row& operator[](int i) const { return items[i]; }

  int32_t length = 0;
  int32_t limit = 0;
  Row* items = nullptr;

protected:
  void grow(int limit);
};

class treeVECTOR2 : public TreeRows<treeVECTOR> {
public:
  // One more empty row; grows to limit*5/4 + 8 when full. Returns the new length.
  int push();
  void copy(const treeVECTOR2& other);
  // "%s(%d)\n", then per row "%s[%d](%d)\n" and the row.
  void print(FILE* file, const char* name) const;

  void* aux = nullptr;  // the holder's word; the operations never read it
};

class treeVECTOR3 : public TreeRows<treeVECTOR2> {
public:
  // Per row "%s[%d] : %d\n" and the row.
  void print(FILE* file, const char* name) const;
};
