// The boundary-condition table: every distinct condition the script states (one entry per
// kind, variable, rank and value) and the distinct BC sets, which give for each variable the
// entry that applies on a boundary piece. Edges, joints and faces carry set numbers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "expr/TreeVector.h"
#include "text/BStringVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"
#include "vector/NVector2.h"

class Tree;

// Kind codes of a condition.
enum BCKind : int {
  bc_none = 0, bc_natural = 1, bc_value = 2, bc_contact = 3, bc_velocity = 4, bc_explicit = 5,
  bc_point_value = 6, bc_point_load = 7, bc_point_velocity = 8, bc_equation = 9, bc_normal = 10,
  bc_tangent = 11, bc_freeze = 12
};

class BCEntry {
public:
  BCEntry() = default;
  BCEntry(const BCEntry&) = delete;
  BCEntry& operator=(const BCEntry&) = delete;
  ~BCEntry() { destruct(); }

  // The 1-based position of the region in regions; a region not listed is logged and raised
  // as an internal error.
  int region_index(int region) const;
  // Frees the tree, the vectors and the texts.
  void destruct();

  BString text1, text2;  // used by the analysis
  Tree* value = nullptr;  // owned
  LVector regions;        // regions with per-region forms, in form order
  int32_t kind = 0;
  int32_t variable = 0;
  int32_t rank = 0;  // 0 path edge, 1 LAYER/SURFACE block, 2 SURFACE qualifier, 3 point
  treeVECTOR forms1, forms2, forms3;
  treeVECTOR2 rows1, rows2;
  NVector marks;

  static constexpr const char* unlisted_region = "Look Up BC in Unlisted Region";
};

class BCTable {
public:
  BCTable() = default;
  BCTable(const BCTable&) = delete;
  BCTable& operator=(const BCTable&) = delete;
  ~BCTable() { destruct(); }

  // Appends an empty entry; the array grows by 8 slots when full.
  int add_entry();
  // Frees the entry's old tree and stores the new tree (owned) and the three numbers.
  void set_entry(int number, Tree* tree, int kind, int variable, int rank);
  // 0 for kind 0; else the first equal entry, else a new one holding tree (a found entry
  // leaves tree with the caller).
  int find_or_add_entry(Tree* tree, int kind, int variable, int rank);
  // 0 for an empty or all-zero set; else the first stored equal set (same length and
  // entries), else a stored copy's number.
  int find_set(const NVector& set);
  // Merges src into dst variable by variable; returns the last conflicting variable, 0 if none.
  int merge_sets(NVector& dst, const NVector& src) const;
  // b when a is 0; a when b is 0 or a; else the set of a with b merged in, found or stored.
  int combine_sets(int a, int b);
  // The set listing with the problem's variable names (1-based).
  void print_sets(FILE* file, const BStringVector& variables) const;
  // Releases the entries and the sets; count becomes 0.
  void destruct();

  BCEntry& entry(int number) const;
  const NVector& set(int number) const;
  // The listing word of a kind code.
  static const char* kind_word(int kind);
  static bool is_value_kind(int kind);

  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<std::unique_ptr<BCEntry>> entries;  // slots 0..capacity, slot 0 empty
  NVector2 sets;

  static constexpr const char* variable_mismatch = "BC variable mismatch";
  static constexpr const char* bad_number = "BCTable: record number out of range";
};
