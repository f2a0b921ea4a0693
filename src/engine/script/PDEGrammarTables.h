// The descriptor-script grammar's LR tables, generated from PDEGrammar.txt by lalrgen
// (scripts/regen-grammar.sh) into PDEGrammarTables.cpp; PDEParser installs them in the driver.
#pragma once

#include <cstdint>

// Table sizes as generated (the layout is the one text/Parser.h describes).
struct GrammarCounts {
  int states;        // states 1..states
  int rules;         // productions 1..rules
  int nonterminals;
  int entries;       // entry slots, the closing zero entry included
  int sets;          // lookahead sets 1..sets
  int actions;       // highest action code
  int last_terminal;
  int last_symbol;
};

extern const char PDEGrammarTables_name[];
extern const char PDEGrammarTables_symbol_names[][41];
extern const uint16_t PDEGrammarTables_rules[];
extern const uint16_t PDEGrammarTables_states[];
extern const uint16_t PDEGrammarTables_entry_symbols[];
extern const uint16_t PDEGrammarTables_entry_actions[];
extern const uint32_t PDEGrammarTables_lookahead_sets[];
extern const GrammarCounts PDEGrammarTables_counts;
