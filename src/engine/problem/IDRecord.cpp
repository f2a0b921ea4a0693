// Script name records: kinds and their names, the owned value tree.
#include "problem/IDRecord.h"

#include "expr/Tree.h"

namespace {

// Indexed by kind; keep in step with IDKind (15 is not used).
constexpr const char* kind_names[] = {
    "Nullid",         "Literal",          "Coordinate",       "Variable",
    "Global",         "Parameter",        "StagedParameter",  "FunctionParameter",
    "Function Argument", "String",        "Function",         "Fit",
    "DifferentialOp", "DifferentialFunc", "ArrayName",        "Illegal",
    "RepeatVariable", "SumVariable",      "MatrixName",       "VariableArray",
    "GlobalArray",    "ComplexVariable",  "VectorVariable",
};

}  // namespace

IDRecord::~IDRecord() { Free_Tree(&tree); }

void IDRecord::set(int kind_code, int index_code, int c1, int c2, Tree* value) {
  kind = kind_code;
  index = static_cast<int32_t>(index_code);
  coord1 = static_cast<uint8_t>(c1);
  coord2 = static_cast<uint8_t>(c2);
  tree = value;
}

const char* IDRecord::kind_name(int kind) {
  constexpr int n = sizeof kind_names / sizeof kind_names[0];
  return kind >= 0 && kind < n ? kind_names[kind] : "Illegal";
}
