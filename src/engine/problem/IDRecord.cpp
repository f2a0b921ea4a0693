// Kind names of script symbols.
#include "problem/IDRecord.h"

namespace {
// Keep in step with IDKind.
constexpr const char* id_kind_names[] = {
    "Nullid",     "Literal",   "Coordinate",     "Variable",        "Global",
    "Parameter",  "StagedParameter", "FunctionParameter", "Function Argument", "String",
    "Function",   "Fit",       "DifferentialOp", "DifferentialFunc", "ArrayName",
    "RepeatVariable", "SumVariable", "MatrixName", "VariableArray",  "GlobalArray",
    "ComplexVariable", "VectorVariable", "Illegal"};
}  // namespace

const char* IDRecord::kind_name(int kind) {
  return id_kind_names[kind < 0 || kind > IllegalId ? IllegalId : kind];
}
