// Storage of the tree vectors. Rows of the nested vectors are moved by taking their storage,
// so a row never frees trees that moved on with it.
#include "expr/TreeVector.h"

#include <algorithm>
#include <memory>
#include <string>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"

namespace {

constexpr const char* allocated_text = "NEW treeVECTOR ALREADY ALLOCATED";

std::string item_name(const char* name, int k) {
  return std::string(name ? name : "") + "[" + std::to_string(k) + "]";
}

// Moves a row's whole record (storage, counts, auxiliary word) and empties the source.
void move_row(treeVECTOR& to, treeVECTOR& from) {
  to.length = from.length;
  to.limit = from.limit;
  to.items = from.items;
  to.aux = from.aux;
  from.length = from.limit = 0;
  from.items = nullptr;
  from.aux = nullptr;
}

void move_row(treeVECTOR2& to, treeVECTOR2& from) {
  to.take(from);
  to.aux = from.aux;
  from.aux = nullptr;
}

// Storage of n + 1 row records moved from old (slots 0..old_limit), the rest empty.
template <class Row>
Row* grow_rows(Row* old, int old_limit, int limit) {
  Row* rows = new Row[limit + 1];
  for (int i = 0; i <= old_limit && old; ++i) move_row(rows[i], old[i]);
  delete[] old;
  return rows;
}

// Releases to with its trees, then moves from's counts and storage into it.
template <class Vector>
void take_storage(Vector& to, Vector& from) {
  if (&from == &to) return;
  to.release(true);
  to.length = from.length;
  to.limit = from.limit;
  to.items = from.items;
  from.length = from.limit = 0;
  from.items = nullptr;
}

}  // namespace

// ---- treeVECTOR

void treeVECTOR::create(int length, int limit) {
  if (items) Exec_Error(allocated_text);
  limit = std::max(length, limit);
  items = new Tree*[limit + 1]();
  this->length = length;
  this->limit = limit;
}

void treeVECTOR::resize(int length, int limit) {
  limit = std::max(length, limit);
  if (limit > this->limit || !items) {
    Tree** grown = new Tree*[limit + 1]();
    if (items) std::copy(items, items + this->limit + 1, grown);
    delete[] items;
    items = grown;
    this->limit = limit;
  }
  // Trees past a shorter length would be lost to every later release: free them now.
  for (int i = length + 1; i <= this->length; ++i) Free_Tree(&items[i]);
  this->length = length;
}

int treeVECTOR::push(Tree* tree) {
  if (length >= limit) {
    const int grown = limit + 10;
    Tree** storage = new Tree*[grown + 1]();
    if (items) std::copy(items, items + limit + 1, storage);
    delete[] items;
    items = storage;
    limit = grown;
    aux = nullptr;
  }
  items[++length] = tree;
  return length;
}

void treeVECTOR::set(int position, Tree* tree) {
  if (position < 1 || position > length) return;
  Free_Tree(&items[position]);
  items[position] = tree;
}

void treeVECTOR::release(bool free_trees) {
  if (items) {
    if (free_trees)
      for (int i = 1; i <= length; ++i) Free_Tree(&items[i]);
    delete[] items;
  }
  items = nullptr;
  length = limit = 0;
}

void treeVECTOR::copy(const treeVECTOR& other) {
  release(true);
  create(other.length);
  for (int i = 1; i <= other.length; ++i) items[i] = Tree::copy_tree(other.items[i]);
}

void treeVECTOR::take(treeVECTOR& other) { take_storage(*this, other); }

void treeVECTOR::print(FILE* file, const char* name) const {
  for (int k = 1; k <= length; ++k) Tree::print_tree(items[k], file, item_name(name, k).c_str());
}

// ---- the nested vectors

template <class Row>
void TreeRows<Row>::create(int length, int limit) {
  if (items) Exec_Error(allocated_text);
  limit = std::max(length, limit);
  items = new Row[limit + 1];
  this->length = length;
  this->limit = limit;
}

template <class Row>
void TreeRows<Row>::grow(int limit) {
  items = grow_rows(items, items ? this->limit : -1, limit);
  this->limit = limit;
}

template <class Row>
void TreeRows<Row>::resize(int length, int limit) {
  limit = std::max(length, limit);
  if (limit > this->limit || !items) grow(limit);
  for (int i = length + 1; i <= this->length; ++i) items[i].release(true);
  this->length = length;
}

template <class Row>
void TreeRows<Row>::release(bool free_trees) {
  if (items) {
    for (int i = 1; i <= length; ++i) items[i].release(free_trees);
    // Rows beyond the length hold nothing of their own; dropping the storage frees them.
    delete[] items;
  }
  items = nullptr;
  length = limit = 0;
}

template <class Row>
void TreeRows<Row>::take(TreeRows& other) {
  take_storage(*this, other);
}

template class TreeRows<treeVECTOR>;
template class TreeRows<treeVECTOR2>;

int treeVECTOR2::push() {
  if (length >= limit) grow(limit * 5 / 4 + 8);
  return ++length;
}

void treeVECTOR2::copy(const treeVECTOR2& other) {
  release(true);
  create(other.length);
  for (int i = 1; i <= other.length; ++i) items[i].copy(other.items[i]);
}

void treeVECTOR2::print(FILE* file, const char* name) const {
  fprintf(file, "%s(%d)\n", name ? name : "", length);
  for (int k = 1; k <= length; ++k) {
    std::string row = item_name(name, k);
    fprintf(file, "%s(%d)\n", row.c_str(), items[k].length);
    items[k].print(file, row.c_str());
  }
}

void treeVECTOR3::print(FILE* file, const char* name) const {
  for (int k = 1; k <= length; ++k) {
    std::string row = item_name(name, k);
    fprintf(file, "%s : %d\n", row.c_str(), items[k].length);
    items[k].print(file, row.c_str());
  }
}
