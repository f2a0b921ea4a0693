// PVector: the 1-based vector of untyped object pointers (references the vector does not
// own). Its storage is not counted and never bound to a thread; element 0 stays null.
#pragma once

#include "vector/VectorHeader.h"

struct PVectorTraits : VectorTraitsBase<void*> {
  VECTOR_FAMILY_TEXTS(PVector, "PVECTORREF")
  static constexpr bool counted = false;
  static constexpr const char* zero_store_error = "PVector zero store!";
  // "%8p " per pointer.
  static void print_value(FILE* file, void* const& p, int) { fprintf(file, "%8p ", p); }
};

// Searches return -1, not 0, for an absent pointer.
class PVector : public VectorHeader<PVectorTraits> {
public:
  using VectorHeader::VectorHeader;

  // Entries 1..length = p.
  void fill(void* p);
  // 0 for a null pointer; the position of p when present; else the first null entry among
  // 1..length takes p; else p is pushed.
  int put(void* p);
  // The same operation under the name the solver code uses.
  int push_unique(void* p) { return put(p); }
  // The last pointer, removed; null when empty.
  void* pop();
  // Position of p, -1 when absent.
  int find(const void* p) const;
  // Removes the first occurrence of p, shifting the tail down and nulling the freed last
  // entry; returns its old position, -1 when absent.
  int remove(const void* p);
  // -1 when i is outside 1..length; else shifts the tail down and returns the new length
  // (the freed last entry keeps its old value).
  int remove_at(int i);
  // "\n        %s\n", then rows "%5u | " of per_row pointers "%8p ".
  void print(FILE* file, const char* title, int per_row) const {
    VectorHeader::print(file, title, 0, per_row);
  }
  // The label and the pointers, later rows indented by "%*s| ". An empty vector prints the
  // label and a newline, or nothing when the label is empty or ends with ']'.
  void print_labelled(FILE* file, const char* label, int per_row) const;
};
