// The record of one script name (coordinate, variable, definition, function, built-in, ...):
// a symbol-table entry with the name's kind, number, coordinate codes and value tree.
#pragma once

#include <cstdint>

#include "text/SymTable.h"

class Tree;

// Kinds of names; keep in step with the names in IDRecord.cpp.
enum IDKind : int {
  Nullid = 0,
  Literal = 1,
  Coordinate = 2,
  Variable = 3,
  Global = 4,
  Parameter = 5,
  StagedParameter = 6,
  FunctionParameter = 7,
  FunctionArgument = 8,
  String = 9,
  Function = 10,
  Fit = 11,
  DifferentialOp = 12,
  DifferentialFunc = 13,
  ArrayName = 14,
  RepeatVariable = 16,
  SumVariable = 17,
  MatrixName = 18,
  VariableArray = 19,
  GlobalArray = 20,
  ComplexVariable = 21,
  VectorVariable = 22,
};

class IDRecord : public SymNode {
public:
  // A record with a name and its hash; every added field zero.
  IDRecord(const BString& name, uint32_t hash) : SymNode(name, hash) {}
  // Frees the record's tree: a record owns its tree.
  ~IDRecord() override;

  void set(int kind, int index, int coord1, int coord2, Tree* tree);
  // The name of a kind as messages give it ("Illegal" beyond the list and for 15).
  static const char* kind_name(int kind);

  Tree* tree = nullptr;
  uint16_t index = 0;   // operator code of a built-in, else the number of the name's object
  uint16_t size = 0;    // components or elements
  int32_t kind = Nullid;
  uint8_t coord1 = 0;   // coordinate codes handed to a call's tree (1 X, 2 Y, 3 Z, 6 time)
  uint8_t coord2 = 0;
  uint8_t arg_mask = 0; // allowed argument counts: bit 0 one ... bit 3 four, bit 4 none
  uint8_t vector_argument = 0;
  uint8_t elementary = 0;
  uint8_t spare = 0;
};
