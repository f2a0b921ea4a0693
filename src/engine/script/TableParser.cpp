// Table-file tokens as grammar symbols, and the dispatch of the grammar's actions.
#include "script/TableParser.h"

#include <strings.h>

#include "script/TableGrammarTables.h"
#include "script/TableParserData.h"

TableParser::TableParser(TableParserData& data) : data_(&data) {
  data.parser = this;
  name_ = TableGrammar::name;
  n_states_ = TableGrammar::states;
  n_rules_ = TableGrammar::rules;
  n_states_rules_ = TableGrammar::states + TableGrammar::rules;
  n_nonterminals_ = TableGrammar::nonterminals;
  n_entries_ = TableGrammar::entries;
  n_sets_ = TableGrammar::sets;
  set_width_ = set_words;
  n_actions_ = TableGrammar::actions;
  n_terminals_ = TableGrammar::last_terminal;
  n_symbols_ = TableGrammar::last_symbol;
  symbol_names_ = &TableGrammar::symbol_names[0][0];
  rules_ = TableGrammar::rule_table;
  states_table_ = TableGrammar::state_table;
  entry_symbols_ = TableGrammar::entry_symbols;
  entry_actions_ = TableGrammar::entry_actions;
  lookahead_sets_ = TableGrammar::lookahead_sets;
}

int TableParser::stack_increment() { return TableGrammar::stack_increment; }

int TableParser::lex(int) {
  TableToken& t = data_->token;
  // After a DATA header or a value of its block (states 7 and 8) a plain number, with any
  // signs, is the next value of the block: it is stored here as the grammar's reductions
  // would store it (<number> -> <integer> or <float>, the signs by <number> -> <plus>
  // <number> and <minus> <number>, then <data> -> <data> <number>), without taking the
  // driver through them for each of the block's values.
  if (current_state() == 7 || current_state() == 8) {
    while (t.read_value(data_->number)) data_->data_value();
  }
  for (;;) {
    const TableToken::Kind kind = t.next();
    switch (t.error_state()) {
      case BToken::too_many_digits: t.clear_error(); data_->fail(TableParserData::integer_overflow);
      case BToken::unterminated_string: t.clear_error(); data_->fail(TableParserData::open_string);
      case BToken::unterminated_comment: t.clear_error(); data_->fail(TableParserData::open_comment);
      case BToken::bad_exponent_or_closer: t.clear_error(); data_->fail(TableParserData::illegal_character);
      default: break;
    }
    switch (kind) {
      case TableToken::comment: continue;
      case TableToken::end: return TableGrammar::eof;
      case TableToken::identifier:
        if (strcasecmp(t.text.c_str(), TableGrammar::symbol_names[TableGrammar::data]) == 0)
          return TableGrammar::data;
        data_->remember_name(t.text);
        return TableGrammar::ident;
      case TableToken::string:
        data_->remember_name(t.text);
        return TableGrammar::string;
      case TableToken::integer: return TableGrammar::integer;
      case TableToken::real:
        data_->number = t.real_value;
        return TableGrammar::real;
      case TableToken::punct:
        if (t.text == "+") return TableGrammar::plus;
        if (t.text == "-") return TableGrammar::minus;
        data_->fail(TableParserData::illegal_character);
      default: data_->fail(TableParserData::illegal_character);
    }
  }
}

void TableParser::rpterror(int, int, const uint16_t*, int, int) {
  data_->fail(TableParserData::illegal_symbol);
}

void TableParser::reduce(int action, int, int) {
  switch (action) {
    case TableGrammar::accept_table: data_->finish(); break;
    case TableGrammar::coord_header: data_->coord_header(); break;
    case TableGrammar::coord_value: data_->coord_value(); break;
    case TableGrammar::data_header: data_->data_header(); break;
    case TableGrammar::data_value: data_->data_value(); break;
    case TableGrammar::integer_number: data_->number = static_cast<double>(data_->token.int_value); break;
    case TableGrammar::negate: data_->number = -data_->number; break;
    default: break;
  }
}
