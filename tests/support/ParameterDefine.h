// Test helper: adds a parameter symbol of a kind to an analysis record's table, with its
// global definition when a tree is given (owned by the table), and returns its number.
#pragma once

#include <deque>

#include "problem/IDRecord.h"
#include "symbolic/Formulas.h"

inline int define_parameter(Formulas& formulas, std::deque<IDRecord>& symbols, const char* name, Tree* global,
                            int kind = ParameterId) {
  symbols.emplace_back();
  IDRecord& s = symbols.back();
  s.kind = kind;
  s.name.assign_text(name);
  const int p = formulas.params.add(&s);
  s.index = static_cast<uint16_t>(p);
  if (global) formulas.params.define(p, 0, 0, global);
  return p;
}
