// Symbol tables of the script front end: SymTable, one scope, a height-balanced (AVL) tree of
// SymNode entries keyed by a 32-bit name hash and then by the name.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "base/ThreadRecord.h"

// One entry. The front end derives its identifier records from it; the tree code reads only
// these fields. Balance: 0 both subtrees equally high, 1 the less subtree one level higher,
// 2 the greater subtree one level higher.
class SymNode {
public:
  SymNode() = default;
  // An entry with the caller's hash.
  SymNode(const BString& name, uint32_t hash) : name(name), hash(hash) {}
  // An entry hashed with BString::hash.
  explicit SymNode(const BString& name) : name(name), hash(name.hash()) {}
  // Releases the name; the children are not touched.
  virtual ~SymNode() = default;
  SymNode(const SymNode&) = delete;
  SymNode& operator=(const SymNode&) = delete;

  SymNode* greater = nullptr;
  SymNode* less = nullptr;
  BString name;
  uint32_t hash = 0;
  uint8_t balance = 0;
};

// Key order: hash as unsigned first, then BString::compare of the names (shorter first).
// Negative when a precedes b, 0 for the same key.
int symbol_order(uint32_t hash_a, const BString& name_a, uint32_t hash_b, const BString& name_b);

// One scope: owns its entries.
class SymTable {
public:
  SymTable();
  // Deletes every entry.
  virtual ~SymTable();
  SymTable(const SymTable&) = delete;
  SymTable& operator=(const SymTable&) = delete;

  // The entry with that key, null when there is none; never changes the tree.
  SymNode* find(const BString& name, uint32_t hash) const;
  // Inserts entry (hash and name set) and returns it; when the key exists already, entry is
  // deleted and the existing entry returned. Callers continue with the returned entry.
  SymNode* insert(SymNode* entry);
  // Deletes every entry.
  void clear();
  // Pre-order listing of a subtree, one line per entry (entry, then less, then greater).
  static void dump(const SymNode* entry, FILE* stream, int depth);

  SymNode* root() const { return root_; }
  ThreadIndex owner() const { return owner_; }

private:
  static void delete_tree(SymNode* entry);

  SymNode* root_ = nullptr;
  ThreadIndex owner_;
};
