// The record of one script name (coordinate, variable, definition, function, built-in, ...):
// a symbol-table entry with the name's kind, number, coordinate codes and value tree. The
// script front end makes and fills these records; the symbolic analysis reads them.
#pragma once

#include <cstdint>

#include "text/SymTable.h"

class Tree;

// Kinds of names; keep in step with the names in IDRecord.cpp.
enum IDKind : int32_t {
  Nullid = 0,  // not yet declared
  LiteralId = 1,
  CoordinateId = 2,
  VariableId = 3,
  GlobalId = 4,
  ParameterId = 5,  // a definition
  StagedParameterId = 6,
  FunctionParameterId = 7,  // a user function
  FunctionArgumentId = 8,
  StringId = 9,
  FunctionId = 10,
  FitId = 11,
  DifferentialOpId = 12,
  DifferentialFuncId = 13,
  ArrayNameId = 14,
  // 15 is not used.
  RepeatVariableId = 16,
  SumVariableId = 17,
  MatrixNameId = 18,
  VariableArrayId = 19,
  GlobalArrayId = 20,
  ComplexVariableId = 21,
  VectorVariableId = 22,
};

// The kinds the analysis tests for user functions, arrays and matrices.
inline constexpr int32_t UserFunctionKind = FunctionParameterId;
inline constexpr int32_t ArrayKind = ArrayNameId;
inline constexpr int32_t MatrixKind = MatrixNameId;

class IDRecord : public SymNode {
public:
  IDRecord() = default;
  // A record with a name and its hash; every added field zero.
  IDRecord(const BString& name, uint32_t hash) : SymNode(name, hash) {}
  // Frees the record's tree: a record owns its tree.
  ~IDRecord() override;

  void set(int kind, int index, int coord1, int coord2, Tree* tree);
  // The name of a kind as messages give it ("Illegal" beyond the list and for 15).
  static const char* kind_name(int kind);

  Tree* tree = nullptr;
  int32_t index = 0;    // operator code of a built-in, else the number of the name's object
  int32_t size = 0;     // components or elements (arrays may hold more than 65535)
  int32_t kind = Nullid;
  uint8_t coord1 = 0;   // coordinate codes handed to a call's tree (1 X, 2 Y, 3 Z, 6 time)
  uint8_t coord2 = 0;
  uint8_t arg_mask = 0; // allowed argument counts: bit 0 one ... bit 3 four, bit 4 none
  uint8_t vector_argument = 0;
  uint8_t elementary = 0;
  uint8_t spare = 0;
};
