// The selector tables: the numeric selectors by name (integer and real, in the order they are
// compared), the ON/OFF flags, the staged selectors that go to the load lists, and the rules of
// the selectors that write more than their own setting.
#pragma once

#include "problem/SelectorSettings.h"

class ParseValue;
class PDEParserData;

namespace Switches {
// Sets the numeric selector the name item names to value (SELECT and INITIAL SELECT).
void selectvalue(PDEParserData& d, const ParseValue& name, double value);
// An integer selector's value: the number truncated when its magnitude is below 1e9, else 0.
int integer_value(double value);
}  // namespace Switches
