// The descriptor-script parser: the LR driver bound to the script grammar's tables, to the
// parse-state record's value stack and lexer, to the semantic actions by action code and to
// the script's syntax-error report.
#pragma once

#include <cstdint>

#include "text/Parser.h"
#include "text/TextLoc.h"

class PDEParserData;

class PDEParser : public Parser {
public:
  // Terminal and symbol numbers the driver and its report rely on.
  enum : int {
    empty_symbol = 0,
    eof_symbol = 1,
    identifier_symbol = 2,
    character_symbol = 4,
    open_bracket_symbol = 27,
    close_bracket_symbol = 29,
    func_ident_symbol = 40,
    ufunc_ident_symbol = 41,
    last_terminal = 236,
    descriptor_symbol = 237,
  };

  // Binds the parser to its record (which then names this parser) and installs the tables.
  explicit PDEParser(PDEParserData& record);

  PDEParserData* data;  // not owned

protected:
  // Reads the next terminal into item position; a code outside the terminals becomes
  // <character>, which no state accepts, so it is reported as a syntax error and never
  // read as a nonterminal.
  int lex(int position) final;
  // The token source: the record's lexer.
  virtual int read_terminal(int position);
  void rpterror(int state, int symbol, const uint16_t* acceptable, int count,
                int terminals) override;
  void resize_values(int capacity) override;
  void release_values() override;
  void move_value(int to, int from) override;
  void clear_value(int position) override;
  void copy_location(int action, int to, int from) override;
  int stack_increment() override { return 200; }
  int reread(int position) override;
  void reduce(int action, int base, int count) override;

private:
  // The span of the production at items base..base+count cut to its first line: from its
  // first item's start to its last item's end when that ends on the same line, else the
  // first item alone.
  TextLoc statement_line(int base, int count) const;
};
