// DELAY = value: the problem's DELAY becomes the value's integer part, at least 1 second
// (a stage that starts by itself always leaves a moment to stop the run).
#include "script/PDEDelayActions.h"

#include <cmath>

#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

void delay(PDEParserData& d, int base, int) {
  ParseValue& value = d.values[base + 2];
  const double seconds = d.constize(value.take_tree(), value.location, false);
  // A huge or undefined value waits as long as an int holds, never a negative time.
  const double clamped = std::isfinite(seconds) ? std::fmin(seconds, 2147483647.0) : 1.0;
  d.problem->DELAY = clamped < 1 ? 1 : static_cast<int32_t>(clamped);
}

constexpr std::pair<int, Routine> table[] = {{11, &delay}};

}  // namespace

std::span<const std::pair<int, Routine>> PDEDelayActions::routines() { return table; }
