// The state of one table-file read: the tokenizer over the file, the axes read so far, the
// tables the DATA blocks fill and the position of the next value. The actions of the table
// grammar work on it; every fault is a parse error at the file's line and column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/TableToken.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"

class PDEData;
class PDEParserData;
class TableList;
class Table;
class TableParser;

class TableParserData {
public:
  static constexpr int max_axes = 3;

  TableParserData(PDEData* problem, TableList& tables);
  ~TableParserData();
  TableParserData(const TableParserData&) = delete;
  TableParserData& operator=(const TableParserData&) = delete;

  // Loads the file; false (the system's text in token.error) when it cannot be read.
  bool open(const char* path) { return token.open(path); }
  void open_text(std::string text, const char* name) { token.open_text(std::move(text), name); }
  // Parses the whole file into the tables to fill.
  void read();

  // Grammar actions.
  void coord_header();
  void coord_value();
  void data_header();
  void data_value();
  void finish();
  // The token's text, kept by the tokenizer step for the header that follows.
  void remember_name(const std::string& text) { name = text; }
  // A parse error at the tokenizer's position.
  [[noreturn]] void fail(const char* message);

  TableParser* parser = nullptr;
  PDEData* problem = nullptr;
  TableList* tables = nullptr;
  // The script's parse state, when the read belongs to a script statement: declaring time
  // goes through it.
  PDEParserData* script = nullptr;
  // Table numbers (1-based in the list) that the DATA blocks fill in order, and how many have
  // been started.
  std::vector<uint16_t> fill;
  int data_count = 0;
  TableToken token;
  double number = 0;
  std::string name;
  int axis = 0;
  int64_t points_read = 0;
  int64_t points_expected = 0;
  int64_t counts[max_axes] = {0, 0, 0};
  int64_t i = 0, j = 0, k = 0;
  int64_t values_read = 0;
  std::array<DVector, max_axes> axis_values;
  int16_t overrides[max_axes] = {0, 0, 0};
  TextLoc where;

  static constexpr const char* illegal_symbol = "Illegal Symbol";
  static constexpr const char* illegal_character = "Illegal Character";
  static constexpr const char* integer_overflow = "Integer Overflow (>9 digits)";
  static constexpr const char* open_string = "Un-terminated String";
  static constexpr const char* open_comment = "Un-terminated Comment";
  static constexpr const char* unknown_dependency = "Unknown Dependency";
  static constexpr const char* no_names = "NO NAME TABLE SELECTED.";
  static constexpr const char* undefined_name = "UNDEFINED NAME";
  static constexpr const char* no_data = "Table <%s> Has NO DATA\nPlease EXIT Varnoke and repair it.";
  static constexpr const char* wrong_coordinates =
      "Wrong Number of Coordinate Points\nPlease EXIT Varnoke to repair the file.";
  static constexpr const char* too_many_coordinates = "Too Many Coordinate Points";
  static constexpr const char* not_monotonic = "Table coordinates must be monotonic increasing.";
  static constexpr const char* repair = "\nPlease EXIT Varnoke to repair the file.";
  static constexpr const char* too_many_axes = "A table file has at most three axes";
  static constexpr const char* too_many_blocks = "More DATA blocks than tables to fill";

private:
  // The table of the current DATA block (kept for the values that follow).
  Table& current_table();
  Table* filling_ = nullptr;
  // "Too many" or "Too few data points" with the indices (highest axis first) and counts.
  [[noreturn]] void data_points_error(const char* what, const int64_t at[3]);
  // Refuses a block that stopped short of its grid.
  void check_block_complete();
  int16_t dependency_code();
};
