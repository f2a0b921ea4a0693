// The table of the script's built-in names (functions, operators, integrals and PI), one per
// parse-state record, searched by the lexer before the script's own scopes.
#pragma once

#include "problem/IDRecord.h"
#include "text/SymTable.h"

class symtab;

class PDESymTable : public SymTable {
public:
  PDESymTable() = default;
  ~PDESymTable() override = default;

  // Enters a built-in operator; a name already present is an internal error.
  IDRecord* add_operator(const char* name, int op, int coord1, int coord2, int arg_mask,
                         int vector_argument, int elementary, int kind);
  // Enters a named constant (kind Literal) whose tree is a Real Value node.
  IDRecord* builtin(const char* name, double value);
  // The built-in functions, operators and integrals, in their fixed order.
  void add_builtins();
  void add_pi() { builtin("PI", 3.141592653589793); }
  // Declares a coordinate name in this table: a new record, or the reuse of a not yet
  // declared one; a name of any other kind is a parse error.
  IDRecord* add_coordinate(const char* name, int code);
  // Releases a whole scope stack with its records.
  static void release(symtab& scopes);
};
