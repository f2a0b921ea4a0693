// A script symbol record, as far as the symbolic analysis reads it: its kind, its number,
// its name and the value tree it holds; and the kind names the symbol table's messages use.
// The script front end fills these records while it parses.
#pragma once

#include <cstdint>

#include "base/BString.h"

class Tree;

// Symbol kinds; keep in step with id_kind_names in IDRecord.cpp.
enum IDKind : int32_t {
  Nullid = 0,
  LiteralId = 1,
  CoordinateId = 2,
  VariableId = 3,
  GlobalId = 4,
  ParameterId = 5,
  StagedParameterId = 6,
  FunctionParameterId = 7,  // a user function
  FunctionArgumentId = 8,
  StringId = 9,
  FunctionId = 10,
  FitId = 11,
  DifferentialOpId = 12,
  DifferentialFuncId = 13,
  ArrayNameId = 14,
  RepeatVariableId = 15,
  SumVariableId = 16,
  MatrixNameId = 17,
  VariableArrayId = 18,
  GlobalArrayId = 19,
  ComplexVariableId = 20,
  VectorVariableId = 21,
  IllegalId = 22,
};

// The kind numbers the analysis tests for user functions, arrays and matrices (a matrix
// definition is tested as 18, whatever the name table calls that slot).
inline constexpr int32_t UserFunctionKind = FunctionParameterId;
inline constexpr int32_t ArrayKind = ArrayNameId;
inline constexpr int32_t MatrixKind = 18;

class IDRecord {
public:
  int32_t kind = Nullid;
  int16_t number = 0;  // coordinate code, variable, global or parameter number by kind
  BString name;
  Tree* value = nullptr;  // the defining tree of an array or matrix (owned elsewhere)

  // "Nullid" .. "Illegal" by kind; kinds outside the table read as "Illegal".
  static const char* kind_name(int kind);
};
