// Test helper: the tables of a small hand-made LR grammar of sums of products, for the parser
// driver's tests and its fuzz target. A parser derived from CalcGrammar runs them.
#pragma once

#include <cstdint>

#include "text/Parser.h"

namespace calc_grammar {

// Grammar (T = 4 terminals, N = 3 nonterminals):
//   1 <eof>  2 NUM  3 PLUS  4 STAR  |  5 start  6 expr  7 term
//   rule 1  start -> expr <eof>           action 1 (result)
//   rule 2  expr  -> expr PLUS term       action 2 (add)
//   rule 3  expr  -> term                 action 0
//   rule 4  term  -> term STAR NUM        action 3 (multiply)
//   rule 5  term  -> NUM                  action 4 (no-op)
// States:
//   1: NUM => rule 5, start => accept | expr -> 3, term -> 2
//   2: STAR -> 4; default rule 3 under {<eof>, PLUS}       (length-1 default reduction)
//   3: <eof> => rule 1 | PLUS -> 5
//   4: NUM => rule 4
//   5: NUM => rule 5 | term -> 6
//   6: STAR -> 4; default rule 2 under {<eof>, PLUS}       (length-3 default reduction)
constexpr uint16_t rules[] = {1, 2, 5, 2, 3, 6, 0, 1, 6, 3, 3, 7, 4, 1, 7};
constexpr uint16_t states[] = {4, 2, 0, 0, 0,  1, 0, 1, 3, 4,  2, 1, 0, 0, 5,
                               1, 1, 0, 0, 7,  2, 1, 0, 0, 8,  1, 0, 1, 2, 10};
constexpr uint16_t entry_symbols[] = {2, 5, 6, 7, 4, 1, 3, 2, 2, 7, 4, 0};
constexpr uint16_t entry_actions[] = {5, 0, 3, 2, 4, 1, 5, 4, 5, 6, 4, 0};
// Set 1 = {<eof>, PLUS}: bits 1 and 3 of word 0, most significant bit first.
constexpr uint32_t sets[] = {0x50000000u, 0, 0, 0, 0, 0, 0, 0};
constexpr char names[8][Parser::name_field] = {"<empty>", "<eof>", "NUM",  "PLUS",
                                               "STAR",    "start", "expr", "term"};

constexpr int eof = 1, num = 2, plus = 3, star = 4;
// Reduce actions.
constexpr int result = 1, add = 2, multiply = 3;

}  // namespace calc_grammar

// A parser over the grammar's tables; the derived class supplies the symbols and actions.
class CalcGrammar : public Parser {
protected:
  CalcGrammar() {
    namespace g = calc_grammar;
    name_ = "calc";
    n_states_ = 6;
    n_rules_ = 5;
    n_states_rules_ = 11;
    n_nonterminals_ = 3;
    n_entries_ = 12;
    n_sets_ = 1;
    set_width_ = 1;
    n_actions_ = 4;
    n_terminals_ = 4;
    n_symbols_ = 7;
    symbol_names_ = &g::names[0][0];
    rules_ = g::rules;
    states_table_ = g::states;
    entry_symbols_ = g::entry_symbols;
    entry_actions_ = g::entry_actions;
    lookahead_sets_ = g::sets;
  }
};
