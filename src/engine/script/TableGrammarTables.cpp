// The table-file grammar: one to three axis headers with their coordinates, then DATA
// blocks of numbers, each number optionally signed. Every number is reduced in the step that
// shifts its token, so the actions read the token just read.
#include "script/TableGrammarTables.h"

namespace TableGrammar {

const char name[] = "Table";

const char symbol_names[last_symbol + 1][41] = {
    "<empty>",  "<eof>",      "<ident>",  "<integer>", "<string>",
    "<float>",  "<plus>",     "<minus>",  "DATA",      "<table>",
    "<coordata>", "<coords>", "<data>",   "<coord>",   "<number>",
};

// Action code, right-hand-side length, left-hand side.
const uint16_t rule_table[rules * 3] = {
    1, 2, table,       // <table> -> <coordata> <eof>
    0, 2, coordata,    // <coordata> -> <coords> <data>
    0, 2, coordata,    // <coordata> -> <coordata> <data>
    0, 1, coords,      // <coords> -> <coord>
    0, 2, coords,      // <coords> -> <coords> <coord>
    2, 2, coord,       // <coord> -> <ident> <integer>
    2, 2, coord,       // <coord> -> <string> <integer>
    3, 2, coord,       // <coord> -> <coord> <number>
    4, 1, data_block,  // <data> -> DATA
    5, 2, data_block,  // <data> -> <data> <number>
    6, 1, number,      // <number> -> <integer>
    0, 1, number,      // <number> -> <float>
    0, 2, number,      // <number> -> <plus> <number>
    7, 2, number,      // <number> -> <minus> <number>
};

// Entries, reduce entries first, lookahead set, default production, first entry.
const uint16_t state_table[states * 5] = {
    6, 1, 0, 0, 0,   // 1
    1, 1, 0, 0, 6,   // 2
    1, 1, 0, 0, 7,   // 3
    3, 2, 0, 0, 8,   // 4
    5, 1, 0, 0, 11,  // 5
    5, 3, 1, 4, 16,  // 6
    5, 3, 2, 3, 21,  // 7
    5, 3, 2, 2, 26,  // 8
    5, 3, 1, 5, 31,  // 9
    5, 3, 0, 0, 36,  // 10
    5, 3, 0, 0, 41,  // 11
};

const uint16_t entry_symbols[entries] = {
    table, ident, string, coordata, coords, coord,  // 1
    integer,                                        // 2
    integer,                                        // 3
    eof, data, data_block,                          // 4
    data, ident, string, data_block, coord,         // 5
    integer, real, number, plus, minus,             // 6
    integer, real, number, plus, minus,             // 7
    integer, real, number, plus, minus,             // 8
    integer, real, number, plus, minus,             // 9
    integer, real, number, plus, minus,             // 10
    integer, real, number, plus, minus,             // 11
    0,
};

const uint16_t entry_actions[entries] = {
    0, 2, 3, 4, 5, 6,   // 1
    6,                  // 2
    7,                  // 3
    1, 9, 7,            // 4
    9, 2, 3, 8, 9,      // 5
    11, 12, 8, 10, 11,  // 6
    11, 12, 10, 10, 11, // 7
    11, 12, 10, 10, 11, // 8
    11, 12, 8, 10, 11,  // 9
    11, 12, 13, 10, 11, // 10
    11, 12, 14, 10, 11, // 11
    0,
};

// Set 1: identifier, string, DATA (a new axis or the data follow a coordinate list);
// set 2: the end and DATA (after a data block).
const uint32_t lookahead_sets[sets * 8] = {
    0x28800000u, 0, 0, 0, 0, 0, 0, 0,
    0x40800000u, 0, 0, 0, 0, 0, 0, 0,
};

}  // namespace TableGrammar
