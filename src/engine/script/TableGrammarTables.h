// The LR tables of the table-file grammar "Table" in the layout the driver reads
// (text/Parser.h); TableParser installs them.
#pragma once

#include <cstdint>

namespace TableGrammar {
// Terminals and nonterminals by code.
enum Symbol : int {
  empty = 0,
  eof = 1,
  ident = 2,
  integer = 3,
  string = 4,
  real = 5,
  plus = 6,
  minus = 7,
  data = 8,
  table = 9,
  coordata = 10,
  coords = 11,
  data_block = 12,
  coord = 13,
  number = 14,
};
// Action codes of the productions.
enum Action : int {
  none = 0,
  accept_table = 1,
  coord_header = 2,
  coord_value = 3,
  data_header = 4,
  data_value = 5,
  integer_number = 6,
  negate = 7,
};

inline constexpr int states = 11;
inline constexpr int rules = 14;
inline constexpr int nonterminals = 6;
inline constexpr int entries = 47;
inline constexpr int sets = 2;
inline constexpr int actions = 7;
inline constexpr int last_terminal = 8;
inline constexpr int last_symbol = 14;
inline constexpr int stack_increment = 100;

extern const char name[];
extern const char symbol_names[last_symbol + 1][41];
extern const uint16_t rule_table[rules * 3];
extern const uint16_t state_table[states * 5];
extern const uint16_t entry_symbols[entries];
extern const uint16_t entry_actions[entries];
extern const uint32_t lookahead_sets[sets * 8];
}  // namespace TableGrammar
