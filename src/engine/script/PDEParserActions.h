// The semantic actions of the script grammar, registered by action code, and the script's
// syntax-error report. The reduce dispatcher of PDEParser calls them.
#pragma once

#include <cstdint>

class PDEParserData;

namespace PDEParserActions {

// An action routine: value-stack items base..base+count hold the right-hand side of the
// production being reduced; item base receives the result.
using Routine = void (*)(PDEParserData& data, int base, int count);

// The routine of an action code, null for a code that no production names.
Routine routine(int code);

// Reports a token that fits neither an entry nor the default production of a state: logs the
// state line, counts the error and raises the parse error at the token; never returns.
[[noreturn]] void rpterror(PDEParserData& data, int state, int token, const uint16_t* entries,
                           int count, int last_terminal);

}  // namespace PDEParserActions
