// The LR parser of table files: the driver with the "Table" grammar, its tokens from the
// reader's TableToken and its actions on the reader state. It keeps no values of its own.
#pragma once

#include <cstdint>

#include "text/Parser.h"

class TableParserData;

class TableParser : public Parser {
public:
  explicit TableParser(TableParserData& data);

protected:
  int lex(int position) override;
  void rpterror(int state, int symbol, const uint16_t* acceptable, int count,
                int terminals) override;
  void resize_values(int) override {}
  void release_values() override {}
  void move_value(int, int) override {}
  void clear_value(int) override {}
  void copy_location(int, int, int) override {}
  int stack_increment() override;
  int reread(int) override { return 0; }
  void reduce(int action, int base, int count) override;

private:
  TableParserData* data_;
};
