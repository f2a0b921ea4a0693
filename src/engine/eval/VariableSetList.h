// A table of variable sets: each row is an integer key (for example a mesh coefficient
// number) with a bit row marking the variables that belong to it. Bit v of a row is bit
// v mod 32 (most significant first) of word v / 32, so variables 0..nbits fit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dense/LMatrix.h"
#include "vector/LVector.h"

class VariableSetList {
public:
  int count = 0;
  int capacity = 0;
  int nbits = 0;
  const char* label = nullptr;  // borrowed
  LVector keys;
  LMatrix bits;  // count rows of nbits / 32 + 1 words

  VariableSetList() = default;
  VariableSetList(int rows, int nbits, int capacity) { create(rows, nbits, capacity); }
  VariableSetList(int rows, int nbits, const char* label) : label(label) { create(rows, nbits, 0); }
  VariableSetList(const VariableSetList&) = delete;
  VariableSetList& operator=(const VariableSetList&) = delete;

  void create(int rows, int nbits, int capacity);
  // Keeps the contents of the rows and words that remain.
  void resize(int rows, int nbits, int capacity);
  void resize(int rows, int nbits, const char* label) {
    this->label = label;
    resize(rows, nbits, 0);
  }
  // Raises "Bad call to VariableSetList::set" outside rows 1..count or variables 0..nbits.
  void set(int row, int variable);
  // The caller passes a valid row and variable.
  bool test(int row, int variable) const;
  // The smallest set variable above after, not beyond nbits; 0 when none.
  int next(int row, int after) const;
  int any(int row) const;
  // A new last row with the key and no bits; grows by the vector rule when full.
  int push(int key);
  int find_or_push(int key);
  // Key r for every row r, all bits clear.
  void reset_identity();
  // The debug dump in columns.
  // The debug dump in columns; debug is the VARSETS switch shown in the heading.
  void print(FILE* file, const char* title, int columns, int debug = 0) const;

  int words() const { return nbits / 32 + 1; }

private:
  const uint32_t* row_words(int row) const {
    return reinterpret_cast<const uint32_t*>(&bits(row, 1));
  }
  uint32_t* row_words(int row) { return reinterpret_cast<uint32_t*>(&bits(row, 1)); }
};
