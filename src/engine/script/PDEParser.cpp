// Table installation, value-stack operations and the reduce dispatcher of the script parser.
#include "script/PDEParser.h"

#include <cstdio>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEGrammarTables.h"
#include "script/PDEParserActions.h"
#include "script/PDEParserData.h"

PDEParser::PDEParser(PDEParserData& record) : data(&record) {
  record.parser = this;
  const GrammarCounts& c = PDEGrammarTables_counts;
  name_ = PDEGrammarTables_name;
  n_states_ = c.states;
  n_rules_ = c.rules;
  n_states_rules_ = c.states + c.rules;
  n_nonterminals_ = c.nonterminals;
  n_entries_ = c.entries;
  n_sets_ = c.sets;
  set_width_ = set_words;
  n_actions_ = c.actions;
  n_terminals_ = c.last_terminal;
  n_symbols_ = c.last_symbol;
  symbol_names_ = &PDEGrammarTables_symbol_names[0][0];
  rules_ = PDEGrammarTables_rules;
  states_table_ = PDEGrammarTables_states;
  entry_symbols_ = PDEGrammarTables_entry_symbols;
  entry_actions_ = PDEGrammarTables_entry_actions;
  lookahead_sets_ = PDEGrammarTables_lookahead_sets;
}

int PDEParser::lex(int position) {
  int code;
  try {
    code = read_terminal(position);
  } catch (...) {
    data->drop_value_trees();
    throw;
  }
  if (code < 0 || code > n_terminals_) {
    code = character_symbol;
    data->values[position].symbol = code;
  }
  return code;
}

int PDEParser::read_terminal(int position) { return data->readsymbol(position, 0); }

void PDEParser::rpterror(int state, int symbol, const uint16_t* acceptable, int count,
                         int terminals) {
  // The parse ends here: the trees built so far go with it.
  data->drop_value_trees();
  PDEParserActions::rpterror(*data, state, symbol, acceptable, count, terminals);
}

void PDEParser::resize_values(int capacity) { data->values.resize(capacity); }

void PDEParser::release_values() { data->values.release(); }

void PDEParser::move_value(int to, int from) { data->values[to].move(data->values[from]); }

void PDEParser::clear_value(int position) { data->values[position].clear(); }

void PDEParser::copy_location(int, int to, int from) {
  if (to != from) data->values[to].set_end(data->values[from]);
}

TextLoc PDEParser::statement_line(int base, int count) const {
  TextLoc at = data->values[base].location;
  const TextLoc& last = data->values[base + count].location;
  if (last.file == at.file && last.end_line == at.start_line) {
    at.end_line = last.end_line;
    at.end_column = last.end_column;
  } else if (at.end_line != at.start_line) {
    // The first item runs on to later lines: its first character stands for it.
    at.end_line = at.start_line;
    at.end_column = at.start_column;
  }
  return at;
}

int PDEParser::reread(int position) {
  if (data->values[position].symbol != identifier_symbol) return 0;
  return data->readsymbol(position, 1);
}

void PDEParser::reduce(int action, int base, int count) {
  if (action != 0) {
    PDEParserActions::Routine routine = PDEParserActions::routine(action);
    if (!routine) {
      char text[80];
      snprintf(text, sizeof text, "No routine for script action %d", action);
      Exec_Error(text);
    }
    if (data->problem) data->problem->current_location = statement_line(base, count);
    try {
      // Without a problem record the parse checks the syntax only (and the end rule).
      if (data->problem || action == 3) routine(*data, base, count);
    } catch (...) {
      // A failed action ends the parse; trees not yet handed to the problem are freed.
      data->drop_value_trees();
      throw;
    }
    copy_location(action, base, base + count);
  }
  // Actions take the trees they use (leaving the items empty); what is left belongs to
  // productions whose action ignores it.
  for (int i = base + count; i > base; --i) {
    Free_Tree(&data->values[i].tree);
    Free_Tree(&data->values[i].tree2);
    data->values[i].free_list_trees();
    clear_value(i);
  }
}
