// The operators whose evaluation is not built yet, named as the script writes them ("The VAL
// function"), and the stop that says so: the value is needed for the answer, so the run ends.
#pragma once

#include <string>

namespace NotBuiltOperators {

// The feature an operator stands for, in the script's words; an operator without a script
// name of its own is named by its operator name.
std::string feature(int op);

// Stops the run with "<feature> is not built in this version." for the operator.
[[noreturn]] void stop(int op);

}  // namespace NotBuiltOperators
